// Reading a file whole, for the loaders (images, sounds, music) and loadFile: regular files only,
// since a device can be endless and a pipe can hold the call for as long as its writer likes, and
// no more of them than the caller can take.
//
// Thread rule: any thread; nothing here keeps state.
#pragma once

#include <cstdint>
#include <string>

namespace eng {

struct FileBytes {
  enum Outcome { Read, NotOpened, NotRegular, NotRead, OverTheLimit } outcome = Read;
  std::string bytes;  // empty unless Read
};

// A regular file's bytes, at most limit of them: a larger one is refused by the size it
// claims before anything is read, and by what it holds should it grow meanwhile.
// path is UTF-8 on every system.
FileBytes readRegularFile(const std::string& path, int64_t limit);

#if defined(_WIN32)
// path (UTF-8) for the system's wide calls; empty when it is not UTF-8.
std::wstring widePath(const std::string& path);
#endif

}  // namespace eng

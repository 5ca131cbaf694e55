// Reading a file whole, for the loaders (images, sounds, music): regular files only, since a
// device can be endless and a pipe can hold the call for as long as its writer likes, and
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
FileBytes readRegularFile(const std::string& path, int64_t limit);

}  // namespace eng

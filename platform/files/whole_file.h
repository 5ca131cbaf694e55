// Reading a whole regular file with a limit, for the image loader and loadFile alike.
//
// Thread rule: any thread.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace eng {

struct WholeFile {
  enum Outcome { Read, NotOpened, NotRegular, NotRead, OverTheLimit } outcome = Read;
  std::vector<unsigned char> bytes;  // empty unless Read
};

// A regular file's bytes, at most limit of them: a larger one is refused by the size it
// claims before anything is read, and by what it holds should it grow meanwhile. A folder, a
// device or a pipe is not read at all: a device can be endless, a pipe can hold the call for
// as long as its writer likes. path is UTF-8 on every system.
WholeFile readWholeFile(const std::string& path, int64_t limit);

// Opens path (UTF-8) for reading without waiting (a pipe's open would wait for a writer);
// null when it cannot be opened.
std::FILE* openForReading(const std::string& path);

}  // namespace eng

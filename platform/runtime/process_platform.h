// What process start and the error report need from the system, one file per platform
// (process_linux.cpp, process_win32.cpp).
//
// Thread rule: engine's thread (and the exit sequence), as process.cpp.
#pragma once

#include <cstddef>
#include <string>

namespace eng {

// The characters that end a folder in a program path.
extern const char* const kPathSeparators;

// Once, before every other static of the program: the missing standard streams filled in and
// the sleep's timer made fine-grained.
void startPlatform();
// A process may start with standard input, output or error missing; the next file opened
// would take its place (on Linux) or writes to it fail. Each missing one reads and writes
// the null device instead.
void fillMissingStandardStreams();
// Writes the bytes to standard error exactly as they are, retrying partial writes; nothing
// when it is missing.
void writeStandardError(const char* bytes, std::size_t length);
// The running program's own path, for its name when argv has none; empty when unknown.
std::string executablePath();

}  // namespace eng

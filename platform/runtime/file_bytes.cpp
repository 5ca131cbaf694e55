#include "platform/runtime/file_bytes.h"

#include <array>
#include <cstdio>

#include <sys/stat.h>
#if defined(_WIN32)
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace eng {

namespace {

// Files are read in pieces of this size: small enough for any stack.
constexpr std::size_t kReadPiece = 16384;

// Opens path for reading without waiting: a pipe's open would wait for a writer. On Windows
// the path is UTF-8, as everywhere, through the wide call.
std::FILE* openForReading(const std::string& path) {
#if defined(_WIN32)
  const std::wstring wide = widePath(path);
  return wide.empty() ? nullptr : ::_wfopen(wide.c_str(), L"rb");
#else
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0) return nullptr;
  std::FILE* file = ::fdopen(descriptor, "rb");
  if (file == nullptr) ::close(descriptor);
  return file;
#endif
}

// The size of an open regular file, or -1 for anything else (a folder, a device, a pipe),
// which is not read at all: a device can be endless, a pipe can hold the call for as long as
// its writer likes.
int64_t regularFileSize(std::FILE* file) {
#if defined(_WIN32)
  struct _stat64 status {};
  if (_fstat64(_fileno(file), &status) != 0 || (status.st_mode & _S_IFMT) != _S_IFREG) return -1;
#else
  struct stat status {};
  if (::fstat(::fileno(file), &status) != 0 || !S_ISREG(status.st_mode)) return -1;
#endif
  return static_cast<int64_t>(status.st_size);
}

}  // namespace

#if defined(_WIN32)
std::wstring widePath(const std::string& path) {
  const int units = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.data(),
                                          static_cast<int>(path.size()), nullptr, 0);
  if (units <= 0) return {};
  std::wstring wide(static_cast<std::size_t>(units), L'\0');
  ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.data(), static_cast<int>(path.size()),
                        wide.data(), units);
  return wide;
}
#endif

FileBytes readRegularFile(const std::string& path, int64_t limit) {
  FileBytes result;
  std::FILE* file = openForReading(path);
  if (file == nullptr) return {FileBytes::NotOpened, {}};
  const int64_t claimed = regularFileSize(file);
  if (claimed < 0) {
    result.outcome = FileBytes::NotRegular;
  } else if (claimed > limit) {
    result.outcome = FileBytes::OverTheLimit;
  } else {
    result.bytes.reserve(static_cast<std::size_t>(claimed));
    std::array<char, kReadPiece> piece{};
    for (;;) {
      const std::size_t got = std::fread(piece.data(), 1, piece.size(), file);
      if (static_cast<int64_t>(result.bytes.size() + got) > limit) {
        result.outcome = FileBytes::OverTheLimit;
        break;
      }
      result.bytes.append(piece.data(), got);
      if (got < piece.size()) {
        if (std::ferror(file) != 0) result.outcome = FileBytes::NotRead;
        break;
      }
    }
  }
  std::fclose(file);
  if (result.outcome != FileBytes::Read) result.bytes.clear();
  return result;
}

}  // namespace eng

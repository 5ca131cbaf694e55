/*
 * Reads a regular file into memory in pieces, within a limit set by the caller. readWholeFile
 * opens the path, has the open file's kind and size checked, and reads only when both are
 * acceptable. Failures come back as an outcome with no bytes, and running out of memory is
 * reported like a file over the limit. No state is shared between calls.
 */
#include "platform/files/whole_file.h"

#include <array>
#include <new>

#include <sys/stat.h>
#if defined(_WIN32)
#include "platform/files/files_platform.h"
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace eng {

namespace {

// Files are read in pieces of this size: small enough for any stack.
constexpr std::size_t kReadPiece = 16384;

// The size of an open regular file, or -1 for anything else.
int64_t regularFileSize(std::FILE* file) {
#if defined(_WIN32)
  struct _stat64 status {};
  if (_fstat64(_fileno(file), &status) != 0 || (status.st_mode & _S_IFMT) != _S_IFREG) return -1;
#else
  // Asks the open file, not the path, so the file checked is the one that is read even if the path
  // is replaced meanwhile.
  struct stat status {};
  if (::fstat(::fileno(file), &status) != 0 || !S_ISREG(status.st_mode)) return -1;
#endif
  return static_cast<int64_t>(status.st_size);
}

}  // namespace

std::FILE* openForReading(const std::string& path) {
#if defined(_WIN32)
  const std::wstring wide = files::widePath(path);
  return wide.empty() ? nullptr : ::_wfopen(wide.c_str(), L"rb");
#else
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0) return nullptr;
  std::FILE* file = ::fdopen(descriptor, "rb");
  // fdopen takes over the descriptor only when it succeeds; after that, fclose closes both.
  if (file == nullptr) ::close(descriptor);
  return file;
#endif
}

WholeFile readWholeFile(const std::string& path, int64_t limit) {
  WholeFile result;
  std::FILE* file = openForReading(path);
  if (file == nullptr) return {WholeFile::NotOpened, {}};
  const int64_t claimed = regularFileSize(file);
  if (claimed < 0) {
    result.outcome = WholeFile::NotRegular;
  } else if (claimed > limit) {
    result.outcome = WholeFile::OverTheLimit;
  } else {
    // Caught here so that the fclose below is still reached.
    try {
      result.bytes.reserve(static_cast<std::size_t>(claimed));
      std::array<unsigned char, kReadPiece> piece{};
      for (;;) {
        const std::size_t got = std::fread(piece.data(), 1, piece.size(), file);
        // Checked before the piece is added. With a limit of 20000, a file grown to 30000 gives
        // 16384, then 13616 bytes, and is refused at the second piece.
        if (static_cast<int64_t>(result.bytes.size() + got) > limit) {
          result.outcome = WholeFile::OverTheLimit;
          break;
        }
        result.bytes.insert(result.bytes.end(), piece.begin(), piece.begin() + got);
        // A short piece means the end or an error, and ferror tells which. A file of exactly 16384
        // bytes takes a second read that returns 0.
        if (got < piece.size()) {
          if (std::ferror(file) != 0) result.outcome = WholeFile::NotRead;
          break;
        }
      }
    } catch (const std::bad_alloc&) {
      result.outcome = WholeFile::OverTheLimit;
    }
  }
  std::fclose(file);
  if (result.outcome != WholeFile::Read) result.bytes = {};
  return result;
}

}  // namespace eng

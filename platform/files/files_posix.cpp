// The folders and the atomic replace on POSIX systems: Linux, and the browser's file system.
#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files/files_platform.h"

namespace eng::files {

namespace {

// Created folders are the user's alone: saves are nobody else's business.
constexpr mode_t kFolderMode = 0700;
// A saved file as the user's umask allows it.
constexpr mode_t kFileMode = 0666;

std::atomic<unsigned> temporaries{0};

FileSave refused(const std::string& what, int error) {
  FileSave result;
  result.error = error == ENOENT || error == ENOTDIR ? FileError::NotFound : FileError::Failed;
  result.message = what + ": " + std::strerror(error);
  return result;
}

// Writes all size bytes, through interruptions and short writes.
bool writeAll(int descriptor, const unsigned char* bytes, std::size_t size) {
  while (size > 0) {
    const ssize_t wrote = ::write(descriptor, bytes, size);
    if (wrote < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes += wrote;
    size -= static_cast<std::size_t>(wrote);
  }
  return true;
}

// The folder path is in ("." for a bare name).
std::string folderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

FileSave makeFolders(const std::string& path) {
  for (std::size_t at = path.find('/', 1); at != std::string::npos; at = path.find('/', at + 1)) {
    const std::string folder = path.substr(0, at);
    if (::mkdir(folder.c_str(), kFolderMode) != 0 && errno != EEXIST) {
      return refused(folder + ": cannot be created", errno);
    }
  }
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) {
    return refused(path + ": not a folder", ENOTDIR);
  }
  return {};
}

FileSave replaceFile(const std::string& path, const void* data, std::size_t size) {
  // Beside the file, so that the rename stays on one file system; named by the process and
  // a count, so that two saves at once (threads, processes) never share one.
  const std::string temporary = path + ".saving-" + std::to_string(::getpid()) + "-" +
                                std::to_string(temporaries.fetch_add(1));
  const int descriptor =
      ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kFileMode);
  if (descriptor < 0) return refused(path + ": cannot be written", errno);
  // The bytes reach the disk before the name does: a crash after the rename finds them.
  const bool written = writeAll(descriptor, static_cast<const unsigned char*>(data), size) &&
                       ::fsync(descriptor) == 0;
  const int writeError = errno;
  if (::close(descriptor) != 0 || !written) {
    ::unlink(temporary.c_str());
    return refused(path + ": cannot be written", written ? errno : writeError);
  }
  if (::rename(temporary.c_str(), path.c_str()) != 0) {
    const int renameError = errno;
    ::unlink(temporary.c_str());
    return refused(path + ": cannot take the saved file's place", renameError);
  }
  // The folder's new entry reaches the disk too.
  const int folder = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    ::fsync(folder);
    ::close(folder);
  }
  return {};
}

}  // namespace eng::files

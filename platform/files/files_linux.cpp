// Where a game's files are on Linux.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include <pwd.h>
#include <unistd.h>

#include "platform/files/files_platform.h"

namespace eng::files {

namespace {

// Longest program path read from /proc/self/exe; Linux's own path limit.
constexpr std::size_t kMaxProgramPath = 4096;

FolderPath failedFolder(std::string message) {
  FolderPath folder;
  folder.error = FileError::Failed;
  folder.message = std::move(message);
  return folder;
}

std::string withSeparator(std::string path) {
  if (path.empty() || path.back() != '/') path.push_back('/');
  return path;
}

}  // namespace

// The XDG base directories: $XDG_DATA_HOME when it is an absolute path, else
// $HOME/.local/share (the home from the user database when HOME is unset).
FolderPath userDataFolder() {
  FolderPath folder;
  const char* data = std::getenv("XDG_DATA_HOME");
  if (data != nullptr && data[0] == '/') {
    folder.path = withSeparator(data);
    return folder;
  }
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] != '/') {
    const passwd* user = ::getpwuid(::getuid());
    home = user != nullptr ? user->pw_dir : nullptr;
  }
  if (home == nullptr || home[0] != '/') {
    return failedFolder("no home folder (HOME is unset and the user has none)");
  }
  folder.path = withSeparator(home) + ".local/share/";
  return folder;
}

FolderPath programFolder() {
  std::string path(kMaxProgramPath, '\0');
  const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size());
  if (length <= 0 || static_cast<std::size_t>(length) >= path.size()) {
    return failedFolder(std::string("the program's file is not known (/proc/self/exe: ") +
                        (length < 0 ? std::strerror(errno) : "too long") + ")");
  }
  path.resize(static_cast<std::size_t>(length));
  FolderPath folder;
  folder.path = path.substr(0, path.rfind('/') + 1);
  return folder;
}

FileSave openSaveStorage(const std::string& /*folder*/) {
  return {};
}

FileSave persistSaves() {
  return {};
}

}  // namespace eng::files

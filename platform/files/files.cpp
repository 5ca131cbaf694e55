// <engine/files.h>: the checks and the words of the results; the system's part is in
// files_platform.h.
#include <engine/files.h>

#include <mutex>
#include <set>
#include <utility>

#include "platform/files/files_platform.h"
#include "platform/runtime/file_bytes.h"

namespace {

using eng::files::kSeparator;

// Serves FolderPath, FileLoad and FileSave alike, since it touches only error and message; the
// other members keep their defaults.
template <typename Result>
Result failed(FileError error, std::string message) {
  Result result;
  result.error = error;
  result.message = std::move(message);
  return result;
}

// Why name cannot name a folder on every system, or empty when it can.
std::string nameRefusal(std::string_view name) {
  if (name.empty()) return "is empty";
  if (name.size() > kMaxFolderNameBytes) {
    return "is longer than " + std::to_string(kMaxFolderNameBytes) + " bytes";
  }
  if (name == "." || name == "..") return "names no folder of its own";
  for (const char c : name) {
    // Unsigned, so that the UTF-8 bytes from 0x80 up, negative where char is signed, do not pass
    // for control characters.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) return "holds a control character";
    if (std::string_view("/\\:*?\"<>|").find(c) != std::string_view::npos) {
      return std::string("holds '") + c + "', which some system does not take in a folder's name";
    }
  }
  // Windows drops a closing space or dot, so "Pong." would end up as "Pong" there. back() needs a
  // character to look at, which the first check ensures.
  if (name.back() == ' ' || name.back() == '.') return "ends with a space or a dot";
  return {};
}

// The save folders whose storage is open (a browser opens each once).
std::mutex openedMutex;
// Full paths with their closing separator, guarded by openedMutex. A path goes in only after its
// storage opened.
std::set<std::string> opened;

}  // namespace

FolderPath saveFolder(std::string_view organisation, std::string_view game) {
  // The game's name is required, while an empty organisation just leaves out its folder level.
  // Both are checked before anything is created, so a refused name leaves no folders behind.
  if (const std::string why = nameRefusal(game); !why.empty()) {
    return failed<FolderPath>(FileError::BadName, "the game's name " + why);
  }
  if (!organisation.empty()) {
    if (const std::string why = nameRefusal(organisation); !why.empty()) {
      return failed<FolderPath>(FileError::BadName, "the organisation's name " + why);
    }
  }
  FolderPath folder = eng::files::userDataFolder();
  if (!folder.ok()) return folder;
  if (!organisation.empty()) {
    folder.path.append(organisation).push_back(kSeparator);
  }
  // With "Acme" and "Pong", a data folder of /home/ann/.local/share/ gives
  // /home/ann/.local/share/Acme/Pong/. The closing separator matters: makeFolders creates a folder
  // for each separator it finds.
  folder.path.append(game).push_back(kSeparator);
  if (FileSave made = eng::files::makeFolders(folder.path); !made.ok()) {
    return failed<FolderPath>(made.error, std::move(made.message));
  }
  // Held while the storage opens, so that two threads asking for the same folder cannot both open
  // it. A failed opening is not recorded, and the next call tries again.
  const std::lock_guard<std::mutex> lock(openedMutex);
  if (opened.count(folder.path) == 0) {
    if (FileSave storage = eng::files::openSaveStorage(folder.path); !storage.ok()) {
      return failed<FolderPath>(storage.error, std::move(storage.message));
    }
    opened.insert(folder.path);
  }
  return folder;
}

FolderPath assetFolder() {
  return eng::files::programFolder();
}

FileLoad loadFile(const std::string& path, int64_t maxBytes) {
  // A C path ends at its first NUL: the rest would name another file.
  if (path.find('\0') != std::string::npos) {
    return failed<FileLoad>(FileError::NotFound, "a path with a NUL byte names no file");
  }
  // A negative limit counts as 0, which lets only an empty file through.
  eng::FileBytes file = eng::readRegularFile(path, maxBytes < 0 ? 0 : maxBytes);
  switch (file.outcome) {
    case eng::FileBytes::Read:
      break;
    case eng::FileBytes::NotOpened:
      return failed<FileLoad>(FileError::NotFound, path + ": cannot be opened");
    case eng::FileBytes::NotRegular:
      return failed<FileLoad>(
          FileError::NotFound,
          path + ": not a regular file (a folder, a device or a pipe), not read");
    case eng::FileBytes::NotRead:
      return failed<FileLoad>(FileError::Failed, path + ": cannot be read");
    case eng::FileBytes::OverTheLimit:
      return failed<FileLoad>(FileError::TooLarge,
                              path + ": larger than " + std::to_string(maxBytes) + " bytes");
  }
  FileLoad load;
  load.bytes.assign(file.bytes.begin(), file.bytes.end());
  return load;
}

FileSave saveFile(const std::string& path, const void* data, std::size_t size) {
  if (path.empty() || path.find('\0') != std::string::npos) {
    return failed<FileSave>(FileError::NotFound,
                            "an empty path or one with a NUL byte names no file");
  }
  if (path.back() == '/' || path.back() == kSeparator) {
    return failed<FileSave>(FileError::NotFound, path + ": names a folder, not a file");
  }
  // A null address with size 0 passes and saves an empty file.
  if (data == nullptr && size > 0) {
    return failed<FileSave>(FileError::Failed, path + ": no bytes to save (a null address)");
  }
  // The storage is written back only after the replacement worked. When that second step fails,
  // the error is returned although path already holds the new bytes.
  if (FileSave saved = eng::files::replaceFile(path, data, size); !saved.ok()) return saved;
  return eng::files::persistSaves();
}

// The size goes along, so text needs no closing NUL and may hold NUL bytes.
FileSave saveFile(const std::string& path, std::string_view text) {
  return saveFile(path, text.data(), text.size());
}

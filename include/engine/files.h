/// @file
/// Files of a game: where its own files are (its art, its levels) and where it keeps what it
/// saves, per user; whole files saved and loaded at once, a save never left half-written.
///
///   Linux      saves in `$XDG_DATA_HOME/organisation/game/` (`~/.local/share/...` unset);
///              assets in the folder of the program file
///   Windows    saves in `%APPDATA%\organisation\game\` (the user's roaming AppData);
///              assets in the folder of the .exe
///   browser    saves in the browser's storage for the page's site (IndexedDB), which keeps
///              them across reloads; assets in the program's packaged files (the files that
///              --preload-file or --embed-file put into it), at /
///
/// Paths are UTF-8; a folder's path ends with its separator, so that a file's name follows it
/// as it is: loadFile(assetFolder() + "art/ball.png"). '/' separates folders on Windows too.
///
/// Thread rule: any thread; these calls touch no engine state. In a browser the save folder's
/// storage is slow to reach: saveFolder (the first time for a game) and every saveFile wait for
/// it, tens of milliseconds; the program without threads lets the page run meanwhile, so a
/// handler that saves sees the window side run as it does during the main loop's sleep.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

/// How a file call went.
enum class FileError : int32_t {
  None = 0,      ///< done
  NotFound = 1,  ///< no such file, or not a regular file (a folder, a device, a pipe)
  TooLarge = 2,  ///< a file larger than the limit of the load
  Failed = 3,    ///< the system refused: no permission, a full disk, a read or write error
  BadName = 4,   ///< an organisation or game name that cannot name a folder
};

/// Most bytes loadFile reads by default (256 MiB): the whole file is held in memory, and a
/// wrong path (a disk image, a log grown for years) must not take all of it.
inline constexpr int64_t kMaxFileBytes = int64_t{1} << 28;

/// Longest organisation or game name, in bytes: one folder's name on every system (255 is the
/// common limit of a file name, in UTF-16 units on Windows and in bytes elsewhere).
inline constexpr std::size_t kMaxFolderNameBytes = 255;

/// A folder: its path (ending with its separator), or why there is none. (Not "Folder":
/// Windows' shell headers, which a Windows game may include, have an interface of that name.)
struct FolderPath {
  std::string path;                   ///< empty unless error is None
  FileError error = FileError::None;  ///< how the call went
  std::string message;                ///< empty on success, else one line saying what went wrong
  /// The call went well: error is None.
  bool ok() const { return error == FileError::None; }
};

/// A whole file's bytes, or why not.
struct FileLoad {
  std::vector<unsigned char> bytes;   ///< empty unless error is None (or the file is empty)
  FileError error = FileError::None;  ///< how the call went
  std::string message;                ///< empty on success, else one line saying what went wrong
  /// The call went well: error is None.
  bool ok() const { return error == FileError::None; }
  /// The bytes as text, as they are.
  std::string text() const { return std::string(bytes.begin(), bytes.end()); }
};

/// How a save went.
struct FileSave {
  FileError error = FileError::None;  ///< how the call went
  std::string message;                ///< empty on success, else one line saying what went wrong
  /// The call went well: error is None.
  bool ok() const { return error == FileError::None; }
};

/// The folder this game saves in for the user running it, named by the game's maker and the
/// game (as "My Studio", "Space Game"), created with its parents when missing. organisation
/// may be empty: the folder is then the game's alone. BadName for a game name that is empty,
/// longer than kMaxFolderNameBytes, "." or "..", or holds a character some system does not
/// take in a folder's name (control characters, / \ : * ? " < > |), or ends with a space or
/// a dot (which Windows drops); the same for a non-empty organisation.
FolderPath saveFolder(std::string_view organisation, std::string_view game);

/// The folder the game's own files came with: the program file's folder on the desktop, so
/// that a game started from anywhere (a shortcut, a file manager, another working folder)
/// finds them; "/" in a browser, where the program's packaged files are.
FolderPath assetFolder();

/// Loads a whole regular file. A file of more than maxBytes bytes is TooLarge before any of it
/// is read; a folder, a device or a pipe is NotFound without a byte read, so neither an
/// endless device nor a pipe's writer can hold the call.
FileLoad loadFile(const std::string& path, int64_t maxBytes = kMaxFileBytes);

/// Saves size bytes at data as the whole file at path, replacing any file there at once: the
/// bytes go to a new file beside it, which then takes its name, so that a crash or a full disk
/// leaves the old file or the new one, never a part. Its folder must exist (saveFolder makes
/// the save folder). In a browser the save is in the site's storage when the call returns, so
/// that a page left right after it (which runs no exit sequence) keeps it.
FileSave saveFile(const std::string& path, const void* data, std::size_t size);
/// The same with text.
FileSave saveFile(const std::string& path, std::string_view text);

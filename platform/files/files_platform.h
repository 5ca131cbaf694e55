// What <engine/files.h> needs of the system, one file per platform: files_linux.cpp,
// files_win32.cpp, files_web.cpp, with files_posix.cpp for what Linux and the browser share.
// files.cpp checks the arguments and words the results.
//
// Thread rule: any thread.
#pragma once

#include <engine/files.h>

#include <cstddef>
#include <string>

namespace eng::files {

// The separator this system writes between folders.
#if defined(_WIN32)
inline constexpr char kSeparator = '\\';
#else
inline constexpr char kSeparator = '/';
#endif

// The user's folder for programs' data, ending with its separator: $XDG_DATA_HOME or
// ~/.local/share/ on Linux, %APPDATA%\ on Windows, the folder of the browser's storage.
FolderPath userDataFolder();

// The folder of the program's own files, ending with its separator.
FolderPath programFolder();

// Creates the folders of path (which ends with a separator) that do not exist yet, for the
// user alone; fine when all of them exist.
FileSave makeFolders(const std::string& path);

// Writes the bytes to a new file beside path, then gives it path's name, replacing any file
// there in one step.
FileSave replaceFile(const std::string& path, const void* data, std::size_t size);

// A save folder that saveFolder has just made sure of: in a browser, its storage is opened
// and its saved files loaded (once per folder). Nothing elsewhere.
FileSave openSaveStorage(const std::string& folder);

// After a file was replaced: in a browser, the save folders' storage takes the change before
// this returns. Nothing elsewhere.
FileSave persistSaves();

}  // namespace eng::files

// Where a game's files are on Windows, and the atomic replace there. Paths are UTF-8 in the
// game's calls and UTF-16 in the system's.
#include <windows.h>

#include <knownfolders.h>
#include <shlobj.h>

#include <atomic>
#include <string>

#include "platform/files/files_platform.h"
#include "platform/runtime/file_bytes.h"

namespace eng::files {

namespace {

// Each save takes its own number with fetch_add, so threads of this process get different
// temporary names.
std::atomic<unsigned> temporaries{0};

// Asks for the size first, then converts into a string of that size. With length -1 the input runs
// to its NUL, and that NUL is counted and converted too; a caller has to drop it. Empty when the
// conversion fails.
std::string utf8(const wchar_t* wide, int length) {
  const int bytes = ::WideCharToMultiByte(CP_UTF8, 0, wide, length, nullptr, 0, nullptr, nullptr);
  std::string text(bytes > 0 ? static_cast<std::size_t>(bytes) : 0, '\0');
  if (bytes > 0) {
    ::WideCharToMultiByte(CP_UTF8, 0, wide, length, text.data(), bytes, nullptr, nullptr);
  }
  return text;
}

// The system's words for error, on one line.
std::string systemText(DWORD error) {
  wchar_t* text = nullptr;
  // With ALLOCATE_BUFFER the system allocates the text and stores its address in text, hence the
  // cast of a pointer to a pointer; LocalFree gives it back. IGNORE_INSERTS leaves placeholders
  // such as %1 alone, as there are no arguments to fill them.
  const DWORD length = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string words =
      length > 0 ? utf8(text, static_cast<int>(length)) : "error " + std::to_string(error);
  ::LocalFree(text);
  // System messages end with a full stop and a line break: "Access is denied.\r\n" becomes "Access
  // is denied", ready to stand inside a longer message.
  while (!words.empty() && (words.back() == '\n' || words.back() == '\r' || words.back() == '.')) {
    words.pop_back();
  }
  return words;
}

// A missing file or folder becomes NotFound, any other error Failed. Result is named by the
// caller, since nothing in the arguments tells it.
template <typename Result>
Result refused(const std::string& what, DWORD error) {
  Result result;
  result.error = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND
                     ? FileError::NotFound
                     : FileError::Failed;
  result.message = what + ": " + systemText(error);
  return result;
}

}  // namespace

// The user's roaming application data (%APPDATA%).
FolderPath userDataFolder() {
  // The system allocates this string, and it has to be freed with CoTaskMemFree whether the call
  // worked or not.
  wchar_t* wide = nullptr;
  const HRESULT found =
      ::SHGetKnownFolderPath(FOLDERID_RoamingAppData, KF_FLAG_CREATE, nullptr, &wide);
  FolderPath folder;
  if (FAILED(found) || wide == nullptr) {
    ::CoTaskMemFree(wide);
    folder.error = FileError::Failed;
    folder.message = "the user's application data folder is not known";
    return folder;
  }
  folder.path = utf8(wide, -1);
  ::CoTaskMemFree(wide);
  // The -1 above made the closing NUL part of the string; left there, it would sit before the
  // separator and cut the path short in later calls.
  if (!folder.path.empty() && folder.path.back() == '\0') folder.path.pop_back();
  if (folder.path.empty() || folder.path.back() != '\\') folder.path.push_back('\\');
  return folder;
}

FolderPath programFolder() {
  // A path as long as Windows allows in its wide calls.
  std::wstring path(32768, L'\0');
  const DWORD length = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
  // A path that does not fit is cut and its length reported as the full buffer size, so equality
  // is a failure too.
  if (length == 0 || length >= path.size()) {
    return refused<FolderPath>("the program's file is not known", ::GetLastError());
  }
  path.resize(length);
  FolderPath folder;
  folder.path = utf8(path.data(), static_cast<int>(path.size()));
  // Keeps the last separator: "C:\Games\pong.exe" is cut to 9 characters, "C:\Games\".
  folder.path.resize(folder.path.find_last_of("\\/") + 1);
  return folder;
}

// Creates one folder per separator, parents first, so path has to end with one. "C:\Users\ann\"
// gives "C:\Users", then "C:\Users\ann". Folders created before a failure stay.
FileSave makeFolders(const std::string& path) {
  // From the first folder below the drive ("C:\") or share on.
  for (std::size_t at = path.find_first_of("\\/", 3); at != std::string::npos;
       at = path.find_first_of("\\/", at + 1)) {
    const std::wstring folder = widePath(path.substr(0, at));
    if (folder.empty()) {
      FileSave bad;
      bad.error = FileError::BadName;
      bad.message = path + ": not UTF-8";
      return bad;
    }
    if (::CreateDirectoryW(folder.c_str(), nullptr) == 0 &&
        ::GetLastError() != ERROR_ALREADY_EXISTS) {
      return refused<FileSave>(path.substr(0, at) + ": cannot be created", ::GetLastError());
    }
  }
  return {};
}

// Writes a temporary file, flushes it, closes it and only then moves it over path. Until the move,
// a failure leaves the old file as it was, and the temporary is deleted.
FileSave replaceFile(const std::string& path, const void* data, std::size_t size) {
  const std::wstring target = widePath(path);
  if (target.empty()) {
    FileSave bad;
    bad.error = FileError::NotFound;
    bad.message = path + ": not UTF-8, names no file";
    return bad;
  }
  // Beside the file, named by the process and a count (saves at once never share one).
  const std::wstring temporary = target + L".saving-" + std::to_wstring(::GetCurrentProcessId()) +
                                 L"-" + std::to_wstring(temporaries.fetch_add(1));
  // CREATE_NEW fails when the name is taken, so a leftover file is not overwritten; share mode 0
  // keeps others from opening the file while it is written.
  const HANDLE file = ::CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE)
    return refused<FileSave>(path + ": cannot be written", ::GetLastError());
  const auto* bytes = static_cast<const unsigned char*>(data);
  bool written = true;
  // 2.5 GiB go out as pieces of 1, 1 and 0.5 GiB. With size 0 the loop is skipped and the file
  // stays empty.
  while (written && size > 0) {
    // WriteFile counts in DWORD: pieces of at most 1 GiB.
    const DWORD piece = size > (DWORD{1} << 30) ? (DWORD{1} << 30) : static_cast<DWORD>(size);
    DWORD wrote = 0;
    // A write that succeeds with no bytes counts as failed, or the loop could go on forever.
    written = ::WriteFile(file, bytes, piece, &wrote, nullptr) != 0 && wrote > 0;
    bytes += wrote;
    size -= wrote;
  }
  // The bytes reach the disk before the name does.
  written = written && ::FlushFileBuffers(file) != 0;
  // Taken before CloseHandle and DeleteFileW, which can set an error of their own.
  const DWORD writeError = ::GetLastError();
  ::CloseHandle(file);
  if (!written) {
    ::DeleteFileW(temporary.c_str());
    return refused<FileSave>(path + ": cannot be written", writeError);
  }
  // WRITE_THROUGH makes the call return only once the move has reached the disk.
  if (::MoveFileExW(temporary.c_str(), target.c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) == 0) {
    const DWORD moveError = ::GetLastError();
    ::DeleteFileW(temporary.c_str());
    return refused<FileSave>(path + ": cannot take the saved file's place", moveError);
  }
  return {};
}

FileSave openSaveStorage(const std::string& /*folder*/) {
  return {};
}

// Nothing is left to write back: replaceFile has already flushed the bytes and the move.
FileSave persistSaves() {
  return {};
}

}  // namespace eng::files

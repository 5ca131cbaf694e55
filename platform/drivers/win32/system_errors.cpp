#include "platform/drivers/win32/system_errors.h"

#include <string>

namespace eng::win32 {

namespace {

// FormatMessage's longest text, and more: its messages are a sentence or two.
constexpr DWORD kMessageCapacity = 512;
// An environment variable's value as far as a report shows it.
constexpr DWORD kVariableCapacity = 256;

std::string utf8(const wchar_t* text, int length) {
  if (length <= 0) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<size_t>(n > 0 ? n : 0), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, length, bytes.data(), n, nullptr, nullptr);
  return bytes;
}

// Whether this is Wine, which says so through ntdll's own export.
bool underWine() {
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

// Why the system may have no display: a display driver that did not start shows no current
// mode. Empty when the display is there.
std::string displayMissing() {
  DEVMODEW mode{};
  mode.dmSize = sizeof(mode);
  if (EnumDisplaySettingsW(nullptr, ENUM_CURRENT_SETTINGS, &mode) != 0) return {};
  std::string text = "the system has no display to show it on";
  if (underWine()) {
    // Wine passes the Unix environment on: its display driver connects to DISPLAY.
    wchar_t display[kVariableCapacity] = {};
    const DWORD n = GetEnvironmentVariableW(L"DISPLAY", display, kVariableCapacity);
    text +=
        n == 0 || n >= kVariableCapacity
            ? " (Wine reaches no X server: DISPLAY is not set)"
            : " (Wine reaches no X server at DISPLAY=" + utf8(display, static_cast<int>(n)) + ")";
  }
  return text;
}

}  // namespace

std::string systemMessage(DWORD error) {
  wchar_t text[kMessageCapacity] = {};
  DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                           error, 0, text, kMessageCapacity, nullptr);
  while (n > 0 && (text[n - 1] == L'\r' || text[n - 1] == L'\n' || text[n - 1] == L' ' ||
                   text[n - 1] == L'.')) {
    --n;
  }
  return utf8(text, static_cast<int>(n));
}

std::string failureText(const char* doing, const char* call, DWORD error) {
  std::string text = std::string(doing) + ": " + call + " failed";
  if (error == 0) {
    text += " without saying why (error 0)";
  } else {
    const std::string message = systemMessage(error);
    if (!message.empty()) text += ": " + message;
    text += " (error " + std::to_string(error) + ")";
  }
  // The likeliest cause, which the system's words do not name (Wine without its X server
  // says error 0 or "DLL initialization failed", depending on how far its driver got).
  const std::string missing = displayMissing();
  if (!missing.empty()) text += ": " + missing;
  return text;
}

}  // namespace eng::win32

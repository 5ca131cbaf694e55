#include "platform/drivers/win32/win32_keys.h"

#include <string>

#include "platform/window/driver.h"

namespace eng::win32 {

namespace {

// The control characters a key types, as every driver gives them.
constexpr int32_t kBackspace = 8;
constexpr int32_t kTab = 9;
constexpr int32_t kEnter = 13;
constexpr int32_t kEscape = 27;
// Set 1 codes of the digit row: 1 to 9 follow each other, 0 comes after 9.
constexpr int32_t kDigitOneCode = 0x02;
constexpr int32_t kDigitZeroCode = 0x0B;
// From here up a key message's code is none of a PC keyboard's main keys: Wine numbers the
// keys its layout tables do not know from here.
constexpr int32_t kFirstGuessedCode = 0x60;
// Below this a UTF-16 unit is a control character.
constexpr uint32_t kFirstPrintable = 0x20;

std::string utf8Of(uint32_t unit) {
  std::string bytes;
  if (unit < 0x80) {
    bytes += static_cast<char>(unit);
  } else if (unit < 0x800) {
    bytes += static_cast<char>(0xC0 | (unit >> 6));
    bytes += static_cast<char>(0x80 | (unit & 0x3F));
  } else {
    bytes += static_cast<char>(0xE0 | (unit >> 12));
    bytes += static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
    bytes += static_cast<char>(0x80 | (unit & 0x3F));
  }
  return bytes;
}

}  // namespace

int32_t scancodeOf(WPARAM virtualKey, LPARAM lParam) {
  if (virtualKey == VK_PAUSE) return 0;
  const int32_t code = static_cast<int32_t>((static_cast<uint32_t>(lParam) >> 16) & 0xFF);
  // The digit row's keys are digits on every layout: where the code is one Wine made up
  // (AZERTY's é è ç à), the digit tells the key.
  if (code >= kFirstGuessedCode && virtualKey >= '0' && virtualKey <= '9') {
    return virtualKey == '0' ? kDigitZeroCode
                             : kDigitOneCode + static_cast<int32_t>(virtualKey - '1');
  }
  return code;
}

bool isSilentKey(WPARAM virtualKey) {
  return virtualKey == VK_F10 || virtualKey == VK_MENU || virtualKey == VK_LMENU ||
         virtualKey == VK_RMENU || virtualKey == kWineLevel3Shift;
}

int32_t characterOf(WPARAM utf16) {
  const uint32_t unit = static_cast<uint32_t>(utf16) & 0xFFFF;
  if (unit < kFirstPrintable) {
    switch (unit) {
      case kBackspace:
      case kTab:
      case kEnter:
      case kEscape:
        return static_cast<int32_t>(unit);
      default:
        return 0;
    }
  }
  // Half of a pair: outside the Basic Multilingual Plane, where code page 437 has nothing.
  if (unit >= 0xD800 && unit <= 0xDFFF) return 0;
  return cp437FromUtf8(utf8Of(unit));
}

}  // namespace eng::win32

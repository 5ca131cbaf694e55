/*
 * Turns the browser's two names for a key into the engine's numbers: the physical name into a make
 * code, the typed value into a code page 437 character. Both go through constant tables searched
 * from the top by exact, case-sensitive match, with 0 for a name not found. DomInput::addKey first
 * drops the silent keys, then asks for the character, except on a release, and for the make code.
 * Nothing is kept between calls, so the lookups need no order among themselves.
 */
#include "platform/drivers/web/web_keys.h"

#include <utility>

#include "platform/window/driver.h"

namespace eng::web {

namespace {

// KeyboardEvent.code -> set 1 make code, for every key that has one.
constexpr std::pair<std::string_view, int32_t> kSet1[] = {
    {"Escape", 0x01},
    {"Digit1", 0x02},
    {"Digit2", 0x03},
    {"Digit3", 0x04},
    {"Digit4", 0x05},
    {"Digit5", 0x06},
    {"Digit6", 0x07},
    {"Digit7", 0x08},
    {"Digit8", 0x09},
    {"Digit9", 0x0A},
    {"Digit0", 0x0B},
    {"Minus", 0x0C},
    {"Equal", 0x0D},
    {"Backspace", 0x0E},
    {"Tab", 0x0F},
    {"KeyQ", 0x10},
    {"KeyW", 0x11},
    {"KeyE", 0x12},
    {"KeyR", 0x13},
    {"KeyT", 0x14},
    {"KeyY", 0x15},
    {"KeyU", 0x16},
    {"KeyI", 0x17},
    {"KeyO", 0x18},
    {"KeyP", 0x19},
    {"BracketLeft", 0x1A},
    {"BracketRight", 0x1B},
    {"Enter", 0x1C},
    {"ControlLeft", 0x1D},
    {"KeyA", 0x1E},
    {"KeyS", 0x1F},
    {"KeyD", 0x20},
    {"KeyF", 0x21},
    {"KeyG", 0x22},
    {"KeyH", 0x23},
    {"KeyJ", 0x24},
    {"KeyK", 0x25},
    {"KeyL", 0x26},
    {"Semicolon", 0x27},
    {"Quote", 0x28},
    {"Backquote", 0x29},
    {"ShiftLeft", 0x2A},
    {"Backslash", 0x2B},
    {"KeyZ", 0x2C},
    {"KeyX", 0x2D},
    {"KeyC", 0x2E},
    {"KeyV", 0x2F},
    {"KeyB", 0x30},
    {"KeyN", 0x31},
    {"KeyM", 0x32},
    {"Comma", 0x33},
    {"Period", 0x34},
    {"Slash", 0x35},
    {"ShiftRight", 0x36},
    {"NumpadMultiply", 0x37},
    {"AltLeft", 0x38},
    {"Space", 0x39},
    {"CapsLock", 0x3A},
    {"F1", 0x3B},
    {"F2", 0x3C},
    {"F3", 0x3D},
    {"F4", 0x3E},
    {"F5", 0x3F},
    {"F6", 0x40},
    {"F7", 0x41},
    {"F8", 0x42},
    {"F9", 0x43},
    {"F10", 0x44},
    {"NumLock", 0x45},
    {"ScrollLock", 0x46},
    {"Numpad7", 0x47},
    {"Numpad8", 0x48},
    {"Numpad9", 0x49},
    {"NumpadSubtract", 0x4A},
    {"Numpad4", 0x4B},
    {"Numpad5", 0x4C},
    {"Numpad6", 0x4D},
    {"NumpadAdd", 0x4E},
    {"Numpad1", 0x4F},
    {"Numpad2", 0x50},
    {"Numpad3", 0x51},
    {"Numpad0", 0x52},
    {"NumpadDecimal", 0x53},
    {"IntlBackslash", 0x56},
    {"F11", 0x57},
    {"F12", 0x58},
    // E0-prefixed keys, reported by the code after the prefix.
    {"NumpadEnter", 0x1C},
    {"ControlRight", 0x1D},
    {"NumpadDivide", 0x35},
    {"PrintScreen", 0x37},
    {"AltRight", 0x38},
    {"Home", 0x47},
    {"ArrowUp", 0x48},
    {"PageUp", 0x49},
    {"ArrowLeft", 0x4B},
    {"ArrowRight", 0x4D},
    {"End", 0x4F},
    {"ArrowDown", 0x50},
    {"PageDown", 0x51},
    {"Insert", 0x52},
    {"Delete", 0x53},
    {"MetaLeft", 0x5B},
    {"MetaRight", 0x5C},
    {"ContextMenu", 0x5D},
};

// Named keys that type a control character.
constexpr std::pair<std::string_view, int32_t> kControlKeys[] = {
    {"Enter", 13},
    {"Backspace", 8},
    {"Tab", 9},
    {"Escape", 27},
};

// Whether UTF-8 text is exactly one character: a key value that is not a key name.
bool isOneCharacter(std::string_view text) {
  if (text.empty()) {
    return false;
  }
  // Counts characters, not bytes: "é" is C3 A9, of which only C3 counts, giving 1, while "Tab"
  // gives 3. A letter followed by a separate combining accent gives 2 and so is no single
  // character.
  size_t leads = 0;
  for (const char c : text) {
    // Every byte but a continuation byte (10xxxxxx) starts a character.
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
      ++leads;
    }
  }
  return leads == 1;
}

}  // namespace

// Names are unique in the table but codes are not: Enter and NumpadEnter both give 0x1C, so a code
// can't be turned back into one key. F10 and the Alts have codes here too; only isSilentDomKey
// holds them back.
int32_t domScancode(std::string_view code) {
  for (const auto& [name, set1] : kSet1) {
    if (name == code) {
      return set1;
    }
  }
  return 0;
}

// Tests the physical name, so the layout's meaning for the right Alt makes no difference.
bool isSilentDomKey(std::string_view code) {
  return code == "F10" || code == "AltLeft" || code == "AltRight";
}

int32_t domKeyCharacter(std::string_view key) {
  // A single character is settled here, even when the result is 0; the names below are all longer,
  // so the two cases can't overlap.
  if (isOneCharacter(key)) {
    return cp437FromUtf8(key);
  }
  for (const auto& [name, character] : kControlKeys) {
    if (name == key) {
      return character;
    }
  }
  // Empty text ends here too, being neither one character nor a listed name.
  return 0;
}

}  // namespace eng::web

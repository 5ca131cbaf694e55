/*
 * Table-driven checks of how a browser key event's two strings are read: the code gives a PC
 * scancode and whether the key is silent, the key value gives a code page 437 character, with 0
 * for none.
 */
#include "platform/drivers/web/web_keys.h"

#include <gtest/gtest.h>

namespace eng::web {

namespace {

// Extended keys lose their prefix, so ArrowUp and Numpad8 both give 0x48; names match
// case-sensitively.
TEST(DomKeysTest, Set1CodesForMainBlockExtendedKeysAndNone) {
  const struct {
    const char* code;
    int32_t set1;
  } cases[] = {
      {"Escape", 0x01},
      {"KeyA", 0x1E},
      {"KeyZ", 0x2C},
      {"Digit0", 0x0B},
      {"F1", 0x3B},
      {"F12", 0x58},
      {"ArrowUp", 0x48},
      {"Numpad8", 0x48},
      {"ControlRight", 0x1D},
      {"NumpadEnter", 0x1C},
      {"IntlBackslash", 0x56},
      {"F13", 0},
      {"", 0},
      {"keya", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(domScancode(c.code), c.set1) << c.code;
  }
}

// An empty code has scancode 0 yet is not silent: the two answers are separate.
TEST(DomKeysTest, OnlyF10AndAltAreSilent) {
  for (const char* code : {"F10", "AltLeft", "AltRight"}) {
    EXPECT_TRUE(isSilentDomKey(code)) << code;
  }
  for (const char* code : {"F9", "ControlLeft", "KeyA", ""}) {
    EXPECT_FALSE(isSilentDomKey(code)) << code;
  }
}

// Length counts in characters, not bytes: C3 A9 is one character, U+00E9, giving 0x82, while the
// two-byte "ab" gives 0.
TEST(DomKeysTest, CharactersFromKeyValues) {
  const struct {
    const char* key;
    int32_t character;
  } cases[] = {
      {"a", 'a'},          {"A", 'A'},       {" ", ' '}, {"\xC3\xA9", 0x82},  // e acute
      {"\xE2\x82\xAC", 0},  // euro sign: not in code page 437
      {"Enter", 13},       {"Backspace", 8}, {"Tab", 9}, {"Escape", 27},     {"Shift", 0},
      {"ArrowUp", 0},      {"Dead", 0},      {"", 0},    {"ab", 0},  // two characters are a name,
                                                                     // not typed text
  };
  for (const auto& c : cases) {
    EXPECT_EQ(domKeyCharacter(c.key), c.character) << c.key;
  }
}

}  // namespace

}  // namespace eng::web

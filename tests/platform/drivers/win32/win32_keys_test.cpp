// Characters of WM_CHAR's UTF-16 units in code page 437, as every driver types them.
#include "platform/drivers/win32/win32_keys.h"

#include <gtest/gtest.h>

namespace eng::win32 {

namespace {

TEST(Win32KeysTest, CharactersInCodePage437) {
  const struct {
    WPARAM unit;
    int32_t expected;
  } cases[] = {
      {'a', 'a'},     {'~', '~'},    {8, 8},      {9, 9},       {13, 13},
      {27, 27},       {1, 0},        {10, 0},     {0x7F, 0x7F}, {0xE9, 0x82},
      {0x2591, 0xB0}, {0x3C0, 0xE3}, {0x20AC, 0}, {0xD83D, 0},  {0xDE00, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(characterOf(c.unit), c.expected) << "U+" << std::hex << c.unit;
  }
}

}  // namespace

}  // namespace eng::win32

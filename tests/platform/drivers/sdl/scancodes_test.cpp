/*
 * Runs a table of SDL scancodes through pcScancode and checks each set 1 code, with 0 for a key
 * that has none.
 */
#include "scancodes.h"

#include <gtest/gtest.h>

namespace {

TEST(ScancodesTest, Set1CodesForMainBlockExtendedKeysAndNone) {
  const struct {
    SDL_Scancode key;
    // Without the E0 prefix of extended keys, so Up and keypad 8 share 0x48.
    int32_t code;
  } cases[] = {
      {SDL_SCANCODE_ESCAPE, 0x01},
      {SDL_SCANCODE_A, 0x1E},
      {SDL_SCANCODE_Z, 0x2C},
      {SDL_SCANCODE_0, 0x0B},
      {SDL_SCANCODE_F1, 0x3B},
      {SDL_SCANCODE_F12, 0x58},
      {SDL_SCANCODE_UP, 0x48},
      {SDL_SCANCODE_KP_8, 0x48},
      {SDL_SCANCODE_RCTRL, 0x1D},
      {SDL_SCANCODE_KP_ENTER, 0x1C},
      {SDL_SCANCODE_UNKNOWN, 0},
      {SDL_SCANCODE_F13, 0},
      {static_cast<SDL_Scancode>(SDL_NUM_SCANCODES), 0},
  };
  // The last case lies just past SDL's scancode range and must still give 0.
  for (const auto& c : cases) {
    EXPECT_EQ(pcScancode(c.key), c.code) << "scancode " << c.key;
  }
}

}  // namespace

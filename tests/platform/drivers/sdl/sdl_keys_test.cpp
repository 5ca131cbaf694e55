/*
 * Checks pcScancode, which turns an SDL scancode into the PC set 1 code that the engine reports
 * for a key. One table pins chosen keys to literal numbers, and the other compares the driver's
 * result with the engine's Key constants. The literals matter because the second table alone would
 * still pass if the driver and the constants drifted together. Neither test needs a window or
 * SDL_Init.
 */
#include "platform/drivers/sdl/sdl_keys.h"

#include <gtest/gtest.h>

#include <SDL_keyboard.h>

#include <engine/keys.h>

namespace eng::sdl {

namespace {

// Set 1 tells extended keys from their main block or keypad twins by a prefix byte, which the
// expected codes leave out: the up arrow and keypad 8 both give 0x48, and right Ctrl gives 0x1D,
// the code of left Ctrl. Zero means no code. It is expected for SDL_SCANCODE_UNKNOWN, for F13, and
// for SDL_NUM_SCANCODES, which is one past the last valid index and so covers out of range input.
TEST(ScancodesTest, Set1CodesForMainBlockExtendedKeysAndNone) {
  const struct {
    SDL_Scancode key;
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
  for (const auto& c : cases) {
    // The number is printed because SDL has no name for the unknown and out of range entries.
    EXPECT_EQ(pcScancode(c.key), c.code) << "scancode " << c.key;
  }
}

// The names games test are the codes the driver reports, for every key that has a name.
TEST(ScancodesTest, NamedKeysAreWhatTheDriverReports) {
  // Several keys may share one name: both Enter keys, both Ctrl keys and both Alt keys. The two
  // Shift keys are listed under separate names. A key added to the Key constants needs a row here,
  // since nothing enumerates them.
  const struct {
    SDL_Scancode key;
    int32_t name;
  } cases[] = {
      {SDL_SCANCODE_ESCAPE, Key::Escape},
      {SDL_SCANCODE_RETURN, Key::Enter},
      {SDL_SCANCODE_KP_ENTER, Key::Enter},
      {SDL_SCANCODE_SPACE, Key::Space},
      {SDL_SCANCODE_BACKSPACE, Key::Backspace},
      {SDL_SCANCODE_TAB, Key::Tab},
      {SDL_SCANCODE_UP, Key::Up},
      {SDL_SCANCODE_DOWN, Key::Down},
      {SDL_SCANCODE_LEFT, Key::Left},
      {SDL_SCANCODE_RIGHT, Key::Right},
      {SDL_SCANCODE_HOME, Key::Home},
      {SDL_SCANCODE_END, Key::End},
      {SDL_SCANCODE_PAGEUP, Key::PageUp},
      {SDL_SCANCODE_PAGEDOWN, Key::PageDown},
      {SDL_SCANCODE_INSERT, Key::Insert},
      {SDL_SCANCODE_DELETE, Key::Delete},
      {SDL_SCANCODE_LSHIFT, Key::LeftShift},
      {SDL_SCANCODE_RSHIFT, Key::RightShift},
      {SDL_SCANCODE_LCTRL, Key::Ctrl},
      {SDL_SCANCODE_RCTRL, Key::Ctrl},
      {SDL_SCANCODE_LALT, Key::Alt},
      {SDL_SCANCODE_RALT, Key::Alt},
      {SDL_SCANCODE_F1, Key::F1},
      {SDL_SCANCODE_F2, Key::F2},
      {SDL_SCANCODE_F3, Key::F3},
      {SDL_SCANCODE_F4, Key::F4},
      {SDL_SCANCODE_F5, Key::F5},
      {SDL_SCANCODE_F6, Key::F6},
      {SDL_SCANCODE_F7, Key::F7},
      {SDL_SCANCODE_F8, Key::F8},
      {SDL_SCANCODE_F9, Key::F9},
      {SDL_SCANCODE_F10, Key::F10},
      {SDL_SCANCODE_F11, Key::F11},
      {SDL_SCANCODE_F12, Key::F12},
      {SDL_SCANCODE_1, Key::Digit1},
      {SDL_SCANCODE_2, Key::Digit2},
      {SDL_SCANCODE_3, Key::Digit3},
      {SDL_SCANCODE_4, Key::Digit4},
      {SDL_SCANCODE_5, Key::Digit5},
      {SDL_SCANCODE_6, Key::Digit6},
      {SDL_SCANCODE_7, Key::Digit7},
      {SDL_SCANCODE_8, Key::Digit8},
      {SDL_SCANCODE_9, Key::Digit9},
      {SDL_SCANCODE_0, Key::Digit0},
      {SDL_SCANCODE_A, Key::A},
      {SDL_SCANCODE_B, Key::B},
      {SDL_SCANCODE_C, Key::C},
      {SDL_SCANCODE_D, Key::D},
      {SDL_SCANCODE_E, Key::E},
      {SDL_SCANCODE_F, Key::F},
      {SDL_SCANCODE_G, Key::G},
      {SDL_SCANCODE_H, Key::H},
      {SDL_SCANCODE_I, Key::I},
      {SDL_SCANCODE_J, Key::J},
      {SDL_SCANCODE_K, Key::K},
      {SDL_SCANCODE_L, Key::L},
      {SDL_SCANCODE_M, Key::M},
      {SDL_SCANCODE_N, Key::N},
      {SDL_SCANCODE_O, Key::O},
      {SDL_SCANCODE_P, Key::P},
      {SDL_SCANCODE_Q, Key::Q},
      {SDL_SCANCODE_R, Key::R},
      {SDL_SCANCODE_S, Key::S},
      {SDL_SCANCODE_T, Key::T},
      {SDL_SCANCODE_U, Key::U},
      {SDL_SCANCODE_V, Key::V},
      {SDL_SCANCODE_W, Key::W},
      {SDL_SCANCODE_X, Key::X},
      {SDL_SCANCODE_Y, Key::Y},
      {SDL_SCANCODE_Z, Key::Z},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(pcScancode(c.key), c.name) << SDL_GetScancodeName(c.key);
  }
}

}  // namespace

}  // namespace eng::sdl

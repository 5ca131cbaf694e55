// The Win32 driver's keys under Wine on US, German and French layouts (setxkbmap on a private
// X server with no manager), typed by XTest at the physical keys (evdev keycodes: a key's PC
// set 1 scancode + 8), as the probe prints them: what every driver gives, and what Wine alone
// gets wrong (the guide's Windows page says so).
//
// Built natively, beside the Windows build: scripts/test-windows.sh gives the probe's path
// and the launcher that runs it (wine-run, in the Windows build's prefix).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <initializer_list>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <engine/gfx.h>

#include "tests/support/input_event_matchers.h"

// The X harness last (the probe's wrapper waits with it): Xlib's macros (None) must not
// meet the engine's names.
#include <X11/extensions/XTest.h>

#include "harness/x11/virtual_display.h"
#include "harness/x11/x_connection.h"
#include "tests/platform/drivers/win32/wine_probe.h"

namespace {

// Wine learns the screen's size once per running prefix, from the display its session
// started on (the test script's, of this size): this server has it too.
constexpr x11::ScreenGeometry kScreen{1024, 768};
// Between one key event and the next: Wine's keyboard state follows each in turn.
constexpr auto kKeyGap = std::chrono::milliseconds(30);
// Evdev keycodes: a key's set 1 code + 8.
constexpr uint32_t kKeycodeOffset = 8;
// Keycodes of keys without a set 1 code of the main block: right Alt (AltGr), left Alt.
constexpr uint32_t kRightAlt = 108;
constexpr uint32_t kLeftAlt = 0x38 + kKeycodeOffset;

struct E {
  int32_t kind;
  int32_t scancode;
  int32_t character;
};

InputEvent event(const E& e) {
  InputEvent out{};
  out.kind = e.kind;
  out.data[0] = e.scancode;
  out.data[1] = e.character;
  return out;
}

std::vector<InputEvent> events(std::initializer_list<E> list) {
  std::vector<InputEvent> all;
  for (const E& e : list) all.push_back(event(e));
  return all;
}

// Key events only, their modifiers word cleared: the rows are about codes and characters.
std::vector<InputEvent> keys(const std::vector<InputEvent>& all) {
  std::vector<InputEvent> kept;
  for (InputEvent e : all) {
    if (e.kind != EventKind::KeyDown && e.kind != EventKind::KeyUp) continue;
    e.data[2] = e.data[3] = 0;
    kept.push_back(e);
  }
  return kept;
}

class WineKeyboardTest : public ::testing::TestWithParam<const char*> {
 protected:
  // The server on the layout, then the probe: Wine reads the layout as the program starts.
  void SetUp() override {
    ASSERT_TRUE(display_.ready() && x_.connected());
    const std::string command =
        std::string("setxkbmap -display ") + std::getenv("DISPLAY") + " " + GetParam() + " 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    opened_.emplace(x_);
    ASSERT_NE(opened_->window, 0u);
  }

  void key(uint32_t keycode, bool down) {
    XTestFakeKeyEvent(x_.display(), keycode, down ? True : False, CurrentTime);
    x_.sync();
    std::this_thread::sleep_for(kKeyGap);
  }
  // The physical key of set 1 code `code`, pressed and released, with `held` held around it.
  std::vector<InputEvent> tap(int32_t code, uint32_t held = 0) {
    if (held != 0) key(held, true);
    key(static_cast<uint32_t>(code) + kKeycodeOffset, true);
    key(static_cast<uint32_t>(code) + kKeycodeOffset, false);
    if (held != 0) key(held, false);
    return keys(opened_->probe.events(2));
  }

  x11::VirtualDisplay display_{kScreen};  // sets DISPLAY for the probe and the connection
  x11::XConnection x_;
  std::optional<wine_probe::Opened> opened_;
};

using Layout = WineKeyboardTest;

// Code page 437 characters.
constexpr int32_t kEAcute = 0x82;
constexpr int32_t kEGrave = 0x8A;
constexpr int32_t kCCedilla = 0x87;
constexpr int32_t kAGrave = 0x85;

TEST_P(Layout, EveryLayoutsKeys) {
  const std::string layout = GetParam();
  if (layout == "us") {
    EXPECT_EQ(tap(0x10), events({{EventKind::KeyDown, 0x10, 'q'}, {EventKind::KeyUp, 0x10, 0}}));
    // Right Alt alone types what the layout gives; left Alt makes a command key.
    EXPECT_EQ(tap(0x10, kRightAlt),
              events({{EventKind::KeyDown, 0x10, 'q'}, {EventKind::KeyUp, 0x10, 0}}));
    EXPECT_EQ(tap(0x10, kLeftAlt),
              events({{EventKind::KeyDown, 0x10, 0}, {EventKind::KeyUp, 0x10, 0}}));
  } else if (layout == "de") {
    // AltGr itself posts nothing; AltGr+q types @.
    EXPECT_EQ(tap(0x10, kRightAlt),
              events({{EventKind::KeyDown, 0x10, '@'}, {EventKind::KeyUp, 0x10, 0}}));
    EXPECT_EQ(tap(0x15), events({{EventKind::KeyDown, 0x15, 'z'}, {EventKind::KeyUp, 0x15, 0}}));
  } else {
    // AZERTY's digit row types é è ç à at the digits' own keys; AltGr+0 types @.
    EXPECT_EQ(tap(0x03),
              events({{EventKind::KeyDown, 0x03, kEAcute}, {EventKind::KeyUp, 0x03, 0}}));
    EXPECT_EQ(tap(0x08),
              events({{EventKind::KeyDown, 0x08, kEGrave}, {EventKind::KeyUp, 0x08, 0}}));
    EXPECT_EQ(tap(0x0A),
              events({{EventKind::KeyDown, 0x0A, kCCedilla}, {EventKind::KeyUp, 0x0A, 0}}));
    EXPECT_EQ(tap(0x0B),
              events({{EventKind::KeyDown, 0x0B, kAGrave}, {EventKind::KeyUp, 0x0B, 0}}));
    EXPECT_EQ(tap(0x0B, kRightAlt),
              events({{EventKind::KeyDown, 0x0B, '@'}, {EventKind::KeyUp, 0x0B, 0}}));
    EXPECT_EQ(tap(0x10), events({{EventKind::KeyDown, 0x10, 'a'}, {EventKind::KeyUp, 0x10, 0}}));
  }
}

// What Wine alone gets wrong: keys its layout tables do not know get codes it makes up
// (0x60 on) instead of their own, so a game that reads German ü ö ä ß by their key cannot.
// The characters are right. When this fails, Wine has learnt the keys and the page should
// say so.
TEST(WineKeyboardLimits, GermanUmlautKeysGetCodesWineMadeUp) {
  x11::VirtualDisplay display{kScreen};
  x11::XConnection x;
  ASSERT_TRUE(display.ready() && x.connected());
  ASSERT_EQ(
      std::system((std::string("setxkbmap -display ") + std::getenv("DISPLAY") + " de").c_str()),
      0);
  wine_probe::Opened opened(x);
  ASSERT_NE(opened.window, 0u);
  const struct {
    int32_t code;       // the physical key's
    int32_t character;  // code page 437
  } umlauts[] = {{0x1A, 0x81}, {0x27, 0x94}, {0x28, 0x84}, {0x0C, 0xE1}};
  for (const auto& u : umlauts) {
    const uint32_t keycode = static_cast<uint32_t>(u.code) + kKeycodeOffset;
    XTestFakeKeyEvent(x.display(), keycode, True, CurrentTime);
    XTestFakeKeyEvent(x.display(), keycode, False, CurrentTime);
    x.sync();
    const std::vector<InputEvent> typed = keys(opened.probe.events(2));
    ASSERT_EQ(typed.size(), 2u) << std::hex << u.code;
    EXPECT_EQ(typed[0].data[1], u.character) << std::hex << u.code;
    EXPECT_NE(typed[0].data[0], u.code) << std::hex << u.code;
    EXPECT_GE(typed[0].data[0], 0x60) << std::hex << u.code;
  }
}

INSTANTIATE_TEST_SUITE_P(WineKeyboardTest, Layout, ::testing::Values("us", "de", "fr"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace

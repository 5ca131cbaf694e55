// DOM records told to the front end's input rules: no browser needed. The rules themselves
// are the front end's; these cases check what the records mean and what the page's side
// adds: double clicks from click counts, releases the canvas never saw, wheel deltas made
// steps, keys, the close button, pad records. What waits while the frame is busy is the host's (the
// queue's policy: event_queue_test.cpp).
#include "platform/drivers/web/web_input.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/input_event_matchers.h"

namespace eng::web {

namespace {

struct Record {
  int32_t kind;
  int32_t a = 0;
  int32_t b = 0;
  int32_t c = 0;
  int32_t d = 0;
};

// A move to drawing-area (x, y); the canvas's top left corner is at screen (100, 50).
Record move(int32_t x, int32_t y) {
  return {DomRecord::Move, x, y, 100 + x, 50 + y};
}

class DomInputTest : public ::testing::Test {
 protected:
  std::vector<InputEvent> feed(std::initializer_list<Record> records) {
    for (const Record& r : records) {
      input.add(rules, r.kind, r.a, r.b, r.c, r.d);
    }
    return taken();
  }

  std::vector<InputEvent> key(int32_t record, std::string_view code, std::string_view key,
                              int32_t modifiers = 0) {
    input.addKey(rules, record, code, key, modifiers);
    return taken();
  }

  std::vector<InputEvent> taken() {
    std::vector<InputEvent> out;
    out.swap(posted);
    return out;
  }

  std::vector<InputEvent> posted;
  InputState rules{[this](const InputEvent& e) { posted.push_back(e); }};
  DomInput input;
};

using K = InputEvent;

TEST_F(DomInputTest, PointerCrossingsAndFocusReachTheRules) {
  EXPECT_EQ(feed({{DomRecord::Focus},
                  {DomRecord::Enter},
                  move(10, 20),
                  move(13, 18),
                  {DomRecord::Leave},
                  {DomRecord::Blur}}),
            (std::vector<InputEvent>{K{EventKind::FocusGained, {}},
                                     K{EventKind::MouseEnter, {10, 20, 0, 0}},
                                     K{EventKind::MouseMove, {13, 18, 3, -2}},
                                     K{EventKind::MouseLeave, {}}, K{EventKind::FocusLost, {}}}));
}

TEST_F(DomInputTest, EverySecondClickIsADoubleClickAndReleasesTheCanvasNeverSawAreDropped) {
  EXPECT_EQ(feed({move(4, 5),
                  {DomRecord::ButtonDown, MouseButton::Middle, 1},
                  {DomRecord::ButtonDown, MouseButton::Extra1, 2},
                  {DomRecord::ButtonDown, MouseButton::Extra2, 3},
                  {DomRecord::ButtonUp, MouseButton::Extra2},
                  {DomRecord::ButtonUp, MouseButton::Right},  // pressed outside the canvas
                  {DomRecord::ButtonDown, MouseButton::Left, 4},
                  {DomRecord::ButtonDown, 3, 1},  // not one button
                  {DomRecord::ButtonUp, 3}}),
            (std::vector<InputEvent>{K{EventKind::ButtonDown, {MouseButton::Middle, 4, 5}},
                                     K{EventKind::DoubleClick, {MouseButton::Extra1, 4, 5}},
                                     K{EventKind::ButtonDown, {MouseButton::Extra2, 4, 5}},
                                     K{EventKind::ButtonUp, {MouseButton::Extra2, 4, 5}},
                                     K{EventKind::DoubleClick, {MouseButton::Left, 4, 5}}}));
}

TEST_F(DomInputTest, KeysCarryScancodeAndTypedCharacterAndF10AndAltPostNothing) {
  struct KeyCase {
    int32_t record;
    const char* code;
    const char* key;
    int32_t modifiers;
    std::vector<InputEvent> posted;
  };
  const KeyCase cases[] = {
      {DomRecord::KeyDown, "KeyA", "A", 0, {K{EventKind::KeyDown, {0x1E, 'A'}}}},
      {DomRecord::KeyRepeat, "KeyA", "A", 0, {K{EventKind::KeyRepeat, {0x1E, 'A'}}}},
      {DomRecord::KeyUp, "KeyA", "A", 0, {K{EventKind::KeyUp, {0x1E, 0}}}},
      {DomRecord::KeyDown, "Enter", "Enter", 0, {K{EventKind::KeyDown, {0x1C, 13}}}},
      {DomRecord::KeyDown, "ArrowLeft", "ArrowLeft", 0, {K{EventKind::KeyDown, {0x4B, 0}}}},
      // A command: no character.
      {DomRecord::KeyDown, "KeyC", "c", KeyModifier::Ctrl, {K{EventKind::KeyDown, {0x2E, 0}}}},
      {DomRecord::KeyDown, "KeyQ", "q", KeyModifier::Alt, {K{EventKind::KeyDown, {0x10, 0}}}},
      // What AltGr typed (the page passes no modifier for it), a dead key, a character
      // outside code page 437.
      {DomRecord::KeyDown, "KeyW", "@", 0, {K{EventKind::KeyDown, {0x11, '@'}}}},
      {DomRecord::KeyDown, "Equal", "Dead", 0, {K{EventKind::KeyDown, {0x0D, 0}}}},
      {DomRecord::KeyDown, "KeyE", "\xE2\x82\xAC", 0, {K{EventKind::KeyDown, {0x12, 0}}}},
      {DomRecord::KeyDown, "F10", "F10", 0, {}},
      {DomRecord::KeyUp, "AltLeft", "Alt", KeyModifier::Alt, {}},
      {DomRecord::Move, "KeyA", "a", 0, {}},  // not a key record
      // A repeat of a key that is not down (held as the page got the focus back) is its
      // press; a release of one that is not down is nothing.
      {DomRecord::KeyRepeat, "KeyR", "r", 0, {K{EventKind::KeyDown, {0x13, 'r'}}}},
      {DomRecord::KeyUp, "KeyT", "t", 0, {}},
      {DomRecord::KeyDown, "Escape", "Escape", 0, {K{EventKind::KeyDown, {0x01, 27}}}},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(std::string(c.code) + " " + c.key);
    EXPECT_EQ(key(c.record, c.code, c.key, c.modifiers), c.posted);
  }
}

// Wheel deltas as the DOM gives them, collected into steps: 120 pixels, a line or a page
// each, forward (deltaY up) and right counting up, the rest kept for the next delta.
TEST_F(DomInputTest, WheelDeltasMakeStepsAndKeepTheirFractions) {
  const auto wheel = [](int32_t mode, double x, double y) {
    return Record{DomRecord::Wheel, mode, static_cast<int32_t>(x * 1000),
                  static_cast<int32_t>(y * 1000)};
  };
  // A mouse's notches in pixels (-120 each, upwards): a step each.
  EXPECT_EQ((feed({wheel(DomDeltaMode::Pixel, 0, -120), wheel(DomDeltaMode::Pixel, 0, -120)})),
            (std::vector<InputEvent>{K{EventKind::Wheel, {1}}, K{EventKind::Wheel, {2}}}));
  // One large event: as many steps, at once.
  EXPECT_EQ(feed({wheel(DomDeltaMode::Pixel, 0, 1000)}), (std::vector{K{EventKind::Wheel, {-6}}}));
  // 40 from the last one's rest, then a touchpad's small deltas: 23 of them take 115
  // pixels more, the 24th passes a step, the rest stays.
  std::vector<InputEvent> small;
  for (int i = 0; i < 24; ++i) {
    const std::vector<InputEvent> got = feed({wheel(DomDeltaMode::Pixel, 0, 3.5)});
    small.insert(small.end(), got.begin(), got.end());
  }
  EXPECT_EQ(small, (std::vector{K{EventKind::Wheel, {-7}}}));
  // Lines and pages are steps; both axes at once. (From no fraction: a new window.)
  input.reset();
  EXPECT_EQ(feed({wheel(DomDeltaMode::Line, 2, -3), wheel(DomDeltaMode::Page, -1, 0)}),
            (std::vector<InputEvent>{K{EventKind::Wheel, {-4}}, K{EventKind::HorizontalWheel, {2}},
                                     K{EventKind::HorizontalWheel, {1}}}));
  input.reset();
  EXPECT_EQ(feed({wheel(DomDeltaMode::Pixel, 119, 0)}), std::vector<InputEvent>{});
  EXPECT_EQ(feed({wheel(DomDeltaMode::Pixel, 1, 0)}),
            (std::vector{K{EventKind::HorizontalWheel, {2}}}));
}

TEST_F(DomInputTest, TheCloseButtonRequestsClose) {
  EXPECT_EQ(feed({{DomRecord::Close}}), (std::vector{K{EventKind::CloseRequest, {}}}));
}

// The browser's floats onto the engine's int16: each end its end, 0 stays 0, and what the
// pad table sends (its value over 32767 or 32768) comes back exact.
TEST(PadRecordsTest, BrowserValuesBecomeTheEnginesRange) {
  struct Case {
    int32_t axis;
    double value;
    int32_t engine;
  };
  const Case cases[] = {
      {PadAxis::LeftX, 0.0, 0},
      {PadAxis::LeftX, 1.0, kPadAxisMax},
      {PadAxis::LeftX, -1.0, kPadAxisMin},
      {PadAxis::RightY, 20000.0 / 32767, 20000},
      {PadAxis::RightY, -20000.0 / 32768, -20000},
      {PadAxis::LeftY, 2.0, kPadAxisMax},
      {PadAxis::LeftY, std::nan(""), 0},
      {PadAxis::LeftTrigger, 1.0, kPadAxisMax},
      {PadAxis::RightTrigger, 0.5, 16384},
      {PadAxis::RightTrigger, -0.5, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.axis) + ": " + std::to_string(c.value));
    EXPECT_EQ(padAxisValue(c.axis, c.value), c.engine);
  }
  EXPECT_EQ(padButtonOf(0), PadButton::A);
  EXPECT_EQ(padButtonOf(6), 0);  // a trigger: an axis here
  EXPECT_EQ(padButtonOf(16), PadButton::Guide);
  EXPECT_EQ(padButtonOf(17), 0);
  EXPECT_EQ(padButtonOf(-1), 0);
}

TEST_F(DomInputTest, PadRecordsReachThePadRules) {
  rules.pads().enable(true);
  feed({{DomRecord::Focus}});
  input.addPad(rules, DomRecord::PadConnect, 2, 0, 0, "Some Pad (STANDARD GAMEPAD)");
  input.addPad(rules, DomRecord::PadButton, 2, 12, 1, "");
  input.addPad(rules, DomRecord::PadButton, 2, 7, 1, "");  // a trigger's button: not a button here
  input.addPad(rules, DomRecord::PadAxis, 2, PadAxis::RightTrigger, 1.0, "");
  input.addPad(rules, DomRecord::PadAxis, 2, kPadAxes, 1.0, "");  // no such axis
  input.addPad(rules, DomRecord::PadDisconnect, 2, 0, 0, "");
  EXPECT_EQ(taken(), (std::vector<InputEvent>{
                         K{EventKind::PadConnected, {0}},
                         K{EventKind::PadButtonDown, {0, PadButton::DPadUp}},
                         K{EventKind::PadAxisMotion, {0, PadAxis::RightTrigger, kPadAxisMax}},
                         K{EventKind::PadAxisMotion, {0, PadAxis::RightTrigger, 0}},
                         K{EventKind::PadButtonUp, {0, PadButton::DPadUp}},
                         K{EventKind::PadDisconnected, {0}},
                     }));
}

}  // namespace

}  // namespace eng::web

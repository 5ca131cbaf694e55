// DOM records told to the front end's input rules: no browser needed. The rules themselves
// are the front end's; these cases check what the records mean and what the page's side
// adds: double clicks from click counts, releases the canvas never saw, wheel directions,
// keys, the close button, records kept while the frame is busy.
#include "platform/drivers/web/web_input.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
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
      input.add(r.kind, r.a, r.b, r.c, r.d);
    }
    return deliver();
  }

  std::vector<InputEvent> deliver() {
    posted.clear();
    input.deliver(rules);
    return posted;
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
  EXPECT_EQ(feed({{DomRecord::ButtonDown, MouseButton::Middle, 1},
                  {DomRecord::ButtonDown, MouseButton::Extra1, 2},
                  {DomRecord::ButtonDown, MouseButton::Extra2, 3},
                  {DomRecord::ButtonUp, MouseButton::Extra2},
                  {DomRecord::ButtonUp, MouseButton::Right},  // pressed outside the canvas
                  {DomRecord::ButtonDown, MouseButton::Left, 4},
                  {DomRecord::ButtonDown, 3, 1},  // not one button
                  {DomRecord::ButtonUp, 3}}),
            (std::vector<InputEvent>{K{EventKind::ButtonDown, {MouseButton::Middle}},
                                     K{EventKind::DoubleClick, {MouseButton::Extra1}},
                                     K{EventKind::ButtonDown, {MouseButton::Extra2}},
                                     K{EventKind::ButtonUp, {MouseButton::Extra2}},
                                     K{EventKind::DoubleClick, {MouseButton::Left}}}));
}

TEST_F(DomInputTest, KeysCarryScancodeAndTypedCharacterAndF10AndAltPostNothing) {
  input.addKey(DomRecord::KeyDown, "KeyA", "A", 0);
  input.addKey(DomRecord::KeyRepeat, "KeyE", "\xC3\xA9", 0);
  input.addKey(DomRecord::KeyUp, "KeyA", "A", 0);
  input.addKey(DomRecord::KeyDown, "Enter", "Enter", 0);
  input.addKey(DomRecord::KeyDown, "ArrowLeft", "ArrowLeft", 0);
  input.addKey(DomRecord::KeyDown, "KeyC", "c", KeyModifier::Ctrl);  // a command: no character
  input.addKey(DomRecord::KeyDown, "KeyA", "a", KeyModifier::Alt);
  input.addKey(DomRecord::KeyDown, "F10", "F10", 0);
  input.addKey(DomRecord::KeyUp, "AltLeft", "Alt", KeyModifier::Alt);
  input.addKey(DomRecord::Move, "KeyA", "a", 0);  // not a key record
  input.addKey(DomRecord::KeyDown, "Escape", "Escape", 0);
  EXPECT_EQ(deliver(),
            (std::vector<InputEvent>{
                K{EventKind::KeyDown, {0x1E, 'A'}}, K{EventKind::KeyRepeat, {0x12, 0x82}},
                K{EventKind::KeyUp, {0x1E, 0}}, K{EventKind::KeyDown, {0x1C, 13}},
                K{EventKind::KeyDown, {0x4B, 0}}, K{EventKind::KeyDown, {0x2E, 0}},
                K{EventKind::KeyDown, {0x1E, 0}}, K{EventKind::KeyDown, {0x01, 27}}}));
}

TEST_F(DomInputTest, WheelStepsForwardAndRightCountUpAndTheCloseButtonRequestsClose) {
  EXPECT_EQ(feed({{DomRecord::WheelUp},
                  {DomRecord::WheelUp},
                  {DomRecord::WheelDown},
                  {DomRecord::WheelLeft},
                  {DomRecord::WheelRight},
                  {DomRecord::WheelRight},
                  {DomRecord::Close}}),
            (std::vector<InputEvent>{
                K{EventKind::Wheel, {1}}, K{EventKind::Wheel, {2}}, K{EventKind::Wheel, {1}},
                K{EventKind::HorizontalWheel, {-1}}, K{EventKind::HorizontalWheel, {0}},
                K{EventKind::HorizontalWheel, {1}}, K{EventKind::CloseRequest, {}}}));
}

TEST_F(DomInputTest, RecordsWaitUntilDeliveredAndBeyondAQueueTheOldestGo) {
  const int32_t total = static_cast<int32_t>(DomInput::kMaxPending) + 3;
  for (int32_t i = 1; i <= total; ++i) {
    input.add(DomRecord::WheelUp, 0, 0, 0, 0);
  }
  EXPECT_FALSE(input.empty());
  const std::vector<InputEvent> kept = deliver();
  ASSERT_EQ(kept.size(), DomInput::kMaxPending);
  EXPECT_EQ(kept.front(), (K{EventKind::Wheel, {1}}));  // the three first records went
  EXPECT_EQ(kept.back(), (K{EventKind::Wheel, {static_cast<int32_t>(DomInput::kMaxPending)}}));
  EXPECT_TRUE(input.empty());
  EXPECT_EQ(deliver(), std::vector<InputEvent>{});
}

// The frame stays busy through a close and a burst of records: the close stays, and a second
// one waiting with it is one request.
TEST_F(DomInputTest, AFullBufferNeverDropsTheClose) {
  constexpr int32_t kBurst = 260;
  input.add(DomRecord::WheelUp, 0, 0, 0, 0);
  input.add(DomRecord::Close, 0, 0, 0, 0);
  for (int32_t i = 0; i < kBurst; ++i) {
    input.add(i == kBurst / 2 ? DomRecord::Close : DomRecord::WheelUp, 0, 0, 0, 0);
  }
  const std::vector<InputEvent> kept = deliver();
  ASSERT_EQ(kept.size(), DomInput::kMaxPending);
  EXPECT_EQ(kept.front(), (K{EventKind::CloseRequest, {}}));
  EXPECT_EQ(std::count(kept.begin(), kept.end(), K{EventKind::CloseRequest, {}}), 1);
  EXPECT_EQ(kept.back(), (K{EventKind::Wheel, {static_cast<int32_t>(kept.size()) - 1}}));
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
  input.addPad(DomRecord::PadConnect, 2, 0, 0, "Some Pad (STANDARD GAMEPAD)");
  input.addPad(DomRecord::PadButton, 2, 12, 1, "");
  input.addPad(DomRecord::PadButton, 2, 7, 1, "");  // a trigger's button: not a button here
  input.addPad(DomRecord::PadAxis, 2, PadAxis::RightTrigger, 1.0, "");
  input.addPad(DomRecord::PadAxis, 2, kPadAxes, 1.0, "");  // no such axis
  input.addPad(DomRecord::PadDisconnect, 2, 0, 0, "");
  EXPECT_EQ(deliver(), (std::vector<InputEvent>{
                           K{EventKind::PadConnected, {0}},
                           K{EventKind::PadButtonDown, {0, PadButton::DPadUp}},
                           K{EventKind::PadAxisMotion, {0, PadAxis::RightTrigger, kPadAxisMax}},
                           K{EventKind::PadAxisMotion, {0, PadAxis::RightTrigger, 0}},
                           K{EventKind::PadButtonUp, {0, PadButton::DPadUp}},
                           K{EventKind::PadDisconnected, {0}},
                       }));
}

TEST_F(DomInputTest, ClearForgetsWaitingRecords) {
  input.add(DomRecord::Close, 0, 0, 0, 0);
  input.clear();
  EXPECT_EQ(deliver(), std::vector<InputEvent>{});
}

}  // namespace

}  // namespace eng::web

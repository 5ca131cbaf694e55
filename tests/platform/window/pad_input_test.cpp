// The gamepad rules (platform/window/pad_input.h) told made-up facts: what they post, and
// what the game's queries (gamepad.h) then say, through the scripted driver's front end.
#include "platform/window/pad_input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <engine/gamepad.h>
#include <engine/scripted.h>

#include "platform/window/front_end_access.h"
#include "tests/support/input_event_matchers.h"

namespace eng {

namespace {

using E = InputEvent;

E connected(int32_t pad) {
  return {EventKind::PadConnected, {pad}};
}
E disconnected(int32_t pad) {
  return {EventKind::PadDisconnected, {pad}};
}
E down(int32_t pad, int32_t button) {
  return {EventKind::PadButtonDown, {pad, button}};
}
E up(int32_t pad, int32_t button) {
  return {EventKind::PadButtonUp, {pad, button}};
}
E moved(int32_t pad, int32_t axis, int32_t value) {
  return {EventKind::PadAxisMotion, {pad, axis, value}};
}

// The rules alone, posting into a list.
class PadRules : public ::testing::Test {
 protected:
  PadRules() {
    rules.enable(true);
    rules.assumeFocused();
  }
  std::vector<E> taken() { return std::exchange(posted, {}); }

  std::vector<E> posted;
  PadInput rules{[this](const E& e) { posted.push_back(e); }};
};

TEST_F(PadRules, NumbersGoInConnectionOrderAndComeBackToTheSamePad) {
  rules.connected(70, "pad a", "A");
  rules.connected(71, "pad b", "B");
  rules.connected(70, "pad a", "A");  // told twice: still one pad
  EXPECT_EQ(taken(), (std::vector{connected(0), connected(1)}));
  rules.disconnected(70);
  rules.connected(72, "pad c", "C");  // a new pad: the lowest number never had
  rules.connected(73, "pad a", "A");  // the first pad again, under a new handle
  EXPECT_EQ(taken(), (std::vector{disconnected(0), connected(2), connected(0)}));
  rules.disconnected(71);
  rules.disconnected(72);
  rules.connected(74, "pad d", "D");  // the one number never had
  rules.connected(75, "", "");        // every number had: the lowest free (a platform that
  rules.connected(76, "", "");        // cannot tell pads apart)
  rules.connected(77, "", "");        // every number taken: not numbered, not seen
  rules.button(77, PadButton::A, true);
  EXPECT_EQ(taken(), (std::vector{disconnected(1), disconnected(2), connected(3), connected(1),
                                  connected(2)}));
}

TEST_F(PadRules, DeadZonesAndRangesHoldOnEveryValue) {
  struct Case {
    int32_t axis;
    int32_t raw;
    int32_t value;
  };
  const Case cases[] = {
      {PadAxis::LeftX, kPadStickDeadZone, 0},
      {PadAxis::LeftX, kPadStickDeadZone + 1, kPadStickDeadZone + 1},
      {PadAxis::LeftX, -kPadStickDeadZone, 0},
      {PadAxis::LeftX, -kPadStickDeadZone - 1, -kPadStickDeadZone - 1},
      {PadAxis::RightY, INT32_MIN, kPadAxisMin},
      {PadAxis::RightY, INT32_MAX, kPadAxisMax},
      {PadAxis::LeftTrigger, kPadTriggerDeadZone, 0},
      {PadAxis::LeftTrigger, kPadTriggerDeadZone + 1, kPadTriggerDeadZone + 1},
      {PadAxis::RightTrigger, -5000, 0},
      {PadAxis::RightTrigger, INT32_MAX, kPadAxisMax},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.axis) + ": " + std::to_string(c.raw));
    EXPECT_EQ(PadInput::filtered(c.axis, c.raw), c.value);
  }
}

TEST_F(PadRules, OnlyChangesPostAndWhatNoPadHasIsIgnored) {
  rules.connected(5, "pad", "P");
  taken();
  rules.axis(5, PadAxis::LeftX, 3000);  // inside the dead zone: still 0
  rules.axis(5, PadAxis::LeftX, 9000);
  rules.axis(5, PadAxis::LeftX, 9000);
  rules.button(5, PadButton::A, true);
  rules.button(5, PadButton::A, true);
  rules.button(5, PadButton::B, false);                // never down
  rules.button(5, PadButton::A | PadButton::B, true);  // not one button
  rules.button(5, 1 << 20, true);                      // no button of the layout
  rules.axis(5, kPadAxes, 20000);                      // no axis of the layout
  rules.button(6, PadButton::A, true);                 // no such pad
  rules.disconnected(6);
  EXPECT_EQ(taken(), (std::vector{moved(0, PadAxis::LeftX, 9000), down(0, PadButton::A)}));
}

TEST_F(PadRules, UnpluggingLetsGoAxesFirstThenButtons) {
  rules.connected(5, "pad", "P");
  rules.button(5, PadButton::Start, true);
  rules.button(5, PadButton::A, true);
  rules.axis(5, PadAxis::RightTrigger, 30000);
  rules.axis(5, PadAxis::LeftY, -30000);
  taken();
  rules.disconnected(5);
  EXPECT_EQ(taken(), (std::vector{moved(0, PadAxis::LeftY, 0), moved(0, PadAxis::RightTrigger, 0),
                                  up(0, PadButton::A), up(0, PadButton::Start), disconnected(0)}));
}

TEST_F(PadRules, WithoutTheFocusNothingButConnectionsPosts) {
  rules.connected(5, "pad", "P");
  rules.button(5, PadButton::X, true);
  rules.axis(5, PadAxis::RightX, 20000);
  taken();
  rules.focusChanged(false);
  EXPECT_EQ(taken(), (std::vector{moved(0, PadAxis::RightX, 0), up(0, PadButton::X)}));
  rules.button(5, PadButton::Y, true);  // pressed meanwhile
  rules.button(5, PadButton::X, false);
  rules.axis(5, PadAxis::RightX, -20000);
  rules.axis(5, PadAxis::LeftX, 15000);
  rules.axis(5, PadAxis::LeftX, 0);
  rules.connected(6, "other", "O");
  EXPECT_EQ(taken(), std::vector{connected(1)});
  rules.focusChanged(true);
  // The axes where they are now; Y, held through, counts from its next press.
  EXPECT_EQ(taken(), std::vector{moved(0, PadAxis::RightX, -20000)});
  rules.button(5, PadButton::Y, false);
  rules.button(5, PadButton::Y, true);
  EXPECT_EQ(taken(), std::vector{down(0, PadButton::Y)});
}

TEST_F(PadRules, AWindowThatDidNotAskSeesNoPad) {
  rules.enable(false);
  rules.connected(5, "pad", "P");
  rules.button(5, PadButton::A, true);
  EXPECT_EQ(taken(), std::vector<E>{});
}

// Through the front end: the focus is the window's, and the queries follow the events.
TEST(PadFrontEnd, FocusLossReleasesPadsBeforeFocusLostAndQueriesFollow) {
  scripted::reset();
  ASSERT_EQ(gfxOpenWindow(64, 48, 32, 1, WindowFlags::Gamepads, 0), GfxResult::Ok);
  scripted::setFocus(true);
  scripted::connectPad(9, "Some Pad");
  scripted::setPadButton(9, PadButton::LeftShoulder, true);
  scripted::setPadAxis(9, PadAxis::LeftTrigger, 32767);
  EXPECT_TRUE(gamepadConnected(0));
  EXPECT_EQ(gamepadName(0), "Some Pad");
  EXPECT_TRUE(gamepadButtonHeld(0, PadButton::LeftShoulder));
  EXPECT_FALSE(gamepadButtonHeld(0, PadButton::LeftShoulder | PadButton::A));
  EXPECT_FALSE(gamepadButtonHeld(0, 0));
  EXPECT_EQ(gamepadAxis(0, PadAxis::LeftTrigger), 32767);
  EXPECT_EQ(gamepadAxis(0, kPadAxes), 0);
  EXPECT_FALSE(gamepadConnected(1));
  EXPECT_FALSE(gamepadConnected(-1));
  EXPECT_FALSE(gamepadConnected(kMaxPads));
  EXPECT_EQ(gamepadName(kMaxPads), "");
  EXPECT_FALSE(gamepadRumble(0, 100, 100, 10));  // the scripted driver has none
  const auto polled = [] {
    std::vector<E> got;
    E e{};
    while (gfxPollEvent(&e) != 0) got.push_back(e);
    return got;
  };
  EXPECT_EQ(polled(),
            (std::vector{E{EventKind::FocusGained}, connected(0), down(0, PadButton::LeftShoulder),
                         moved(0, PadAxis::LeftTrigger, 32767)}));
  scripted::setFocus(false);
  EXPECT_EQ(polled(), (std::vector{moved(0, PadAxis::LeftTrigger, 0),
                                   up(0, PadButton::LeftShoulder), E{EventKind::FocusLost}}));
  EXPECT_TRUE(gamepadConnected(0));
  EXPECT_EQ(gamepadButtonsHeld(0), 0);
  EXPECT_EQ(gamepadAxis(0, PadAxis::LeftTrigger), 0);
  // Closing the window ends its pads.
  scripted::reset();
  EXPECT_FALSE(gamepadConnected(0));
  EXPECT_EQ(gamepadName(0), "");
}

TEST(PadFrontEnd, PadsOnlyForAWindowThatAsks) {
  scripted::reset();
  scripted::connectPad(1, "Early Pad");  // no window yet
  ASSERT_EQ(gfxOpenWindow(64, 48, 32, 1, 0, 0), GfxResult::Ok);
  scripted::connectPad(1, "Some Pad");
  EXPECT_EQ(scripted::pendingEvents(), 0);
  EXPECT_FALSE(gamepadConnected(0));
  scripted::reset();
}

// Events posted as they are (scripted::postEvent) hold only what a driver could post.
TEST(PadFrontEnd, RawEventsHoldOnlyWhatPadsHave) {
  scripted::reset();
  ASSERT_EQ(gfxOpenWindow(64, 48, 32, 1, WindowFlags::Gamepads, 0), GfxResult::Ok);
  scripted::postEvent(down(0, PadButton::A));  // before any PadConnected: no pad yet
  scripted::postEvent(connected(0));
  scripted::postEvent(connected(kMaxPads));
  scripted::postEvent(down(0, PadButton::B | (1 << 20)));
  scripted::postEvent(moved(0, PadAxis::LeftX, 100));  // inside the dead zone
  scripted::postEvent(moved(0, PadAxis::RightX, -40000));
  scripted::postEvent(moved(0, -1, 20000));
  EXPECT_TRUE(gamepadConnected(0));
  EXPECT_EQ(gamepadName(0), "");
  EXPECT_EQ(gamepadButtonsHeld(0), PadButton::B);
  EXPECT_EQ(gamepadAxis(0, PadAxis::LeftX), 0);
  EXPECT_EQ(gamepadAxis(0, PadAxis::RightX), kPadAxisMin);
  scripted::postEvent(disconnected(0));
  EXPECT_FALSE(gamepadConnected(0));
  EXPECT_EQ(gamepadButtonsHeld(0), 0);
  scripted::reset();
}

}  // namespace

}  // namespace eng

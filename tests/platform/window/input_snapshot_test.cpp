// What is held, kept from the events as any driver posts them (scripted::postEvent goes the
// same way), read through <engine/input.h>.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include <engine/gfx.h>
#include <engine/input.h>
#include <engine/keys.h>
#include <engine/scripted.h>

namespace {

// Events are posted in order, then the held state is compared with the other fields. A key missing
// from keysHeld is expected to be up, and buttons is the exact set of bits, not a minimum.
struct HeldCase {
  const char* name;
  std::vector<InputEvent> events;
  std::vector<int32_t> keysHeld;  // of Key::Left, Key::A, Key::Space
  int32_t buttons;
  PointerState pointer;
};

TEST(InputSnapshot, KeysButtonsAndPointerFollowThePostedEvents) {
  // Some rows fix rules that a simple flag per key would miss. Two key-downs of Left followed by
  // one key-up leave it held, so presses of a code are counted. A double click counts as a press
  // of its button, so Middle ends up held beside Right. After MouseLeave the pointer is no longer
  // inside, yet it stays known at its last position, -3, 9.
  const HeldCase cases[] = {
      {"nothing yet", {}, {}, 0, {}},
      {"key down, repeat, still held",
       {{EventKind::KeyDown, {Key::A, 'a'}}, {EventKind::KeyRepeat, {Key::A, 'a'}}},
       {Key::A},
       0,
       {}},
      {"key released", {{EventKind::KeyDown, {Key::A}}, {EventKind::KeyUp, {Key::A}}}, {}, 0, {}},
      {"a code two keys share stays held until both are up",
       {{EventKind::KeyDown, {Key::Left}},
        {EventKind::KeyDown, {Key::Left}},
        {EventKind::KeyUp, {Key::Left}}},
       {Key::Left},
       0,
       {}},
      {"a key-up without a key-down holds nothing", {{EventKind::KeyUp, {Key::Space}}}, {}, 0, {}},
      {"focus lost releases every key",
       {{EventKind::KeyDown, {Key::A}},
        {EventKind::KeyDown, {Key::Space}},
        {EventKind::FocusLost, {}}},
       {},
       0,
       {}},
      {"buttons as bits",
       {{EventKind::ButtonDown, {MouseButton::Left}},
        {EventKind::ButtonDown, {MouseButton::Right}},
        {EventKind::ButtonUp, {MouseButton::Left}},
        {EventKind::DoubleClick, {MouseButton::Middle}}},
       {},
       MouseButton::Right | MouseButton::Middle,
       {}},
      {"pointer enters, moves, leaves",
       {{EventKind::MouseEnter, {5, 6}},
        {EventKind::MouseMove, {7, 8, 2, 2}},
        {EventKind::MouseMove, {-3, 9, 1, 1}},
        {EventKind::MouseLeave, {}}},
       {},
       0,
       {true, false, -3, 9}},
      {"moves count even when a full queue folds them",
       {{EventKind::MouseEnter, {1, 1}},
        {EventKind::MouseMove, {2, 2, 1, 1}},
        {EventKind::MouseMove, {30, 40, 28, 38}}},
       {},
       0,
       {true, true, 30, 40}},
      {"scancodes out of range hold nothing",
       {{EventKind::KeyDown, {-1}}, {EventKind::KeyDown, {0}}, {EventKind::KeyDown, {4096}}},
       {},
       0,
       {}},
  };
  for (const HeldCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The held state outlasts the events that made it, so each row starts from a reset and a newly
    // opened window; otherwise keys left down by one row would show up in the next.
    scripted::reset();
    ASSERT_EQ(gfxOpenWindow(64, 48, 32, 1, 0, 0), GfxResult::Ok);
    // Nothing is polled before the checks: posting alone has to update the state.
    for (const InputEvent& event : c.events) scripted::postEvent(event);
    // Only these three codes are queried, so a row that expects another key to be held would need
    // it added here as well.
    for (const int32_t key : {Key::Left, Key::A, Key::Space}) {
      const bool expected =
          std::find(c.keysHeld.begin(), c.keysHeld.end(), key) != c.keysHeld.end();
      EXPECT_EQ(inputKeyHeld(key), expected) << key;
    }
    EXPECT_EQ(inputButtonsHeld(), c.buttons);
    const PointerState pointer = inputPointer();
    EXPECT_EQ(pointer.known, c.pointer.known);
    EXPECT_EQ(pointer.inside, c.pointer.inside);
    EXPECT_EQ(pointer.x, c.pointer.x);
    EXPECT_EQ(pointer.y, c.pointer.y);
  }
  scripted::reset();
}

// Whatever a test posts, only what a driver can post is held, and every query answers for
// every int32.
TEST(InputSnapshot, ExtremeWordsAndArgumentsHoldOnlyWhatDriversPost) {
  // These five bits are all that can ever be held; any other bit in a posted word is dropped.
  constexpr int32_t kAllButtons = MouseButton::Left | MouseButton::Right | MouseButton::Middle |
                                  MouseButton::Extra1 | MouseButton::Extra2;
  struct Case {
    const char* name;
    std::vector<InputEvent> events;
    int32_t buttons;
  };
  // Each button word is cut down to the known bits before it is applied. -1 has every bit set and
  // so presses or releases all five buttons, while int32's lowest has only the sign bit and
  // changes nothing: Right stays held after such a release.
  const Case cases[] = {
      {"a button of int32's lowest", {{EventKind::ButtonDown, {INT32_MIN}}}, 0},
      {"a button of -1 holds every button", {{EventKind::ButtonDown, {-1}}}, kAllButtons},
      {"two buttons in one word", {{EventKind::ButtonDown, {3}}}, 3},
      {"a bit that is no button", {{EventKind::ButtonDown, {32}}}, 0},
      {"released by a word of -1",
       {{EventKind::ButtonDown, {MouseButton::Left}}, {EventKind::ButtonUp, {-1}}},
       0},
      {"a release of int32's lowest keeps what is held",
       {{EventKind::ButtonDown, {MouseButton::Right}}, {EventKind::ButtonUp, {INT32_MIN}}},
       MouseButton::Right},
      {"keys of int32's ends hold nothing",
       {{EventKind::KeyDown, {INT32_MIN}}, {EventKind::KeyDown, {INT32_MAX}}},
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    scripted::reset();
    ASSERT_EQ(gfxOpenWindow(64, 48, 32, 1, 0, 0), GfxResult::Ok);
    for (const InputEvent& event : c.events) scripted::postEvent(event);
    EXPECT_EQ(inputButtonsHeld(), c.buttons);
    EXPECT_FALSE(inputButtonHeld(INT32_MIN));
    // Asking for no button answers false, although "all of none are held" could be read as true.
    EXPECT_FALSE(inputButtonHeld(0));
    // -1 asks for every button: held only when all of them are.
    EXPECT_EQ(inputButtonHeld(-1), c.buttons == kAllButtons);
    // In the last row both ends of int32 were posted as key-downs, so there this also checks that
    // posting ignored them; in the other rows it checks the query alone.
    for (const int32_t code : {INT32_MIN, -1, 0, 256, INT32_MAX}) EXPECT_FALSE(inputKeyHeld(code));
  }
  // Positions are taken as posted, int32's ends too.
  scripted::postEvent({EventKind::MouseMove, {INT32_MIN, INT32_MAX, INT32_MIN, INT32_MAX}});
  // The last row's window, 64 x 48, is still open here, and the posted position is kept far
  // outside it. Only a position set through gfxSetPointer is clamped, as the next test shows.
  EXPECT_EQ(inputPointer().x, INT32_MIN);
  EXPECT_EQ(inputPointer().y, INT32_MAX);
  scripted::reset();
}

// One session from opening to closing, where each step builds on the state left by the one before,
// so the order of the statements matters.
TEST(InputSnapshot, ButtonQueriesPlacedPointerAndClosing) {
  scripted::reset();
  ASSERT_EQ(gfxOpenWindow(64, 48, 32, 1, 0, 0), GfxResult::Ok);
  scripted::postEvent({EventKind::ButtonDown, {MouseButton::Left}});
  scripted::postEvent({EventKind::ButtonDown, {MouseButton::Middle}});
  EXPECT_TRUE(inputButtonHeld(MouseButton::Left));
  EXPECT_TRUE(inputButtonHeld(MouseButton::Left | MouseButton::Middle));
  // A query for several buttons needs all of them: Left is down but Right is not.
  EXPECT_FALSE(inputButtonHeld(MouseButton::Left | MouseButton::Right));
  EXPECT_FALSE(inputButtonHeld(0));
  // gfxSetPointer moves the pointer without an event; the snapshot knows, clamped.
  ASSERT_EQ(gfxSetPointer(100, 20, 0, -1), GfxResult::Ok);
  // No mouse event has been posted in this window, so the placement alone makes the pointer known.
  EXPECT_TRUE(inputPointer().known);
  // 100 lies beyond the window's 64 columns and becomes the last one, 63; 20 is within the 48 rows
  // and stays.
  EXPECT_EQ(inputPointer().x, 63);
  EXPECT_EQ(inputPointer().y, 20);
  // Held before the game polled: the state is now, the events come later.
  scripted::postEvent({EventKind::KeyDown, {Key::Escape}});
  EXPECT_TRUE(inputKeyHeld(Key::Escape));
  InputEvent event;
  // Polling empties the queue but must not touch the held state: taking the key-down event is not
  // a release.
  while (gfxPollEvent(&event) != 0) {
  }
  EXPECT_TRUE(inputKeyHeld(Key::Escape));
  // A closed window holds nothing.
  scripted::reset();
  EXPECT_FALSE(inputKeyHeld(Key::Escape));
  EXPECT_EQ(inputButtonsHeld(), 0);
  EXPECT_FALSE(inputPointer().known);
}

}  // namespace

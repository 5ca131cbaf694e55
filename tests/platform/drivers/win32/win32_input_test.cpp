// Window messages told to the front end's input rules, made up here: no window needed. The
// rules are the front end's; these cases check what each message means: crossings with the
// pointer inside, positions through a scaled placement, double-click messages, partial wheel
// steps, keys joined with the WM_CHAR behind them, the close button, and facts kept while
// the frame is busy.
#include "platform/drivers/win32/win32_input.h"
#include "platform/drivers/win32/win32_keys.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/input_event_matchers.h"

namespace eng::win32 {

namespace {

// The client area's top left corner on the screen.
constexpr int32_t kOriginX = 100;
// Nonzero on both axes, yet it shows in none of the expected results: a move to (10, 20) is
// expected at 10, 20, so an origin that leaked into a position would fail the cases.
constexpr int32_t kOriginY = 50;

// One call of MessageInput::take, as an aggregate. The defaults let a row name only what matters
// to it: {WM_LBUTTONDOWN} is a press with empty parameters, the pointer inside and no modifier
// held.
struct Message {
  UINT message;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  // Told to take beside the message, not worked out from lParam, so a row that has the pointer
  // outside must say so itself.
  bool inside = true;
  int32_t modifiers = 0;  // KeyModifier bits held
};

// MAKELPARAM keeps the low 16 bits of each coordinate, so x = -4 travels as 0xFFFC and comes out
// negative only if the reader sign-extends the word.
Message move(int32_t x, int32_t y, bool inside = true) {
  return {WM_MOUSEMOVE, 0, MAKELPARAM(x, y), inside};
}

// A key message's lParam: the scan code, the extended bit, and the key's state before.
LPARAM keyBits(int32_t scancode, bool extended = false, bool wasDown = false) {
  return static_cast<LPARAM>(1 | (scancode << 16) | (extended ? 1 << 24 : 0) |
                             (wasDown ? 1 << 30 : 0));
}

class MessageInputTest : public ::testing::Test {
 protected:
  // Starts each case with the frame at its own size, one client pixel to one frame pixel, and with
  // focus. Whatever the focus message posts is dropped by the next feed, so expected lists begin
  // with the case's own messages.
  MessageInputTest() {
    input.setPlacement(placeFrame(640, 480, 640, 480));
    input.setClientOrigin(kOriginX, kOriginY);
    feed({{WM_SETFOCUS}});
  }

  // Takes the messages as one batch, closes it, then delivers it through the rules and returns
  // what they posted. Input and rules outlive the call: pointer position, wheel remainders and
  // focus carry over to the next feed of the same case, and messages given straight to take
  // beforehand are delivered here too.
  std::vector<InputEvent> feed(std::initializer_list<Message> messages) {
    for (const Message& m : messages) {
      input.take(m.message, m.wParam, m.lParam, m.inside, m.modifiers);
    }
    input.endOfBatch();
    // Cleared before delivery, so a result holds this batch's events alone.
    posted.clear();
    input.deliver(rules);
    return posted;
  }

  std::vector<InputEvent> posted;
  // The callback writes into this fixture's posted list, which is how deliver's results reach
  // feed.
  InputState rules{[this](const InputEvent& e) { posted.push_back(e); }};
  MessageInput input;
};

using K = InputEvent;

// The first move is the enter and carries no motion; the second carries the difference, 13 - 10 =
// 3 and 18 - 20 = -2.
TEST_F(MessageInputTest, MovesEnterOnTheFirstOneInsideAndLeaveWithTheTrackedLeaving) {
  EXPECT_EQ(feed({move(10, 20), move(13, 18), {WM_MOUSELEAVE, 0, 0, false}, {WM_KILLFOCUS}}),
            (std::vector<InputEvent>{K{EventKind::MouseEnter, {10, 20, 0, 0}},
                                     K{EventKind::MouseMove, {13, 18, 3, -2}},
                                     K{EventKind::MouseLeave, {}}, K{EventKind::FocusLost, {}}}));
}

// Full screen at twice the size: client pixels map to frame pixels, motion stays in the
// screen's; a move outside the client area (a button held) keeps negative positions.
TEST_F(MessageInputTest, PositionsMapThroughTheFramesPlacement) {
  // Two client pixels now make one frame pixel: (21, 11) lands on (10, 5) and (41, 31) on (20,
  // 15), rounded down, while the motion between them stays 20, 20.
  input.setPlacement(placeFrame(640, 480, 1280, 960));
  EXPECT_EQ(feed({move(21, 11), move(41, 31)}),
            (std::vector<InputEvent>{K{EventKind::MouseEnter, {10, 5, 0, 0}},
                                     K{EventKind::MouseMove, {20, 15, 20, 20}}}));
  // The press has an lParam of 0 but is expected at (20, 15), the place of the last move, so
  // buttons do not take their position from the message. The move to x = -4 gives -4 / 2 = -2 in
  // the frame and a motion of -4 - 41 = -45.
  EXPECT_EQ(feed({{WM_LBUTTONDOWN}, move(-4, 31, false)}),
            (std::vector<InputEvent>{K{EventKind::ButtonDown, {MouseButton::Left, 20, 15}},
                                     K{EventKind::MouseMove, {-2, 15, -45, 0}}}));
  ASSERT_TRUE(input.pointerInFrame());
  EXPECT_EQ(input.pointerInFrame()->x, -2);
}

// Moves waiting together all wait: a game drawing with the pointer gets every point.
TEST_F(MessageInputTest, MovesWaitingTogetherAllArrive) {
  EXPECT_EQ(feed({move(10, 10), move(11, 10), move(15, 12), move(20, 14)}),
            (std::vector<InputEvent>{
                K{EventKind::MouseEnter, {10, 10, 0, 0}}, K{EventKind::MouseMove, {11, 10, 1, 0}},
                K{EventKind::MouseMove, {15, 12, 4, 2}}, K{EventKind::MouseMove, {20, 14, 5, 2}}}));
}

// The message number alone decides on a double click: the middle button gets one with no press
// before it. A double click stands in place of the second ButtonDown and still has its own
// ButtonUp. For the extra buttons, the high word of wParam says which one it is.
TEST_F(MessageInputTest, ButtonMessagesAndTheirDoubleClicks) {
  EXPECT_EQ(feed({{WM_LBUTTONDOWN},
                  {WM_LBUTTONUP},
                  {WM_LBUTTONDBLCLK},
                  {WM_LBUTTONUP},
                  {WM_RBUTTONDOWN},
                  {WM_RBUTTONUP},
                  {WM_MBUTTONDBLCLK},
                  {WM_MBUTTONUP},
                  {WM_XBUTTONDOWN, MAKEWPARAM(0, XBUTTON1)},
                  {WM_XBUTTONUP, MAKEWPARAM(0, XBUTTON1)},
                  {WM_XBUTTONDBLCLK, MAKEWPARAM(0, XBUTTON2)},
                  {WM_XBUTTONUP, MAKEWPARAM(0, XBUTTON2)}}),
            (std::vector<InputEvent>{K{EventKind::ButtonDown, {MouseButton::Left}},
                                     K{EventKind::ButtonUp, {MouseButton::Left}},
                                     K{EventKind::DoubleClick, {MouseButton::Left}},
                                     K{EventKind::ButtonUp, {MouseButton::Left}},
                                     K{EventKind::ButtonDown, {MouseButton::Right}},
                                     K{EventKind::ButtonUp, {MouseButton::Right}},
                                     K{EventKind::DoubleClick, {MouseButton::Middle}},
                                     K{EventKind::ButtonUp, {MouseButton::Middle}},
                                     K{EventKind::ButtonDown, {MouseButton::Extra1}},
                                     K{EventKind::ButtonUp, {MouseButton::Extra1}},
                                     K{EventKind::DoubleClick, {MouseButton::Extra2}},
                                     K{EventKind::ButtonUp, {MouseButton::Extra2}}}));
}

// A fine-grained wheel sends parts of a step: only whole steps count, the rest carries on.
TEST_F(MessageInputTest, WheelStepsAreWholeStepsOfEitherWheel) {
  // The turn sits in the high word of wParam as a signed 16-bit value; WHEEL_DELTA, 120, is one
  // step.
  const auto wheel = [](int32_t delta) { return Message{WM_MOUSEWHEEL, MAKEWPARAM(0, delta)}; };
  const auto hwheel = [](int32_t delta) { return Message{WM_MOUSEHWHEEL, MAKEWPARAM(0, delta)}; };
  EXPECT_EQ(feed({wheel(WHEEL_DELTA)}), (std::vector<InputEvent>{K{EventKind::Wheel, {1}}}));
  EXPECT_EQ(feed({wheel(60)}), (std::vector<InputEvent>{}));
  // The event's value is a running position, not the step. The 60 kept from the feed before and
  // this 60 make one step, taking the wheel from 1 to 2; three steps back then give 2 - 3 = -1.
  // The horizontal wheel counts on its own from 0, hence -1 here.
  EXPECT_EQ(
      feed({wheel(60), hwheel(-WHEEL_DELTA)}),
      (std::vector<InputEvent>{K{EventKind::Wheel, {2}}, K{EventKind::HorizontalWheel, {-1}}}));
  EXPECT_EQ(feed({wheel(-3 * WHEEL_DELTA)}), (std::vector<InputEvent>{K{EventKind::Wheel, {-1}}}));
}

struct KeyCase {
  // Becomes the end of the test's name, so it must be unique among the rows and hold only letters,
  // digits and underscores.
  const char* name;
  std::vector<Message> messages;
  std::vector<InputEvent> events;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in KeyCase's namespace;
// without it a failure would print the row's raw bytes.
void PrintTo(const KeyCase& c, std::ostream* out) {
  *out << c.name;
}

class MessageInputKeyTest : public MessageInputTest,
                            public ::testing::WithParamInterface<KeyCase> {};

TEST_P(MessageInputKeyTest, KeysCarryTheirScanCodeAndTheCharacterBehindThem) {
  // The row's vector cannot be passed as feed's initializer list, so its messages go to take
  // directly, with the pointer inside whatever the row says. The empty feed below then ends the
  // batch and delivers it.
  for (const Message& m : GetParam().messages) {
    input.take(m.message, m.wParam, m.lParam, true, m.modifiers);
  }
  EXPECT_EQ(feed({}), GetParam().events);
}

// Expected data is scan code, then character. Modifiers, not the Alt context bit, decide whether a
// key types: with bit 29 set in both rows, 'q' types when no modifier is given and 'x' does not
// under KeyModifier::Alt. Characters go through code page 437, so 0xE9 becomes 0x82 and 0x20AC
// becomes 0. A made-up scan code is replaced by way of the virtual key: '2' with 0x60 gives 0x03,
// '0' with 0x63 gives 0x0B. Code 0x45 is Num Lock when extended and Pause, reported as 0, when
// not.
const KeyCase kKeyCases[] = {
    {"LetterWithItsCharacter",
     {{WM_KEYDOWN, 'A', keyBits(0x1E)},
      {WM_CHAR, 'a', keyBits(0x1E)},
      {WM_KEYUP, 'A', keyBits(0x1E)}},
     {K{EventKind::KeyDown, {0x1E, 'a'}}, K{EventKind::KeyUp, {0x1E, 0}}}},
    {"RepeatFromTheWasDownBit",
     {{WM_KEYDOWN, 'A', keyBits(0x1E)},
      {WM_CHAR, 'a', keyBits(0x1E)},
      {WM_KEYDOWN, 'A', keyBits(0x1E, false, true)},
      {WM_CHAR, 'A', keyBits(0x1E)}},
     {K{EventKind::KeyDown, {0x1E, 'a'}}, K{EventKind::KeyRepeat, {0x1E, 'A'}}}},
    {"ExtendedKeyCarriesTheCodeAfterItsPrefix",
     {{WM_KEYDOWN, VK_RIGHT, keyBits(0x4D, true)}, {WM_KEYUP, VK_RIGHT, keyBits(0x4D, true)}},
     {K{EventKind::KeyDown, {0x4D, 0}}, K{EventKind::KeyUp, {0x4D, 0}}}},
    {"EnterAndEscapeTypeTheirControlCharacters",
     {{WM_KEYDOWN, VK_RETURN, keyBits(0x1C)},
      {WM_CHAR, 13, keyBits(0x1C)},
      {WM_KEYDOWN, VK_ESCAPE, keyBits(0x01)},
      {WM_CHAR, 27, keyBits(0x01)}},
     {K{EventKind::KeyDown, {0x1C, 13}}, K{EventKind::KeyDown, {0x01, 27}}}},
    {"CtrlLetterTypesNothing",
     {{WM_KEYDOWN, VK_CONTROL, keyBits(0x1D)},
      {WM_KEYDOWN, 'A', keyBits(0x1E)},
      {WM_CHAR, 1, keyBits(0x1E)}},
     {K{EventKind::KeyDown, {0x1D, 0}}, K{EventKind::KeyDown, {0x1E, 0}}}},
    {"CtrlMakesACommandOfATypingKey",
     {{WM_KEYDOWN, 'E', keyBits(0x12), true, KeyModifier::Ctrl},
      {WM_CHAR, 'e', keyBits(0x12), true, KeyModifier::Ctrl}},
     {K{EventKind::KeyDown, {0x12, 0}}}},
    {"AltGrIsCtrlWithAltAndTypes",
     {{WM_KEYDOWN, 'Q', keyBits(0x10), true, KeyModifier::Ctrl | KeyModifier::Alt},
      {WM_CHAR, '@', keyBits(0x10), true, KeyModifier::Ctrl | KeyModifier::Alt}},
     {K{EventKind::KeyDown, {0x10, '@'}}}},
    {"RightAltAloneTypesWhatTheLayoutGives",
     {{WM_SYSKEYDOWN, 'Q', keyBits(0x10) | (1 << 29)},
      {WM_SYSCHAR, 'q', keyBits(0x10) | (1 << 29)}},
     {K{EventKind::KeyDown, {0x10, 'q'}}}},
    {"LeftAltMakesACommandOfATypingKey",
     {{WM_SYSKEYDOWN, 'X', keyBits(0x2D) | (1 << 29), true, KeyModifier::Alt},
      {WM_SYSCHAR, 'x', keyBits(0x2D) | (1 << 29), true, KeyModifier::Alt}},
     {K{EventKind::KeyDown, {0x2D, 0}}}},
    {"CharacterInCodePage437",
     {{WM_KEYDOWN, 'E', keyBits(0x12)}, {WM_CHAR, 0xE9, keyBits(0x12)}},
     {K{EventKind::KeyDown, {0x12, 0x82}}}},
    {"CharacterOutsideCodePage437TypesNothing",
     {{WM_KEYDOWN, 'E', keyBits(0x12)}, {WM_CHAR, 0x20AC, keyBits(0x12)}},
     {K{EventKind::KeyDown, {0x12, 0}}}},
    {"KeyWithoutCharacterBeforeAnotherMessage",
     {{WM_KEYDOWN, VK_F1, keyBits(0x3B)}, {WM_LBUTTONDOWN}},
     {K{EventKind::KeyDown, {0x3B, 0}}, K{EventKind::ButtonDown, {MouseButton::Left}}}},
    {"F10AndAltPostNothing",
     {{WM_SYSKEYDOWN, VK_F10, keyBits(0x44)},
      {WM_SYSKEYUP, VK_F10, keyBits(0x44)},
      {WM_SYSKEYDOWN, VK_MENU, keyBits(0x38)},
      {WM_SYSKEYUP, VK_MENU, keyBits(0x38, true)}},
     {}},
    {"AltLetterIsTheLetterWithoutCharacter",
     {{WM_SYSKEYDOWN, 'X', keyBits(0x2D) | (1 << 29)}, {WM_SYSKEYUP, 'X', keyBits(0x2D)}},
     {K{EventKind::KeyDown, {0x2D, 0}}, K{EventKind::KeyUp, {0x2D, 0}}}},
    // What Wine sends on German and French layouts (its messages as a probe logged them).
    {"AzertyDigitKeysKeepTheirDigitsCodeWhereWineMadeOneUp",
     {{WM_KEYDOWN, '2', keyBits(0x60)},
      {WM_CHAR, 0xE9, keyBits(0x60)},
      {WM_KEYUP, '2', keyBits(0x60)},
      {WM_KEYDOWN, '0', keyBits(0x63)},
      {WM_KEYUP, '0', keyBits(0x63)}},
     {K{EventKind::KeyDown, {0x03, 0x82}}, K{EventKind::KeyUp, {0x03, 0}},
      K{EventKind::KeyDown, {0x0B, 0}}, K{EventKind::KeyUp, {0x0B, 0}}}},
    {"WinesAltGrKeyPostsNothingAndItsCharacterTypes",
     {{WM_KEYDOWN, kWineLevel3Shift, keyBits(0x68)},
      {WM_KEYDOWN, 'Q', keyBits(0x10)},
      {WM_CHAR, '@', keyBits(0x10)},
      {WM_KEYUP, 'Q', keyBits(0x10)},
      {WM_KEYUP, kWineLevel3Shift, keyBits(0x68)}},
     {K{EventKind::KeyDown, {0x10, '@'}}, K{EventKind::KeyUp, {0x10, 0}}}},
    {"ComposedCharacterWithoutAKeyIsPressedAndReleased",
     {{WM_KEYDOWN, kNoNameKey, 0}, {WM_CHAR, 0xEA, 0}},
     {K{EventKind::KeyDown, {0, 0x88}}, K{EventKind::KeyUp, {0, 0}}}},
    {"PauseHasNoScancode",
     {{WM_KEYDOWN, VK_PAUSE, keyBits(0x45)}, {WM_KEYDOWN, VK_NUMLOCK, keyBits(0x45, true)}},
     {K{EventKind::KeyDown, {0, 0}}, K{EventKind::KeyDown, {0x45, 0}}}},
};

INSTANTIATE_TEST_SUITE_P(Keys, MessageInputKeyTest, ::testing::ValuesIn(kKeyCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MessageInputTest, CloseIsARequestAndOutlivesAFlood) {
  EXPECT_EQ(feed({{WM_CLOSE, 0, 0, false}}),
            (std::vector<InputEvent>{K{EventKind::CloseRequest, {}}}));
  // The frame stayed busy while far more came than is kept: the close is still there.
  input.take(WM_CLOSE, 0, 0, false);
  // Twice the limit, with the close as the oldest entry, is what a queue that simply dropped its
  // oldest messages would lose first. The case fixes only that the close comes out in front and
  // that the total stays within kMaxPending, not which button messages survive.
  for (size_t i = 0; i < 2 * MessageInput::kMaxPending; ++i) {
    input.take(i % 2 == 0 ? WM_LBUTTONDOWN : WM_LBUTTONUP, 0, 0, true);
  }
  const std::vector<InputEvent> events = feed({});
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.front(), (K{EventKind::CloseRequest, {}}));
  EXPECT_LE(events.size(), MessageInput::kMaxPending);
}

TEST_F(MessageInputTest, OtherMessagesAreNotInput) {
  // The braces give the list one element type, UINT, and reject a constant that would not fit. A
  // false return is how take reports that a message was not input.
  for (const UINT message : {UINT{WM_PAINT}, UINT{WM_SIZE}, UINT{WM_TIMER}}) {
    EXPECT_FALSE(input.take(message, 0, 0, true)) << message;
  }
}

}  // namespace

}  // namespace eng::win32

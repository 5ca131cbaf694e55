// The translation rules on hand-made DOM records: no browser needed.
#include "dom_input.h"

#include <gtest/gtest.h>

#include <vector>

#include "input_event_matchers.h"

namespace {

// What a to d hold depends on kind: a move uses all four, a button record puts the button in a and
// the click count in b. The zero defaults let a record without details be written as its kind
// alone.
struct Record {
  int32_t kind;
  int32_t a = 0;
  int32_t b = 0;
  int32_t c = 0;
  int32_t d = 0;
};

// A move to drawing-area (x, y); the canvas's top left corner is at screen (100, 50).
Record move(int32_t x, int32_t y) {
  // Motion is the difference between two screen positions, so the fixed corner offset cancels out:
  // from move(10, 20) to move(13, 18) the screen goes from (110, 70) to (113, 68), a motion of (3,
  // -2).
  return {DomRecord::Move, x, y, 100 + x, 50 + y};
}

class DomInputTest : public ::testing::Test {
 protected:
  // Returns only what this batch queued, provided the queue was empty before it; what the
  // translator remembers of focus, pointer and counts carries over to the next call.
  std::vector<InputEvent> feed(std::initializer_list<Record> records) {
    for (const Record& r : records) {
      translator.translate(r.kind, r.a, r.b, r.c, r.d);
    }
    return take();
  }

  std::vector<InputEvent> take() {
    // The copy has to be made before the clear, which empties the translator's own queue.
    std::vector<InputEvent> out = translator.pending();
    translator.pending().clear();
    return out;
  }

  // Page focused, pointer over the canvas at (10, 20).
  void activeWithPointerAt10x20() { feed({{DomRecord::Focus}, {DomRecord::Enter}, move(10, 20)}); }

  // Googletest builds a new fixture for each test, so every test starts with a fresh translator.
  DomInputTranslator translator;
};

using K = InputEvent;

// The enter waits for the first move, which supplies its position. The repeated move to (13, 18)
// changes nothing and posts nothing.
TEST_F(DomInputTest, FirstMoveEntersWithoutMotionThenMovesCountScreenPixels) {
  EXPECT_EQ(
      feed({{DomRecord::Focus}, {DomRecord::Enter}, move(10, 20), move(13, 18), move(13, 18)}),
      (std::vector<InputEvent>{K{EventKind::FocusGained, {}},
                               K{EventKind::MouseEnter, {10, 20, 0, 0}},
                               K{EventKind::MouseMove, {13, 18, 3, -2}}}));
}

TEST_F(DomInputTest, NoMotionWhileInactiveAndFocusWithPointerInsideEnters) {
  // Unfocused moves post nothing, yet the last position is kept: the focus below enters at (30,
  // 40), and the move to (31, 42) counts (1, 2) from there.
  EXPECT_EQ(feed({{DomRecord::Enter}, move(10, 20), move(30, 40)}), std::vector<InputEvent>{});
  EXPECT_EQ(feed({{DomRecord::Focus}, move(31, 42)}),
            (std::vector<InputEvent>{K{EventKind::FocusGained, {}},
                                     K{EventKind::MouseEnter, {30, 40, 0, 0}},
                                     K{EventKind::MouseMove, {31, 42, 1, 2}}}));
  // The pointer leaves before the focus is lost, and the second blur posts nothing.
  EXPECT_EQ(feed({{DomRecord::Blur}, {DomRecord::Blur}}),
            (std::vector<InputEvent>{K{EventKind::MouseLeave, {}}, K{EventKind::FocusLost, {}}}));
}

TEST_F(DomInputTest, LeavingPostsLeaveAndDragOutsideStillMoves) {
  activeWithPointerAt10x20();
  EXPECT_EQ(feed({{DomRecord::Leave}, move(-5, 20)}),
            (std::vector<InputEvent>{K{EventKind::MouseLeave, {}}}));
  // The held button lets the outside move through. Its motion (-4, 2) counts from the silent move
  // to (-5, 20), and after the release moves outside are silent again.
  EXPECT_EQ(feed({{DomRecord::ButtonDown, MouseButton::Left, 1},
                  move(-9, 22),
                  {DomRecord::ButtonUp, MouseButton::Left},
                  move(-12, 22)}),
            (std::vector<InputEvent>{K{EventKind::ButtonDown, {MouseButton::Left}},
                                     K{EventKind::MouseMove, {-9, 22, -4, 2}},
                                     K{EventKind::ButtonUp, {MouseButton::Left}}}));
  // Coming back, the enter carries the motion since the last silent move, at (-12, 22): 2 + 12 =
  // 14 and 3 - 22 = -19.
  EXPECT_EQ(feed({{DomRecord::Enter}, move(2, 3)}),
            (std::vector<InputEvent>{K{EventKind::MouseEnter, {2, 3, 14, -19}}}));
}

TEST_F(DomInputTest, ButtonsEverySecondClickIsADoubleClickAndForeignReleasesAreDropped) {
  // An even click count makes a double click, an odd one a plain press. The right button's release
  // is dropped because no press of it came first.
  EXPECT_EQ(feed({{DomRecord::ButtonDown, MouseButton::Middle, 1},
                  {DomRecord::ButtonDown, MouseButton::Extra1, 2},
                  {DomRecord::ButtonDown, MouseButton::Extra2, 3},
                  {DomRecord::ButtonUp, MouseButton::Extra2},
                  {DomRecord::ButtonUp, MouseButton::Right},  // pressed outside the canvas
                  {DomRecord::ButtonDown, MouseButton::Left, 4},
                  {DomRecord::ButtonDown, 3, 1}}),  // not one button
            (std::vector<InputEvent>{K{EventKind::ButtonDown, {MouseButton::Middle}},
                                     K{EventKind::DoubleClick, {MouseButton::Extra1}},
                                     K{EventKind::ButtonDown, {MouseButton::Extra2}},
                                     K{EventKind::ButtonUp, {MouseButton::Extra2}},
                                     K{EventKind::DoubleClick, {MouseButton::Left}}}));
}

TEST_F(DomInputTest, KeysCarryScancodeAndTypedCharacterAndF10AndAltPostNothing) {
  translator.translateKey(DomRecord::KeyDown, "KeyA", "A");
  // The two bytes are é in UTF-8, expected as 0x82, its code page 437 value.
  translator.translateKey(DomRecord::KeyRepeat, "KeyE", "\xC3\xA9");
  translator.translateKey(DomRecord::KeyUp, "KeyA", "A");
  translator.translateKey(DomRecord::KeyDown, "Enter", "Enter");
  translator.translateKey(DomRecord::KeyDown, "ArrowLeft", "ArrowLeft");
  translator.translateKey(DomRecord::KeyDown, "KeyC", "");  // Ctrl+C: typed nothing
  translator.translateKey(DomRecord::KeyDown, "F10", "F10");
  translator.translateKey(DomRecord::KeyUp, "AltLeft", "Alt");
  translator.translateKey(DomRecord::KeyDown, "Escape", "Escape");
  // Nine calls leave seven events. A release carries no character, and named keys give 13 for
  // Enter, 27 for Escape and 0 for the arrow.
  EXPECT_EQ(take(), (std::vector<InputEvent>{
                        K{EventKind::KeyDown, {0x1E, 'A'}}, K{EventKind::KeyRepeat, {0x12, 0x82}},
                        K{EventKind::KeyUp, {0x1E, 0}}, K{EventKind::KeyDown, {0x1C, 13}},
                        K{EventKind::KeyDown, {0x4B, 0}}, K{EventKind::KeyDown, {0x2E, 0}},
                        K{EventKind::KeyDown, {0x01, 27}}}));
}

TEST_F(DomInputTest, WheelsCountFromZeroAndTheCloseButtonRequestsClose) {
  // Each wheel event carries the running total, not the step, and each axis has its own: up, up,
  // down gives 1, 2, 1, while left, right, right gives -1, 0, 1.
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

TEST_F(DomInputTest, UnpostedEventsBeyondAQueueDropTheOldest) {
  const int32_t total = static_cast<int32_t>(DomInputTranslator::kMaxPending) + 3;
  for (int32_t i = 1; i <= total; ++i) {
    // Nothing is taken inside the loop, so the queue overflows by three.
    translator.translate(DomRecord::WheelUp, 0, 0, 0, 0);
  }
  const std::vector<InputEvent> kept = take();
  // An assertion that ends the test here, since front() and back() need a non-empty vector.
  ASSERT_EQ(kept.size(), DomInputTranslator::kMaxPending);
  // The i-th event carries the total i, so losing 1, 2 and 3 leaves 4 in front.
  EXPECT_EQ(kept.front(), (K{EventKind::Wheel, {4}}));
  EXPECT_EQ(kept.back(), (K{EventKind::Wheel, {total}}));
}

}  // namespace

#include "tests/support/input_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tests/support/input_event_matchers.h"

namespace input_table {

namespace {

// At most this many events wait in the game's queue.
constexpr size_t kQueueCapacity = 127;
constexpr int32_t kA = 0x1E;  // the set 1 scancode of the burst's key

using E = InputEvent;

E only(int32_t kind, int32_t a = 0, int32_t b = 0) {
  return {kind, {a, b}};
}
E move(int32_t x, int32_t y, int32_t dx, int32_t dy) {
  return {EventKind::MouseMove, {x, y, dx, dy}};
}
E enter(int32_t x, int32_t y, int32_t dx, int32_t dy) {
  return {EventKind::MouseEnter, {x, y, dx, dy}};
}

}  // namespace

namespace {

// The burst's events: the queue full, one close among keys of A.
void checkBurst(const std::vector<InputEvent>& got) {
  EXPECT_EQ(got.size(), kQueueCapacity);
  EXPECT_EQ(std::count(got.begin(), got.end(), only(EventKind::CloseRequest)), 1)
      << ::testing::PrintToString(got);
  for (const InputEvent& e : got) {
    if (e.kind != EventKind::CloseRequest) {
      EXPECT_TRUE(e == only(EventKind::KeyDown, kA, 'a') || e == only(EventKind::KeyUp, kA))
          << ::testing::PrintToString(e);
    }
  }
}

}  // namespace

void runRows(Runner& runner) {
  // What the window said as it opened, with every failure: the first rows start from it.
  SCOPED_TRACE("opening: " + ::testing::PrintToString(runner.open(kOutsideX, kOutsideY)));
  for (const Row& row : rows()) {
    SCOPED_TRACE(row.name);
    int32_t number = 0;
    for (const Step& step : row.steps) {
      SCOPED_TRACE("step " + std::to_string(++number));
      runner.perform(step.action);
      if (step.action.kind == Action::CloseAmidBurst) {
        checkBurst(runner.events(kQueueCapacity));
      } else {
        EXPECT_EQ(runner.events(step.expected.size()), step.expected);
      }
    }
  }
}

void runOpening(Runner& runner, const Opening& opening) {
  SCOPED_TRACE(opening.name);
  std::vector<InputEvent> before = runner.open(opening.x, opening.y);
  ASSERT_EQ(gfxSetPointer(kWidth / 2, kHeight / 2, 0, -1), 0);
  const std::vector<InputEvent> centred = runner.events(0);
  before.insert(before.end(), centred.begin(), centred.end());
  bool entered = false;
  for (const InputEvent& e : before) {
    EXPECT_NE(e.kind, EventKind::MouseMove)
        << "a move nobody made: " << ::testing::PrintToString(e);
    if (e.kind == EventKind::MouseEnter) {
      EXPECT_EQ(e.data[2], 0) << ::testing::PrintToString(e);
      EXPECT_EQ(e.data[3], 0) << ::testing::PrintToString(e);
      entered = true;
    }
  }
  const int32_t x = (runner.placesPointer() ? kWidth / 2 : opening.x) + kNudgeX;
  const int32_t y = (runner.placesPointer() ? kHeight / 2 : opening.y) + kNudgeY;
  runner.perform({Action::MoveTo, x, y});
  EXPECT_EQ(runner.events(1),
            std::vector{entered ? move(x, y, kNudgeX, kNudgeY) : enter(x, y, 0, 0)})
      << "before: " << ::testing::PrintToString(before);
}

}  // namespace input_table

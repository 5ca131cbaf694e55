#include "tests/support/input_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <ios>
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

// The paced game: the count starts at 1 (the first picture) on every driver and moves once
// per frame shown; a game that draws at each move draws every frame shown, and the window
// shows its last drawing; with nothing marked the count stays.
void checkPaced(const Paced& paced, int32_t drawings) {
  EXPECT_EQ(paced.shownAtOpen, 1u) << "the count after the open";
  EXPECT_EQ(paced.drawn, drawings)
      << "the count stopped moving: the game drew " << paced.drawn << " of its frames";
  EXPECT_GE(paced.moves, static_cast<uint32_t>(drawings - 1)) << "drawn without a frame shown";
  EXPECT_EQ(paced.windowShows, paced.lastColour)
      << std::hex << "the window shows 0x" << paced.windowShows << ", drawn 0x" << paced.lastColour;
  EXPECT_EQ(paced.later, paced.settled) << "frames counted while nothing changed";
}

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
    if (std::any_of(row.steps.begin(), row.steps.end(),
                    [&](const Step& step) { return !runner.performs(step.action); })) {
      // Visible in the test's output; the rows after start alike.
      std::printf("[ SKIPPED  ] row \"%s\": an action it cannot perform\n", row.name);
      continue;
    }
    SCOPED_TRACE(row.name);
    int32_t number = 0;
    for (const Step& step : row.steps) {
      SCOPED_TRACE("step " + std::to_string(++number));
      runner.perform(step.action);
      if (step.action.kind == Action::CloseAmidBurst) {
        checkBurst(runner.events(kQueueCapacity));
      } else if (step.action.kind == Action::PacedDrawing) {
        checkPaced(runner.pace(step.action.drawings), step.action.drawings);
        EXPECT_EQ(runner.events(0), step.expected);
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

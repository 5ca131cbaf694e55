#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <ios>
#include <string>

#include "tests/support/input_event_matchers.h"
#include "tests/support/input_table.h"

namespace input_table {

namespace {

// At most this many events wait in the game's queue.
constexpr size_t kQueueCapacity = 127;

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

// The burst's events: the queue full, one close among the key's.
void checkBurst(const Action& burst, const std::vector<InputEvent>& got) {
  EXPECT_EQ(got.size(), kQueueCapacity);
  EXPECT_EQ(std::count(got.begin(), got.end(), only(EventKind::CloseRequest)), 1)
      << ::testing::PrintToString(got);
  const int32_t code = burst.key.scancode;
  for (const InputEvent& e : got) {
    if (e.kind != EventKind::CloseRequest) {
      EXPECT_TRUE(e == only(EventKind::KeyDown, code, burst.typed[0]) ||
                  e == only(EventKind::KeyUp, code))
          << ::testing::PrintToString(e);
    }
  }
}

// Why a runner skips a row, or nothing.
std::string skipReason(Runner& runner, const Row& row, std::string& layout) {
  if (layout != row.layout) {
    if (!runner.setLayout(row.layout)) {
      return std::string("no ") + row.layout + " layout here";
    }
    layout = row.layout;
  }
  for (const Step& step : row.steps) {
    if (!runner.performs(step.action)) {
      return "an action it cannot perform";
    }
  }
  return {};
}

}  // namespace

void runRows(Runner& runner) {
  std::string layout = "us";
  // What the window said as it opened, with every failure: the first rows start from it.
  SCOPED_TRACE("opening: " + ::testing::PrintToString(runner.open(kOutsideX, kOutsideY)));
  for (const Row& row : rows()) {
    SCOPED_TRACE(row.name);
    const std::string skipped = skipReason(runner, row, layout);
    if (!skipped.empty()) {
      // Visible in the test's output, and the row's keys only: the rows after start alike.
      std::printf("[ SKIPPED  ] row \"%s\": %s\n", row.name, skipped.c_str());
      continue;
    }
    int32_t number = 0;
    for (const Step& step : row.steps) {
      SCOPED_TRACE("step " + std::to_string(++number));
      runner.perform(step.action);
      if (step.action.kind == Action::CloseAmidBurst) {
        checkBurst(step.action, runner.events(kQueueCapacity));
      } else if (step.action.kind == Action::PacedDrawing) {
        checkPaced(runner.pace(step.action.drawings), step.action.drawings);
        EXPECT_EQ(runner.events(0), step.expected);
      } else {
        EXPECT_EQ(runner.events(step.expected.size()), step.expected);
      }
    }
  }
  if (layout != "us") {
    runner.setLayout("us");
  }
}

void runOpening(Runner& runner, const Opening& opening) {
  SCOPED_TRACE(opening.name);
  if (!runner.activates(opening.activation)) {
    std::printf("[ SKIPPED  ] opening \"%s\": no such manager here\n", opening.name);
    return;
  }
  constexpr int32_t kCentreX = kWidth / 2;
  constexpr int32_t kCentreY = kHeight / 2;
  std::vector<InputEvent> before = runner.open(opening.x, opening.y, opening.activation);
  ASSERT_EQ(gfxSetPointer(kCentreX, kCentreY, 0, -1), 0);
  const bool places = runner.placesPointer();
  int32_t x = places ? kCentreX : opening.x;
  int32_t y = places ? kCentreY : opening.y;
  if (opening.activation == Activation::WhenAsked) {
    // Nothing while the window is inactive, whatever the pointer does.
    runner.perform({Action::MoveTo, kInactiveMoveX, kInactiveMoveY});
    const std::vector<InputEvent> inactive = runner.events(0);
    before.insert(before.end(), inactive.begin(), inactive.end());
    EXPECT_EQ(before, std::vector<InputEvent>{}) << "before the activation";
    before.clear();
    x = kInactiveMoveX;
    y = kInactiveMoveY;
  }
  runner.activate();
  const std::vector<InputEvent> opened = runner.events(places ? 2 : 0);
  before.insert(before.end(), opened.begin(), opened.end());
  bool entered = false;
  if (places) {
    EXPECT_EQ(before, (std::vector{only(EventKind::FocusGained), enter(x, y, 0, 0)}));
    entered = true;
  } else {
    for (const InputEvent& e : before) {
      EXPECT_NE(e.kind, EventKind::MouseMove)
          << "a move nobody made: " << ::testing::PrintToString(e);
      if (e.kind == EventKind::MouseEnter) {
        EXPECT_EQ(e.data[2], 0) << ::testing::PrintToString(e);
        EXPECT_EQ(e.data[3], 0) << ::testing::PrintToString(e);
        entered = true;
      }
    }
  }
  x += kNudgeX;
  y += kNudgeY;
  runner.perform({Action::MoveTo, x, y});
  // Outside the drawing area (a pointer the page could not move in) the nudge is nothing.
  const bool inside = x >= 0 && y >= 0 && x < kWidth && y < kHeight;
  const std::vector<InputEvent> want = !inside   ? std::vector<InputEvent>{}
                                       : entered ? std::vector{move(x, y, kNudgeX, kNudgeY)}
                                                 : std::vector{enter(x, y, 0, 0)};
  EXPECT_EQ(runner.events(want.size()), want) << "before: " << ::testing::PrintToString(before);
}

}  // namespace input_table

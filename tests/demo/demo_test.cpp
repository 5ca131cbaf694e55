// The demo game on the scripted driver: what the window's text shows for a sequence of
// events. A game's own test binary: every case runs in this one process, each from a reset
// engine (engine/testing.h).
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include <engine/testing.h>
#include "demo/demo.h"

namespace {

constexpr int32_t kTextRows = 480 / 8;
// Columns of a print zone: numbers start at columns 1, 15, 29 and 43.
constexpr size_t kZoneWidth = 14;
// A case's loop never needs this many passes; one that does fails there, naming the limit.
constexpr int32_t kMaxPasses = 1000;
// Events that can wait at once: the window's queue has 128 slots and keeps one free.
constexpr int32_t kQueueCapacity = 127;

// A row with each text starting at its print zone: columns 1, 15, 29 and 43.
std::string zones(std::vector<std::string> texts) {
  std::string row;
  for (size_t i = 0; i < texts.size(); ++i) {
    row.resize(i * kZoneWidth, ' ');
    row += texts[i];
  }
  return row;
}

InputEvent move(int32_t x, int32_t y, int32_t dx, int32_t dy) {
  return {EventKind::MouseMove, {x, y, dx, dy}};
}

struct Case {
  const char* name;
  std::vector<InputEvent> events;  // fed one per pass, with an empty pass after each
  std::vector<std::string> rows;   // the text from the top row down; the rest stays blank
};

void PrintTo(const Case& c, std::ostream* out) {
  *out << c.name;
}

const Case kCases[] = {
    {"nothing_happens", {}, {"main screen shown"}},
    {"moves_right_and_down",
     {move(321, 240, 1, 0), move(330, 251, 9, 11)},
     {"main screen shown", zones({" 321", " 240", " 1", " 0"}),
      zones({" 330", " 251", " 9", " 11"})}},
    {"moves_left_and_up_print_the_minus_sign_first",
     {move(300, 240, -30, 0), move(300, 190, 0, -50), move(-4, -12, -304, -202)},
     {"main screen shown", zones({" 300", " 240", "-30", " 0"}),
      zones({" 300", " 190", " 0", "-50"}), zones({"-4", "-12", "-304", "-202"})}},
    {"widest_numbers_keep_their_zones",
     {move(std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(),
           std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max())},
     {"main screen shown", zones({"-2147483648", " 2147483647", "-2147483648", " 2147483647"})}},
    {"keys_buttons_wheels_crossings_and_focus_print_nothing",
     {{EventKind::KeyDown, {0x1E, 'a'}},
      {EventKind::KeyRepeat, {0x1E, 'a'}},
      {EventKind::KeyUp, {0x1E, 0}},
      {EventKind::ButtonDown, {MouseButton::Left}},
      {EventKind::ButtonUp, {MouseButton::Left}},
      {EventKind::DoubleClick, {MouseButton::Right}},
      {EventKind::Wheel, {1}},
      {EventKind::HorizontalWheel, {-1}},
      // Carries a move's data, but is not a move.
      {EventKind::MouseEnter, {321, 240, 1, 0}},
      {EventKind::MouseLeave, {}},
      {EventKind::FocusLost, {}},
      {EventKind::FocusGained, {}}},
     {"main screen shown"}},
    {"each_move_once_among_other_events",
     {{EventKind::MouseEnter, {320, 240, 0, 0}},
      move(322, 241, 2, 1),
      {EventKind::KeyDown, {0x1C, 13}},
      {EventKind::ButtonDown, {MouseButton::Left}},
      move(310, 241, -12, 0),
      {EventKind::ButtonUp, {MouseButton::Left}},
      {EventKind::MouseLeave, {}},
      {EventKind::MouseEnter, {5, 5, -305, -236}},
      move(5, 6, 0, 1)},
     {"main screen shown", zones({" 322", " 241", " 2", " 1"}),
      zones({" 310", " 241", "-12", " 0"}), zones({" 5", " 6", " 0", " 1"})}},
};

// The engine as at process start, with the demo registered as its static initialiser does.
void resetToTheDemo() {
  game_test::reset();
  demoRegister();
}

// Starts the demo as its main does.
int32_t runDemo() {
  return game_test::run(640, 480, 0, WindowFlags::NoSwitch, {.passes = kMaxPasses});
}

class DemoTest : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override { resetToTheDemo(); }
};

class DemoCloseTest : public ::testing::Test {
 protected:
  void SetUp() override { resetToTheDemo(); }
};

TEST_P(DemoTest, ShowsTheMainScreenThenOneLinePerMove) {
  const Case& c = GetParam();
  std::vector<InputEvent> script = c.events;
  script.push_back({EventKind::CloseRequest, {}});
  // Even polls post the next event, so every event is followed by a pass without one, in
  // which the record still holds it.
  scripted::setPollHook([&script](int32_t poll) {
    const size_t next = static_cast<size_t>(poll / 2);
    if (poll % 2 == 0 && next < script.size()) {
      scripted::postEvent(script[next]);
    }
  });

  EXPECT_EQ(runDemo(), -1);

  std::vector<std::string> expected = c.rows;
  expected.resize(kTextRows);
  EXPECT_EQ(scripted::textRows(), expected);
  EXPECT_EQ(mainScreen, 0);
  EXPECT_EQ(currentScreen, mainScreen);
  EXPECT_EQ(screenCount, 1);
}

INSTANTIATE_TEST_SUITE_P(Events, DemoTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DemoCloseTest, CloseRequestEndsTheLoopAfterItsPass) {
  scripted::postEvent({EventKind::CloseRequest, {}});
  scripted::postEvent(move(321, 240, 1, 0));
  EXPECT_EQ(runDemo(), -1);
  EXPECT_EQ(scripted::pendingEvents(), 1) << "the loop went on after the close request";
  std::vector<std::string> expected{"main screen shown"};
  expected.resize(kTextRows);
  EXPECT_EQ(scripted::textRows(), expected);
}

// Two button events per pass, twice the rate the loop takes them, keep the queue full; a
// close that comes in the middle of a click still ends the loop, after at most the events
// that were waiting before it.
TEST_F(DemoCloseTest, CloseInAFloodOfClicksEndsTheLoop) {
  constexpr int32_t kClosePoll = 300;
  const InputEvent down{EventKind::ButtonDown, {MouseButton::Left}};
  const InputEvent up{EventKind::ButtonUp, {MouseButton::Left}};
  const InputEvent close{EventKind::CloseRequest, {}};
  int32_t lastPoll = 0;
  scripted::setPollHook([&](int32_t poll) {
    lastPoll = poll;
    scripted::postEvent(down);
    if (poll == kClosePoll) scripted::postEvent(close);
    scripted::postEvent(up);
  });
  // A lost close runs into the pass limit, which fails the case.
  EXPECT_EQ(runDemo(), -1);
  EXPECT_LE(lastPoll, kClosePoll + kQueueCapacity) << "the close in the flood was lost";
}

TEST_F(DemoCloseTest, NoWindowRunsNothing) {
  scripted::failNextOpen();
  EXPECT_EQ(runDemo(), 0);
  EXPECT_EQ(screenCount, 0) << "demoInit ran without a window";
  EXPECT_EQ(currentScreen, kNoScreen);
}

}  // namespace

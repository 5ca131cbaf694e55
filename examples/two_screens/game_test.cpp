// The game's screens on the scripted driver: the window's text, the score and the screen
// that is current after a sequence of key presses and close requests. Every case runs in
// this one process, each from a reset engine.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include <engine/testing.h>

#include "game.h"

namespace {

constexpr int32_t kTextRows = 480 / 8;
// Columns of a print zone: the score's number starts at column 15.
constexpr size_t kZoneWidth = 14;
// A game that does not quit is stopped here, and the case fails, instead of hanging.
constexpr int32_t kMaxPasses = 1000;

const std::string kTitle = "two screens: Enter plays, Esc quits";
const std::string kPlay = "play: Space scores, Esc returns";
const std::string kCloseAgain = "close again to quit";

std::string scoreRow(int32_t score) {
  std::string row = "score";
  row.resize(kZoneWidth, ' ');
  return row + " " + std::to_string(score);
}

InputEvent press(int32_t key) {
  return {EventKind::KeyDown, {key, 0}};
}
const InputEvent kClose{EventKind::CloseRequest, {}};

enum Screen { Title, Play };

struct Case {
  const char* name;
  std::vector<InputEvent> events;  // one per pass, with an empty pass after each
  std::vector<std::string> rows;   // the text from the top row down; the rest stays blank
  int32_t score;                   // at the end
  Screen screen;                   // current at the end
};

void PrintTo(const Case& c, std::ostream* out) {
  *out << c.name;
}

const Case kCases[] = {
    {"esc_on_the_title_quits_at_once", {press(Key::Escape)}, {kTitle}, 0, Title},
    {"enter_plays_space_scores_esc_returns",
     {press(Key::Enter), press(Key::Space), press(Key::Space), press(Key::Space),
      press(Key::Escape), press(Key::Escape)},
     {kTitle, kPlay, scoreRow(1), scoreRow(2), scoreRow(3), kTitle},
     3,
     Title},
    {"the_first_close_is_refused_the_second_quits",
     {kClose, kClose},
     {kTitle, kCloseAgain},
     0,
     Title},
    {"a_close_while_playing_is_refused_once_too",
     {press(Key::Enter), kClose, press(Key::Space), kClose},
     {kTitle, kPlay, kCloseAgain, scoreRow(1)},
     1,
     Play},
    {"esc_on_the_title_quits_after_a_refused_close",
     {kClose, press(Key::Escape)},
     {kTitle, kCloseAgain},
     0,
     Title},
    {"each_play_starts_from_zero",
     {press(Key::Enter), press(Key::Space), press(Key::Escape), press(Key::Enter),
      press(Key::Space), press(Key::Escape), press(Key::Escape)},
     {kTitle, kPlay, scoreRow(1), kTitle, kPlay, scoreRow(1), kTitle},
     1,
     Title},
    {"only_a_key_press_counts",
     {{EventKind::KeyUp, {Key::Enter, 0}},
      {EventKind::KeyRepeat, {Key::Enter, 13}},
      press(Key::A),
      press(Key::Enter),
      {EventKind::KeyUp, {Key::Space, 0}},
      {EventKind::KeyRepeat, {Key::Escape, 27}},
      press(Key::Escape),
      press(Key::Escape)},
     {kTitle, kPlay, kTitle},
     0,
     Title},
};

class TwoScreensTest : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    game_test::reset();
    two_screens::state = {};
    two_screens::registerGame();
  }
};

TEST_P(TwoScreensTest, TextScoreAndScreenAfterTheEvents) {
  const Case& c = GetParam();
  // Even polls post the next event, so every event is followed by a pass without one.
  scripted::setPollHook([&](int32_t poll) {
    const size_t next = static_cast<size_t>(poll / 2);
    if (poll % 2 == 0 && next < c.events.size()) {
      scripted::postEvent(c.events[next]);
    }
  });

  ASSERT_EQ(game_test::run(640, 480, 0, WindowFlags::NoSwitch, {.passes = kMaxPasses}), -1);

  std::vector<std::string> expected = c.rows;
  expected.resize(kTextRows);
  EXPECT_EQ(scripted::textRows(), expected);
  EXPECT_EQ(two_screens::state.score, c.score);
  EXPECT_EQ(currentScreen, c.screen == Title ? two_screens::state.title : two_screens::state.play);
}

INSTANTIATE_TEST_SUITE_P(Events, TwoScreensTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

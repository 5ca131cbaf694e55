// A game whose X server dies under it, at any moment from its start on: the server is killed
// by its process id after a random delay, over and over, so that the kills land before the
// connection, while the window opens and while the game runs.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <random>
#include <string>
#include <thread>

#include "tools/child_process/child_process.h"
#include "tools/x11_harness/virtual_display.h"

namespace {

// Kills per test run: the empty standard error this guards against showed in half of the
// kills that landed 30 to 90 ms after the start, so a run cannot miss it.
constexpr int kKills = 16;
// Delays from the start to the kill, spread over a start: the connection, the open, and
// the first passes of the loop.
constexpr int kLongestDelayMs = 150;
// Generous for a loaded machine and for sanitizer builds.
constexpr std::chrono::milliseconds kEndWait{15000};

TEST(LostDisplayTest, SaysSoInOneLineAndEndsWithStatusOneThroughTheExitSequence) {
  const unsigned seed = std::random_device{}();
  RecordProperty("seed", std::to_string(seed));
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> delayMs(0, kLongestDelayMs);
  for (int kill = 0; kill < kKills; ++kill) {
    x11::VirtualDisplay display;
    ASSERT_TRUE(display.ready()) << display.error();
    ChildProcess game(ENDING_GAME);
    ASSERT_TRUE(game.started()) << game.error();
    const int delay = delayMs(random);
    std::this_thread::sleep_for(std::chrono::milliseconds(delay));
    ASSERT_EQ(::kill(display.pid(), SIGKILL), 0);
    const auto end = game.waitForExit(kEndWait);
    ASSERT_TRUE(end) << "still running " << delay << " ms after the start (seed " << seed << ")";
    const std::string error = game.standardError();
    const std::string context = "killed " + std::to_string(delay) + " ms after the start (seed " +
                                std::to_string(seed) + "); standard error: " + error;
    EXPECT_EQ(*end, (ChildExit{true, 1, 0})) << end->describe() << "; " << context;
    EXPECT_EQ(error.rfind("ending_game: ", 0), 0u) << context;
    EXPECT_EQ(error.find('\n'), error.size() - 1) << "not one line: " << context;
    const std::string output = game.standardOutput();
    EXPECT_TRUE(output.ends_with("torn down\n")) << "no teardown: " << output << "; " << context;
  }
}

}  // namespace

// Ctrl+C, kill and a closed terminal as a game meets them: the signals sent by process id to
// a real game on its own X server, the desktop's mode read back through RandR; and one race
// in this process, on the scripted driver.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include <engine/gfx.h>
#include <engine/rt.h>

#include "tests/support/ending_game_run.h"

namespace {

using namespace std::chrono_literals;

// After a signal's close request was answered, before the next signal: the game has polled
// again by then (a pass takes about a millisecond), so the next one is a first one again.
constexpr auto kAnswered = 200ms;
// A game still running this long after its last signal was not ended by it.
constexpr auto kStillRunning = 500ms;

struct Send {
  int signal;
  const char* output;  // the game's whole output once it has answered; null: no wait
};

struct SignalCase {
  const char* name;
  std::vector<std::string> options;
  bool windowManager;
  std::vector<Send> sends;
  std::optional<ChildExit> end;  // none: it runs on
  const char* output;
  const char* error;
};

void PrintTo(const SignalCase& c, std::ostream* out) {
  *out << c.name;
}

bool fullscreen(const SignalCase& c) {
  for (const std::string& option : c.options) {
    if (option == "fullscreen") return true;
  }
  return false;
}

class TerminationSignalsTest : public testing::TestWithParam<SignalCase> {};

TEST_P(TerminationSignalsTest, ReachTheGameAsACloseRequestOrEndItThroughTheExitSequence) {
  const SignalCase& c = GetParam();
  EndingGameRun run(c.options, c.windowManager);
  ASSERT_TRUE(run.ready()) << run.error();
  if (fullscreen(c)) {
    ASSERT_TRUE(x11::waitUntil([&] { return run.screenSize() == kEndingGameFullScreen; }))
        << "full screen did not switch the mode, so its restore proves nothing";
  }
  for (const Send& send : c.sends) {
    ASSERT_EQ(kill(run.game().pid(), send.signal), 0);
    if (send.output != nullptr) {
      ASSERT_TRUE(run.waitForOutput(send.output))
          << "after signal " << send.signal << ": " << run.game().standardOutput();
      std::this_thread::sleep_for(kAnswered);
    }
  }
  const auto end = run.game().waitForExit(c.end ? kEndingGameWait : kStillRunning);
  if (c.end) {
    ASSERT_TRUE(end) << "still running";
    EXPECT_EQ(*end, *c.end) << end->describe();
  } else {
    EXPECT_FALSE(end) << end->describe();
  }
  EXPECT_EQ(run.game().standardOutput(), c.output);
  EXPECT_EQ(run.game().standardError(), c.error);
  if (fullscreen(c) && c.end) {
    EXPECT_EQ(run.screenSize(), (x11::Point{kEndingGameDesktop.width, kEndingGameDesktop.height}))
        << "the desktop did not get its mode back";
  }
}

const ChildExit kQuit{true, 1, 0};
constexpr const char* kQuitOutput = "looping\nasked\nquit\ntorn down\n";

const SignalCase kSignalCases[] = {
    {"SigintQuits", {}, false, {{SIGINT, nullptr}}, kQuit, kQuitOutput, ""},
    {"SigtermQuits", {}, false, {{SIGTERM, nullptr}}, kQuit, kQuitOutput, ""},
    {"SighupQuitsFullScreen", {"fullscreen"}, false, {{SIGHUP, nullptr}}, kQuit, kQuitOutput, ""},
    {"RefusedSigintsLeaveItRunning",
     {"veto"},
     false,
     {{SIGINT, "looping\nasked\n"}, {SIGINT, "looping\nasked\nasked\n"}},
     std::nullopt,
     "looping\nasked\nasked\n",
     ""},
    {"RefusedSigtermEndsIt",
     {"veto", "fullscreen"},
     false,
     {{SIGTERM, nullptr}},
     ChildExit{false, 0, SIGTERM},
     "looping\nasked\ntorn down\n",
     "ending_game: ended by SIGTERM: the game refused to quit\n"},
    {"RefusedSigtermEndsItUnderAWindowManager",
     {"veto", "fullscreen"},
     true,
     {{SIGTERM, nullptr}},
     ChildExit{false, 0, SIGTERM},
     "looping\nasked\ntorn down\n",
     "ending_game: ended by SIGTERM: the game refused to quit\n"},
    {"SecondSigintWhileTheGameHangsOnTheFirst",
     {"hang", "fullscreen"},
     false,
     {{SIGINT, "looping\nasked\n"}, {SIGINT, nullptr}},
     ChildExit{false, 0, SIGINT},
     "looping\nasked\n",
     "ending_game: the engine's thread did not stop for the end of the process; ended without "
     "the engine's teardown\n"
     "ending_game: ended by SIGINT: it came again before the game had answered the first\n"},
    {"TheGamesOwnSigintHandlerStays",
     {"own-sigint"},
     false,
     {{SIGINT, "looping\nown handler\n"}, {SIGTERM, nullptr}},
     kQuit,
     "looping\nown handler\nasked\nquit\ntorn down\n",
     ""},
    {"AnIgnoredSighupStaysIgnored",
     {"ignore-sighup"},
     false,
     {{SIGHUP, nullptr}, {SIGTERM, nullptr}},
     kQuit,
     kQuitOutput,
     ""},
};

INSTANTIATE_TEST_SUITE_P(Cases, TerminationSignalsTest, testing::ValuesIn(kSignalCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Opens the scripted window under the name fast_poller, then sends itself SIGTERM and polls
// for ever without the frame buffer held.
[[noreturn]] void refuseByPollingFast() {
  static char name[] = "fast_poller";
  static char* argv[] = {name, nullptr};
  rtStart(1, argv);
  if (gfxOpenWindow(64, 48, 32, 1, WindowFlags::NoSwitch, 0) != GfxResult::Ok) {
    std::exit(2);
  }
  raise(SIGTERM);
  const auto deadline = std::chrono::steady_clock::now() + kEndingGameWait;
  while (std::chrono::steady_clock::now() < deadline) {
    InputEvent event;
    static_cast<void>(gfxPollEvent(&event));
  }
  std::exit(3);
}

// In this process, on the scripted driver: a game that polls without the frame buffer held,
// as fast as it can, takes a SIGTERM's close request the moment it is queued, and refuses
// it by polling on. That refusal must still be seen.
TEST(TerminationSignalsInProcessTest, ARefusalSeenHoweverFastTheGamePolls) {
  EXPECT_EXIT(refuseByPollingFast(), testing::KilledBySignal(SIGTERM),
              testing::StrEq("fast_poller: ended by SIGTERM: the game refused to quit\n"));
}

}  // namespace

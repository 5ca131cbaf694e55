// The window title through the front end: the program's name, then what the game sets,
// before or after the window opens.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <engine/gfx.h>
#include <engine/rt.h>
#include <engine/scripted.h>
#include <engine/window_title.h>

namespace {

TEST(WindowTitle, StartsAsTheProgramAndShowsWhatTheGameSets) {
  scripted::reset();
  EXPECT_EQ(scripted::windowTitle(), "");
  ASSERT_EQ(gfxOpenWindow(64, 48, 32, 1, 0, 0), GfxResult::Ok);
  EXPECT_EQ(scripted::windowTitle(), rtProgramName());
  windowSetTitle("Breakout \xE2\x80\x94 level 3");
  EXPECT_EQ(scripted::windowTitle(), "Breakout \xE2\x80\x94 level 3");

  // Set before the open, it is the title the window opens with; a reset forgets it.
  scripted::reset();
  windowSetTitle("early");
  ASSERT_EQ(gfxOpenWindow(64, 48, 32, 1, 0, 0), GfxResult::Ok);
  EXPECT_EQ(scripted::windowTitle(), "early");
  scripted::reset();
  ASSERT_EQ(gfxOpenWindow(64, 48, 32, 1, 0, 0), GfxResult::Ok);
  EXPECT_EQ(scripted::windowTitle(), rtProgramName());
  scripted::reset();
}

// Whatever bytes a game passes, every driver shows the same title.
TEST(WindowTitle, ExtremeTitlesShowAlikeOnEveryDriver) {
  const std::string longTitle(1 << 20, 'x');
  const struct {
    const char* name;
    std::string_view title;
    std::string shown;
  } cases[] = {
      {"empty", "", ""},
      {"null and empty", std::string_view(), ""},
      {"not UTF-8", "\xFF level \xC3", "\xEF\xBF\xBD level \xEF\xBF\xBD"},
      {"ends at a NUL byte", std::string_view("level\0 3", 8), "level"},
      {"a NUL byte first", std::string_view("\0x", 2), ""},
      {"a megabyte", longTitle, longTitle},
  };
  scripted::reset();
  ASSERT_EQ(gfxOpenWindow(64, 48, 32, 1, 0, 0), GfxResult::Ok);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    windowSetTitle(c.title);
    EXPECT_EQ(scripted::windowTitle(), c.shown);
  }
  // Before the open, an empty title leaves the window the program's name.
  scripted::reset();
  windowSetTitle(std::string_view("\0late", 5));
  ASSERT_EQ(gfxOpenWindow(64, 48, 32, 1, 0, 0), GfxResult::Ok);
  EXPECT_EQ(scripted::windowTitle(), rtProgramName());
  scripted::reset();
}

// Titles long enough to live on the heap, so that two threads writing one at once would
// show under ASan and TSan.
std::string titleOf(int thread, int round) {
  return "a title of some length, from thread " + std::to_string(thread) + ", round " +
         std::to_string(round);
}

// Any thread may set the title, several at once: each call is whole, and the last one made
// is what the window shows.
TEST(WindowTitle, SetFromSeveralThreadsAtOnceShowsTheLastOne) {
  constexpr int kThreads = 4;
  constexpr int kRounds = 500;
  scripted::reset();
  ASSERT_EQ(gfxOpenWindow(64, 48, 32, 1, 0, 0), GfxResult::Ok);
  std::vector<std::thread> setters;
  for (int t = 0; t < kThreads; ++t) {
    setters.emplace_back([t] {
      for (int round = 0; round < kRounds; ++round) windowSetTitle(titleOf(t, round));
    });
  }
  for (int round = 0; round < kRounds; ++round) windowSetTitle(titleOf(kThreads, round));
  for (std::thread& setter : setters) setter.join();
  const std::string shown = scripted::windowTitle();
  bool lastOfAThread = false;
  for (int t = 0; t <= kThreads; ++t) lastOfAThread |= shown == titleOf(t, kRounds - 1);
  EXPECT_TRUE(lastOfAThread) << shown;
  std::thread([] { windowSetTitle("from another thread"); }).join();
  EXPECT_EQ(scripted::windowTitle(), "from another thread");
  scripted::reset();
}

// A thread setting titles while the engine's thread opens and closes windows (a reset closes
// the window and forgets the title): no title reaches a driver that is opening or closing.
TEST(WindowTitle, SetOnAnotherThreadWhileWindowsOpenAndClose) {
  scripted::reset();
  std::atomic<bool> done{false};
  std::thread setter([&] {
    for (int round = 0; !done.load(); ++round) windowSetTitle(titleOf(0, round));
  });
  for (int open = 0; open < 200; ++open) {
    ASSERT_EQ(gfxOpenWindow(64, 48, 32, 1, 0, 0), GfxResult::Ok);
    const std::string shown = scripted::windowTitle();
    EXPECT_TRUE(shown == rtProgramName() ||
                shown.rfind("a title of some length, from thread 0, round ", 0) == 0)
        << shown;
    scripted::reset();
  }
  done = true;
  setter.join();
  // Set on another thread before the open, it is the title the window opens with.
  std::thread([] { windowSetTitle("before the open"); }).join();
  ASSERT_EQ(gfxOpenWindow(64, 48, 32, 1, 0, 0), GfxResult::Ok);
  EXPECT_EQ(scripted::windowTitle(), "before the open");
  scripted::reset();
}

}  // namespace

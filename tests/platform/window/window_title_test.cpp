// The window title through the front end: the program's name, then what the game sets,
// before or after the window opens.
#include <gtest/gtest.h>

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

}  // namespace

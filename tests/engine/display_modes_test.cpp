/*
 * Checks that display modes come back as a sorted list without repeats, that appending keeps the
 * sizes already held, and that freeing leaves a list empty. Modes are fed to the scripted driver,
 * and the lists are compared as texts. The last case runs in a death-test child, where an exit
 * step prints what survived a failed append.
 */
#include <cstdio>
#include <cstdlib>

#include "tests/engine/engine_test_support.h"
#include "tests/engine/size_list_texts.h"

namespace eng {

namespace {

// Freeing the first list and then reading the second again shows that the two share no storage.
TEST_F(EngineTest, ListedTwiceGivesEqualSeparateLists) {
  scripted::setDisplayModes({{1024, 768}, {640, 480}, {800, 600}, {640, 480}});
  ScreenSizeList first = listDisplayModes();
  ScreenSizeList second = listDisplayModes();
  const std::vector<std::string> expected = {"640x480", "800x600", "1024x768"};
  EXPECT_EQ(sizeListTexts(first), expected);
  EXPECT_EQ(sizeListTexts(second), expected);
  EXPECT_NE(first.sizes, second.sizes);
  freeScreenSizeList(&first);
  EXPECT_EQ(first.count, 0);
  EXPECT_EQ(first.sizes, nullptr);
  EXPECT_EQ(sizeListTexts(second), expected);
  freeScreenSizeList(&second);
}

// No modes are set after the fixture's reset. The null array leaves nothing to free.
TEST_F(EngineTest, NoModesGiveTheEmptyList) {
  const ScreenSizeList list = listDisplayModes();
  EXPECT_EQ(list.count, 0);
  EXPECT_EQ(list.sizes, nullptr);
}

// The height is the low 16 bits taken unsigned.
TEST_F(EngineTest, LargestModeKeepsBothHalves) {
  scripted::setDisplayModes({{32767, 65535}});
  ScreenSizeList list = listDisplayModes();
  EXPECT_EQ(sizeListTexts(list), (std::vector<std::string>{"32767x65535"}));
  freeScreenSizeList(&list);
}

// The negative heights come back as given, so append stores sizes without checking them.
TEST_F(EngineTest, AppendKeepsEarlierSizes) {
  ScreenSizeList list{0, nullptr};
  for (int32_t i = 1; i <= 5; ++i) appendScreenSize(&list, i, -i);
  EXPECT_EQ(sizeListTexts(list),
            (std::vector<std::string>{"1x-1", "2x-2", "3x-3", "4x-4", "5x-5"}));
  freeScreenSizeList(&list);
  freeScreenSizeList(&list);  // an empty list frees nothing
}

// Alive at exit, so the exit step can show what the failed append left.
ScreenSizeList listAtExit{0, nullptr};
void printListAtExit() {
  std::fprintf(stderr, "%d", listAtExit.count);
  for (int32_t i = 0; i < listAtExit.count; ++i)
    std::fprintf(stderr, " %s", sizeToText(listAtExit.sizes[i]).c_str());
  std::fputs("\n", stderr);
}

// The exit step is registered before allocations start to fail, and its line comes out ahead of
// the report.
TEST_F(EngineTest, OutOfMemoryInAppendReportsAndKeepsTheList) {
  EXPECT_EXIT(
      {
        appendScreenSize(&listAtExit, 640, 480);
        appendScreenSize(&listAtExit, 800, 600);
        std::atexit(printListAtExit);
        rtFailAllocationsAfter(0);
        appendScreenSize(&listAtExit, 1024, 768);
      },
      ::testing::ExitedWithCode(4),
      ::testing::Eq("2 640x480 800x600\n" + outOfMemoryReport(kAppendScreenSizeOutOfMemoryLine)));
}

}  // namespace

}  // namespace eng

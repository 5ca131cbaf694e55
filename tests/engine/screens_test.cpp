#include <cstdio>
#include <cstdlib>

#include "tests/engine/engine_test_support.h"

namespace eng {

namespace {

void handlerA() {
  callLog.push_back("A");
}
void handlerB() {
  callLog.push_back("B");
}

TEST_F(EngineTest, ScreensAreNumberedFromZeroAndKeepTheirHandlersAndAddresses) {
  EXPECT_EQ(addScreen(), 0);
  screens[0].onShow.add(handlerA);
  screens[0].onShow.add(handlerB);
  Screen* first = &screens[0];
  EXPECT_EQ(addScreen(), 1);
  // Enough screens to grow the table several times.
  for (int32_t i = 2; i < 20; ++i) EXPECT_EQ(addScreen(), i);
  EXPECT_EQ(screenCount, 20);
  EXPECT_EQ(screens.size(), 20);
  EXPECT_EQ(&screens[0], first);
  screens[0].onShow.invoke();
  EXPECT_EQ(callLog, (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(screens[19].onShow.count(), 0);
}

// A handler adds screens while its own screen's list is running; the list's later handlers
// must still run from valid memory (this is what the sanitizer builds watch).
void addManyScreens() {
  callLog.push_back("adding");
  for (int32_t i = 0; i < 16; ++i) addScreen();
}
void afterAdding() {
  callLog.push_back("after " + std::to_string(screenCount));
}

int32_t updatePasses = 0;
void addScreensInUpdate(float, int32_t, InputEvent*) {
  addManyScreens();
  if (++updatePasses == 3) keepLooping = 0;
}
void afterAddingInUpdate(float, int32_t, InputEvent*) {
  afterAdding();
}

TEST_F(EngineTest, AddingScreensInsideARunningScreenListKeepsItValid) {
  addScreen();
  screens[0].onShow.add(addManyScreens);
  screens[0].onShow.add(afterAdding);
  screens[0].onShow.invoke();
  EXPECT_EQ(callLog, (std::vector<std::string>{"adding", "after 17"}));

  callLog.clear();
  screens[0].onUpdate.add(addScreensInUpdate);
  screens[0].onUpdate.add(afterAddingInUpdate);
  screens[0].onShow.remove(addManyScreens);
  screens[0].onShow.remove(afterAdding);
  showScreen(0);
  EXPECT_EQ(callLog, (std::vector<std::string>{"adding", "after 33", "adding", "after 49", "adding",
                                               "after 65"}));
}

// Out of memory while the table grows: the screen's own line, and at exit the count still
// names only screens that exist.
void printCountsAtExit() {
  std::fprintf(stderr, "%d %d\n", screenCount, screens.size());
}

struct GrowthCase {
  const char* name;
  int32_t screensBefore;
  int64_t allowedAllocations;
};

const GrowthCase kGrowthCases[] = {
    {"first pointer array cannot be allocated", 0, 0},
    {"first screen block cannot be allocated", 0, 1},
    {"a later screen cannot be added", 5, 0},
};

TEST_F(EngineTest, OutOfMemoryInAddScreenReportsAndCountsOnlyRealScreens) {
  for (const GrowthCase& c : kGrowthCases) {
    SCOPED_TRACE(c.name);
    const std::string count = std::to_string(c.screensBefore);
    EXPECT_EXIT(
        {
          for (int32_t i = 0; i < c.screensBefore; ++i) addScreen();
          std::atexit(printCountsAtExit);
          rtFailAllocationsAfter(c.allowedAllocations);
          addScreen();
        },
        ::testing::ExitedWithCode(4),
        ::testing::Eq(count + " " + count + "\n" + outOfMemoryReport(kAddScreenOutOfMemoryLine)));
  }
}

}  // namespace

}  // namespace eng

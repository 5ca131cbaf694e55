// The engine's state over the life of the process: lists exist before game statics register,
// and the exit order. Exit is watched from a death-test child: an atexit step registered
// before the window opens runs after the window's own close step and before the engine's
// teardown (exit steps run in reverse order of registration, and the engine's state is built
// before everything else), and the teardown observer names each list as it is destroyed.
// Both write straight to standard error, where the runtime's report then comes last.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/engine_testing.h"
#include "tests/engine/engine_test_support.h"

namespace eng {

namespace {

// A game's static initialiser registering a handler, as the demo does.
int32_t staticHandlerCalls = 0;
void staticHandler() {
  ++staticHandlerCalls;
}
const bool kRegisteredStatically = (onInit.add(staticHandler), true);

TEST_F(EngineTest, GameStaticsCanRegisterBeforeMain) {
  ASSERT_TRUE(kRegisteredStatically);
  EXPECT_EQ(onInit.count(), 1);
  onInit.invoke();
  EXPECT_EQ(staticHandlerCalls, 1);
}

// Names of the lists that may be torn down, noted before exit in storage that outlives it.
struct ListName {
  const void* list;
  char name[40];
};
ListName listNames[64];
int32_t listNameCount = 0;

void noteList(const void* list, const char* name) {
  ListName& entry = listNames[listNameCount++];
  entry.list = list;
  std::snprintf(entry.name, sizeof entry.name, "%s", name);
}

void noteEngineLists() {
  noteList(&onInit, "onInit");
  noteList(&onQuitQuery, "onQuitQuery");
  noteList(&onQuit, "onQuit");
  noteList(&onLoopStart, "onLoopStart");
  noteList(&onMouseEnter, "onMouseEnter");
  noteList(&onMouseLeave, "onMouseLeave");
  noteList(&onFocusGained, "onFocusGained");
  noteList(&onFocusLost, "onFocusLost");
  char name[40];
  for (int32_t i = 0; i < screenCount; ++i) {
    Screen& screen = screens[i];
    const std::pair<const void*, const char*> fields[] = {
        {&screen.onShow, "onShow"},
        {&screen.onSwitch, "onSwitch"},
        {&screen.intHandlers, "intHandlers"},
        {&screen.intPairHandlers, "intPairHandlers"},
        {&screen.onUpdate, "onUpdate"}};
    for (const auto& [list, field] : fields) {
      std::snprintf(name, sizeof name, "screen %d %s", i, field);
      noteList(list, name);
    }
  }
}

void printListName(const void* list) {
  for (int32_t i = 0; i < listNameCount; ++i) {
    if (listNames[i].list == list) {
      std::fprintf(stderr, "%s\n", listNames[i].name);
      return;
    }
  }
  std::fputs("unknown list\n", stderr);
}

void printWindowState() {
  std::fputs(gfxScreenBuffer() == nullptr ? "window closed\n" : "window open\n", stderr);
}

std::string expectedTeardown(int32_t screenTotal) {
  std::string text =
      "window closed\nonFocusLost\nonFocusGained\nonMouseLeave\nonMouseEnter\nonLoopStart\n"
      "onQuit\nonQuitQuery\nonInit\n";
  for (int32_t i = screenTotal - 1; i >= 0; --i) {
    for (const char* field : {"onUpdate", "intPairHandlers", "intHandlers", "onSwitch", "onShow"})
      text += "screen " + std::to_string(i) + " " + field + "\n";
  }
  return text;
}

void noAction() {}

struct ExitCase {
  const char* name;
  int32_t screenTotal;
  bool outOfMemory;  // end through the report instead of rtEnd(1)
};

const ExitCase kExitCases[] = {
    {"normal end, no screens", 0, false},
    {"normal end, three screens", 3, false},
    {"out of memory, three screens", 3, true},
};

TEST_F(EngineTest, ExitClosesWindowThenListsInReverseThenScreensFromTheTopThenReport) {
  for (const ExitCase& c : kExitCases) {
    SCOPED_TRACE(c.name);
    const std::string expected =
        expectedTeardown(c.screenTotal) + (c.outOfMemory ? outOfMemoryReport(293) : "");
    EXPECT_EXIT(
        {
          std::atexit(printWindowState);
          ASSERT_EQ(engineStart(640, 480, 0, 0), -1);
          for (int32_t i = 0; i < c.screenTotal; ++i) addScreen();
          noteEngineLists();
          engineObserveListTeardown(printListName);
          if (c.outOfMemory) {
            rtFailAllocationsAfter(0);
            onQuit.add(noAction);
          }
          rtEnd(1);
        },
        ::testing::ExitedWithCode(c.outOfMemory ? 4 : 1), ::testing::Eq(expected));
  }
}

// Out of memory while lists are being invoked: their locks are still held when the teardown
// runs, and it must not wait for them.
void failingAdd() {
  rtFailAllocationsAfter(0);
  onQuit.add(noAction);
}

void failInUpdate(float, int32_t, InputEvent*) {
  failingAdd();
}

void showScreenThatFails() {
  screens[addScreen()].onUpdate.add(failInUpdate);
  showScreen(0);
}

struct LockedCase {
  const char* name;
  void (*onInitHandler)();
};

const LockedCase kLockedCases[] = {
    {"in an onInit handler", failingAdd},
    {"in onUpdate, main loop inside onInit, frame buffer held", showScreenThatFails},
};

TEST_F(EngineTest, OutOfMemoryInsideRunningListsEndsWithoutHanging) {
  for (const LockedCase& c : kLockedCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EXIT(
        {
          onInit.add(c.onInitHandler);
          engineStart(640, 480, 0, 0);
        },
        ::testing::ExitedWithCode(4), ::testing::Eq(outOfMemoryReport(293)));
  }
}

}  // namespace

}  // namespace eng

// Switching screens under the cancel protocol and quitting under the veto protocol.
#include <cstdio>
#include <cstdlib>

#include "tests/engine/engine_test_support.h"

namespace {

// Records *cancel as the handler finds it, so a handler must call this before it writes the flag.
// A later handler's line then shows what the earlier ones left there.
void logSwitch(const char* screen, int32_t target, int32_t* cancel) {
  callLog.push_back(std::string(screen) + " switch " + std::to_string(target) + " saw " +
                    std::to_string(*cancel));
}
void switchA(int32_t target, int32_t* cancel) {
  logSwitch("A", target, cancel);
}
void switchB(int32_t target, int32_t* cancel) {
  logSwitch("B", target, cancel);
}
void cancelB(int32_t target, int32_t* cancel) {
  logSwitch("B", target, cancel);
  *cancel = 1;
}
// Writes 0 over an earlier handler's 1. The show goes ahead because the value left after the last
// handler decides, not the first refusal.
void uncancelB(int32_t target, int32_t* cancel) {
  logSwitch("B", target, cancel);
  *cancel = 0;
}
void showA() {
  callLog.push_back("A show");
}
void showB() {
  callLog.push_back("B show");
}

// Ends the loop after its first pass; set before a show that starts it.
void stopAfterFirstPass() {
  scripted::setPollHook([](int32_t) { keepLooping = 0; });
}

// A cancel does not cut the list short: cancelB writes 1, and switchB, added after it, still runs
// and logs "saw 1". No poll hook is set, because a refused first show must not reach the loop.
TEST_F(EngineTest, CancelledFirstShowReturnsAtOnceWithoutLoop) {
  const int32_t b = addScreen();
  screens[b].onSwitch.add(cancelB);
  screens[b].onSwitch.add(switchB);
  screens[b].onShow.add(showB);
  showScreen(b);
  EXPECT_EQ(callLog, (std::vector<std::string>{"B switch 0 saw 0", "B switch 0 saw 1"}));
  EXPECT_EQ(currentScreen, -1);
  EXPECT_EQ(loopRunning, 0);
}

TEST_F(EngineTest, CancelThenUncancelGoesAheadAndFirstShowRunsTheLoop) {
  const int32_t b = addScreen();
  screens[b].onSwitch.add(cancelB);
  screens[b].onSwitch.add(uncancelB);
  screens[b].onShow.add(showB);
  stopAfterFirstPass();
  showScreen(b);
  EXPECT_EQ(callLog, (std::vector<std::string>{"B switch 0 saw 0", "B switch 0 saw 1", "B show"}));
  EXPECT_EQ(currentScreen, b);
  // Still -1 after the loop has ended, so this shows that the loop was started, not that it is
  // running.
  EXPECT_EQ(loopRunning, -1);
}

// From A's update handler: show B (only B is asked, with B's index), then A again, then A
// once more (current: asks no one, shows again).
int32_t passOfA = 0;
// Switches only while the counter is still 0. The literal indexes here and in updateB rely on A
// being added first, as 0, and B second, as 1.
void updateA(float, int32_t, InputEvent*) {
  callLog.push_back("A update");
  if (passOfA++ == 0) showScreen(1);
}
void updateB(float, int32_t, InputEvent*) {
  callLog.push_back("B update");
  showScreen(0);
  showScreen(0);
  keepLooping = 0;
}

TEST_F(EngineTest, SwitchAsksOnlyTheTargetAndReshowingTheCurrentAsksNoOne) {
  const int32_t a = addScreen();
  const int32_t b = addScreen();
  screens[a].onSwitch.add(switchA);
  screens[a].onShow.add(showA);
  screens[a].onUpdate.add(updateA);
  screens[b].onSwitch.add(switchB);
  screens[b].onShow.add(showB);
  screens[b].onUpdate.add(updateB);
  showScreen(a);
  EXPECT_EQ(callLog, (std::vector<std::string>{"A switch 0 saw 0", "A show", "A update",
                                               "B switch 1 saw 0", "B show", "B update",
                                               "A switch 0 saw 0", "A show", "A show"}));
  EXPECT_EQ(currentScreen, a);
}

TEST_F(EngineTest, ShowOutsideTheTableDoesNothing) {
  addScreen();
  screens[0].onSwitch.add(switchA);
  screens[0].onShow.add(showA);
  // With one screen in the table, 1 is the first index past the end.
  for (const int32_t index : {-1, 1, 2, INT32_MAX, INT32_MIN}) showScreen(index);
  EXPECT_TRUE(callLog.empty());
  EXPECT_EQ(currentScreen, -1);
  EXPECT_EQ(loopRunning, 0);
}

// Quit requests, made from the first show's onShow handler: a screen is current, and the loop
// that starts afterwards resets keepLooping, so each case is seen from a clean start.
int32_t vetoToSet = 0;
int32_t allowMask = 0;
int32_t quitResult = 0;
int32_t keepLoopingAfterQuit = 0;

void setVeto(int32_t* bits) {
  callLog.push_back("query saw " + std::to_string(*bits));
  *bits = vetoToSet;
}
void watchVeto(int32_t* bits) {
  callLog.push_back("query saw " + std::to_string(*bits));
}
// Tries to cancel the quit; lets the show go ahead.
void cancelQuit(int32_t target, int32_t* cancel) {
  logSwitch("A", target, cancel);
  // The first show also calls this handler, with target 0; cancelling there would keep the screen
  // from becoming current.
  if (target == kNoScreen) *cancel = 1;
}
void quitting() {
  callLog.push_back("quit");
}
void requestFromShow() {
  // 7 differs from the 0 an accepted quit writes, so finding it afterwards proves that a refused
  // quit left the flag alone.
  keepLooping = 7;
  quitResult = requestQuit(allowMask);
  keepLoopingAfterQuit = keepLooping;
}

// A quit is accepted when vetoBits & ~allowMask is 0. With mask 5, veto 4 leaves 0 and passes,
// while veto 6 leaves 2 and is refused; mask -1 lets even veto -1 through.
struct QuitCase {
  int32_t allowMask;
  int32_t vetoBits;
  bool accepted;
};

class QuitTest : public EngineTest, public ::testing::WithParamInterface<QuitCase> {};

TEST_P(QuitTest, VetoBitsOutsideTheMaskRefuse) {
  const QuitCase& c = GetParam();
  vetoToSet = c.vetoBits;
  allowMask = c.allowMask;
  // setVeto comes first, so both watchers must log its bits: a veto is passed on and does not end
  // the queries.
  onQuitQuery.add(setVeto);
  onQuitQuery.add(watchVeto);
  onQuitQuery.add(watchVeto);
  onQuit.add(quitting);
  const int32_t a = addScreen();
  screens[a].onShow.add(requestFromShow);
  screens[a].onSwitch.add(cancelQuit);
  stopAfterFirstPass();
  showScreen(a);

  const std::string seen = "query saw " + std::to_string(c.vetoBits);
  std::vector<std::string> expected = {"A switch 0 saw 0", "query saw 0", seen, seen};
  if (c.accepted) {
    // Told with target -1; its cancel changes nothing.
    expected.push_back("A switch -1 saw 0");
    expected.push_back("quit");
  }
  EXPECT_EQ(quitResult, c.accepted ? -1 : 0);
  EXPECT_EQ(keepLoopingAfterQuit, c.accepted ? 0 : 7);
  EXPECT_EQ(callLog, expected);
}

INSTANTIATE_TEST_SUITE_P(Masks, QuitTest,
                         ::testing::Values(QuitCase{0, 0, true}, QuitCase{0, 1, false},
                                           QuitCase{0, -1, false}, QuitCase{-1, -1, true},
                                           QuitCase{5, 4, true}, QuitCase{5, 6, false}));

// Screen 0 exists but was not shown, so switchA stays silent while the query and quit lists still
// run.
TEST_F(EngineTest, QuitWithoutCurrentScreenAsksNoSwitchHandler) {
  addScreen();
  screens[0].onSwitch.add(switchA);
  onQuitQuery.add(watchVeto);
  onQuit.add(quitting);
  EXPECT_EQ(requestQuit(0), -1);
  EXPECT_EQ(callLog, (std::vector<std::string>{"query saw 0", "quit"}));
  EXPECT_EQ(keepLooping, 0);
}

// Misuse in a running game on the scripted window: each case ends the process with its
// report within the usual exit sequence (window closed first, report last), never a hang.
void printWindowStateAtExit() {
  std::fputs(gfxWindowIsOpen() != 0 ? "window open\n" : "window closed\n", stderr);
}

void showOwnScreen() {
  showScreen(0);
}
void removeItself(float, int32_t, InputEvent*) {
  screens[0].onUpdate -= removeItself;
}
void quitFromQuery(int32_t*) {
  requestQuit(0);
}
void quitFromQuit() {
  requestQuit(-1);
}
void reachScreenAfterTheLast(float, int32_t, InputEvent*) {
  screens[screenCount].onShow += showA;
}
void reachScreenBeforeTheFirst(float, int32_t, InputEvent*) {
  screens[-1].onShow += showA;
}
void postCloseRequest() {
  scripted::postEvent({EventKind::CloseRequest, {}});
}

struct MisuseCase {
  const char* name;
  void (*arrange)();  // registers the misuse on screen 0, which the game then shows
  int32_t status;
  std::string report;
};

// The game runs inside misusingGameInit, an onInit handler, because the first showScreen does not
// return until the loop ends. That is why an update handler that adds to onInit changes a list
// still in progress. The two index cases end with status 5, the others with status 1.
const MisuseCase kMisuseCases[] = {
    {"onShow shows its own screen", [] { screens[0].onShow += showOwnScreen; }, 1,
     reentryReport(293)},
    {"onSwitch shows its own screen",
     [] { screens[0].onSwitch += [](int32_t, int32_t*) { showScreen(0); }; }, 1,
     reentryReport(294)},
    {"onUpdate removes itself", [] { screens[0].onUpdate += removeItself; }, 1, reentryReport(297)},
    {"onQuitQuery requests a quit (close button)",
     [] {
       onQuitQuery += quitFromQuery;
       postCloseRequest();
     },
     1, reentryReport(327)},
    {"onQuit requests a quit (close button)",
     [] {
       onQuit += quitFromQuit;
       postCloseRequest();
     },
     1, reentryReport(293)},
    {"the current screen's onSwitch requests a quit",
     [] {
       // Also called for the first show, with target 0; the test for kNoScreen holds the misuse
       // back until the close request leads to a quit.
       screens[0].onSwitch += [](int32_t target, int32_t*) {
         if (target == kNoScreen) requestQuit(-1);
       };
       postCloseRequest();
     },
     1, reentryReport(294)},
    {"onUpdate adds to onInit, which runs the game",
     [] { screens[0].onUpdate += [](float, int32_t, InputEvent*) { onInit += showA; }; }, 1,
     reentryReport(293)},
    {"screens[screenCount]", [] { screens[0].onUpdate += reachScreenAfterTheLast; }, 5,
     indexOutOfBoundsReport()},
    {"screens[-1]", [] { screens[0].onUpdate += reachScreenBeforeTheFirst; }, 5,
     indexOutOfBoundsReport()},
};

// misusingGameInit takes no arguments, so the case is handed over here; it must be set before
// EXPECT_EXIT runs its statement.
const MisuseCase* currentMisuse = nullptr;

void misusingGameInit() {
  addScreen();
  currentMisuse->arrange();
  showScreen(0);
}

TEST_F(EngineTest, MisuseInARunningGameEndsWithItsReport) {
  for (const MisuseCase& c : kMisuseCases) {
    SCOPED_TRACE(c.name);
    currentMisuse = &c;
    // The statement runs in a child process, so the handlers and screens it adds do not reach the
    // next case. Exit handlers run in reverse order of registration, so the print, registered
    // before engineStart, comes after any registered later. rtEnd(0) is reached only if the misuse
    // goes unreported, and its status 0 then fails the case.
    EXPECT_EXIT(
        {
          armHangWatchdog();
          std::atexit(printWindowStateAtExit);
          onInit += misusingGameInit;
          engineStart(640, 480, 0, WindowFlags::NoSwitch);
          rtEnd(0);
        },
        ::testing::ExitedWithCode(c.status), ::testing::Eq("window closed\n" + c.report));
  }
}

}  // namespace

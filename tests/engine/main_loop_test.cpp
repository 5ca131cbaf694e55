// The main loop on the scripted driver. The poll hook runs at the start of each pass's poll
// with the pass number, so it feeds one event per pass and ends the loop when a test is done.
#include <algorithm>
#include <sstream>

#include "tests/engine/engine_test_support.h"

namespace {

std::string lockState() {
  return scripted::isLocked() ? " locked" : " unlocked";
}

void enter() {
  callLog.push_back("enter" + lockState());
}
void leave() {
  callLog.push_back("leave" + lockState());
}
void gained() {
  callLog.push_back("gained" + lockState());
}
void lost() {
  callLog.push_back("lost" + lockState());
}
void loopStart() {
  callLog.push_back("loop start" + lockState());
}
void quitting() {
  callLog.push_back("quit");
}
void query(int32_t*) {
  callLog.push_back("query");
}
void veto(int32_t* bits) {
  callLog.push_back("query vetoed");
  *bits = 1;
}
void switching(int32_t target, int32_t*) {
  callLog.push_back("switch " + std::to_string(target));
}

std::vector<const InputEvent*> recordsSeen;
std::vector<float> elapsedSeen;

std::string describeUpdate(int32_t kind, const InputEvent& event) {
  std::ostringstream text;
  text << "update " << kind << " record " << event.kind;
  for (const int32_t word : event.data) text << " " << word;
  return text.str();
}

void update(float elapsed, int32_t kind, InputEvent* event) {
  recordsSeen.push_back(event);
  elapsedSeen.push_back(elapsed);
  callLog.push_back(describeUpdate(kind, *event) + lockState());
}

InputEvent eventOfKind(int32_t kind) {
  return InputEvent{kind, {kind * 10 + 1, kind * 10 + 2, kind * 10 + 3, kind * 10 + 4}};
}

void registerGlobalListLoggers() {
  onMouseEnter.add(enter);
  onMouseLeave.add(leave);
  onFocusGained.add(gained);
  onFocusLost.add(lost);
  onLoopStart.add(loopStart);
  onQuit.add(quitting);
}

struct DispatchCase {
  int32_t kind;
  const char* globalCall;  // logged by the global list the kind reaches, or null
  int32_t kindArgument;
};

const DispatchCase kDispatch[] = {
    {EventKind::KeyDown, nullptr, 1},
    {EventKind::KeyUp, nullptr, 2},
    {EventKind::KeyRepeat, nullptr, 3},
    {EventKind::MouseMove, nullptr, 4},
    {EventKind::ButtonDown, nullptr, 5},
    {EventKind::ButtonUp, nullptr, 6},
    {EventKind::DoubleClick, nullptr, -1},
    {EventKind::Wheel, nullptr, -1},
    {EventKind::MouseEnter, "enter locked", -1},
    {EventKind::MouseLeave, "leave locked", -1},
    {EventKind::FocusGained, "gained locked", -1},
    {EventKind::FocusLost, "lost locked", -1},
    {EventKind::CloseRequest, "query vetoed", -1},  // refused, so the loop goes on
    {EventKind::HorizontalWheel, nullptr, 14},
    {15, nullptr, -1},
    {99, nullptr, -1},
    {0, nullptr, 0},  // kinds below 1 never come; the signed test passes them on
    {-3, nullptr, -3},
};
constexpr int32_t kDispatchCount = sizeof kDispatch / sizeof kDispatch[0];

// Pass 0 takes no event, passes 1..N one table row each, pass N+1 none again, and ends it.
void feedDispatchTable(int32_t poll) {
  if (poll >= 1 && poll <= kDispatchCount)
    scripted::postEvent(eventOfKind(kDispatch[poll - 1].kind));
  if (poll == kDispatchCount + 1) keepLooping = 0;
}

// The dispatch table's passes, the same with the frame-paced loop (WindowFlags::FramePaced):
// one event a pass whatever the sleep.
void runDispatchTable(int32_t flags) {
  ASSERT_EQ(engineStart(640, 480, 0, flags), -1);
  registerGlobalListLoggers();
  onQuitQuery.add(veto);
  const int32_t a = addScreen();
  screens[a].onUpdate.add(update);
  screens[a].onSwitch.add(switching);
  scripted::setPollHook(feedDispatchTable);
  callLog.clear();
  showScreen(a);

  std::vector<std::string> expected = {"switch 0", "loop start unlocked",
                                       "update -1 record 0 0 0 0 0 locked"};
  for (const DispatchCase& c : kDispatch) {
    if (c.globalCall != nullptr) expected.push_back(c.globalCall);
    expected.push_back(describeUpdate(c.kindArgument, eventOfKind(c.kind)) + " locked");
  }
  // A pass without an event: kind -1, the record as the last event left it.
  expected.push_back(describeUpdate(-1, eventOfKind(kDispatch[kDispatchCount - 1].kind)) +
                     " locked");
  EXPECT_EQ(callLog, expected);

  // One record for the whole loop; the frame buffer taken before the first pass and again
  // after every pass's sleep, released for the whole screen after every pass and at the end.
  const size_t passes = kDispatchCount + 2;
  ASSERT_EQ(recordsSeen.size(), passes);
  EXPECT_TRUE(std::all_of(recordsSeen.begin(), recordsSeen.end(),
                          [](const InputEvent* r) { return r == recordsSeen[0]; }));
  EXPECT_EQ(scripted::lockCalls(), static_cast<int32_t>(passes + 1));
  ASSERT_EQ(scripted::unlockCalls().size(), passes + 1);
  for (const scripted::UnlockCall& unlock : scripted::unlockCalls()) {
    EXPECT_EQ(unlock.firstRow, 0);
    EXPECT_EQ(unlock.lastRow, 479);
  }
  EXPECT_FALSE(scripted::isLocked());
  EXPECT_EQ(loopRunning, -1);
}

TEST_F(EngineTest, DispatchTableRoutesEachKindAndKeepsTheRecord) {
  runDispatchTable(0);
}

TEST_F(EngineTest, DispatchTableRoutesEachKindAndKeepsTheRecordInAFramePacedLoop) {
  runDispatchTable(WindowFlags::FramePaced);
}

// The current screen is read after the dispatch: a switch made by a window-event handler
// already gets this pass's update call.
void showSecondScreen() {
  showScreen(1);
}
void updateOfFirst(float, int32_t kind, InputEvent*) {
  callLog.push_back("first " + std::to_string(kind));
}
void updateOfSecond(float, int32_t kind, InputEvent*) {
  callLog.push_back("second " + std::to_string(kind));
  keepLooping = 0;
}

TEST_F(EngineTest, SwitchFromAWindowEventHandlerCountsInThatPass) {
  ASSERT_EQ(engineStart(640, 480, 0, 0), -1);
  onFocusGained.add(showSecondScreen);
  addScreen();
  addScreen();
  screens[0].onUpdate.add(updateOfFirst);
  screens[1].onUpdate.add(updateOfSecond);
  scripted::setPollHook([](int32_t poll) {
    if (poll == 1) scripted::postEvent(eventOfKind(EventKind::FocusGained));
  });
  showScreen(0);
  EXPECT_EQ(callLog, (std::vector<std::string>{"first -1", "second -1"}));
}

void closeAtPassTwo(int32_t poll) {
  if (poll == 2) scripted::postEvent(eventOfKind(EventKind::CloseRequest));
  // A loop that failed to end would be stopped here, and the pass count would show it.
  if (poll == 10) keepLooping = 0;
}

TEST_F(EngineTest, CloseRequestQuitsInOrderAndEndsAfterThePass) {
  ASSERT_EQ(engineStart(640, 480, 0, 0), -1);
  onQuitQuery.add(query);
  onQuit.add(quitting);
  const int32_t a = addScreen();
  screens[a].onUpdate.add(update);
  screens[a].onSwitch.add(switching);
  scripted::setPollHook(closeAtPassTwo);
  showScreen(a);
  const std::string idle = "update -1 record 0 0 0 0 0 locked";
  EXPECT_EQ(callLog, (std::vector<std::string>{"switch 0", idle, idle, "query", "switch -1", "quit",
                                               describeUpdate(-1, eventOfKind(13)) + " locked"}));
}

TEST_F(EngineTest, VetoedCloseRequestKeepsLooping) {
  ASSERT_EQ(engineStart(640, 480, 0, 0), -1);
  onQuitQuery.add(veto);
  onQuit.add(quitting);
  const int32_t a = addScreen();
  screens[a].onUpdate.add(update);
  scripted::setPollHook(closeAtPassTwo);
  showScreen(a);
  EXPECT_EQ(std::count(callLog.begin(), callLog.end(), "query vetoed"), 1);
  EXPECT_EQ(std::count(callLog.begin(), callLog.end(), "quit"), 0);
  EXPECT_EQ(recordsSeen.size(), 11u);
}

void quitFromLoopStart() {
  callLog.push_back("loop start");
  requestQuit(-1);
}
void stopAtPassThree(int32_t poll) {
  if (poll == 3) keepLooping = 0;
}

TEST_F(EngineTest, QuitFromLoopStartRunsOnQuitButTheLoopStillRuns) {
  onLoopStart.add(quitFromLoopStart);
  onQuit.add(quitting);
  const int32_t a = addScreen();
  screens[a].onUpdate.add(update);
  scripted::setPollHook(stopAtPassThree);
  showScreen(a);
  ASSERT_GE(callLog.size(), 2u);
  EXPECT_EQ(callLog[0], "loop start");
  EXPECT_EQ(callLog[1], "quit");
  EXPECT_EQ(recordsSeen.size(), 4u);
}

int32_t firstHandlerPasses = 0;
void quitOnSecondPass(float, int32_t, InputEvent*) {
  callLog.push_back("first");
  // The loop would otherwise run on; a third pass would show in the log.
  if (++firstHandlerPasses == 2) requestQuit(-1);
  if (firstHandlerPasses == 5) keepLooping = 0;
}
void secondHandler(float, int32_t, InputEvent*) {
  callLog.push_back("second");
}

TEST_F(EngineTest, QuitFromUpdateFinishesThePassAndStartsNoOther) {
  onQuit.add(quitting);
  const int32_t a = addScreen();
  screens[a].onUpdate.add(quitOnSecondPass);
  screens[a].onUpdate.add(secondHandler);
  showScreen(a);
  EXPECT_EQ(callLog, (std::vector<std::string>{"first", "second", "first", "quit", "second"}));
}

int32_t loopStarts = 0;
void countLoopStart() {
  ++loopStarts;
}
void reenterLoop(float, int32_t, InputEvent*) {
  callLog.push_back("update");
  runMainLoop();
  keepLooping = 0;
}

TEST_F(EngineTest, MainLoopRunsOnlyOnce) {
  onLoopStart.add(countLoopStart);
  const int32_t a = addScreen();
  screens[a].onUpdate.add(reenterLoop);
  showScreen(a);
  runMainLoop();
  EXPECT_EQ(loopStarts, 1);
  EXPECT_EQ(callLog, (std::vector<std::string>{"update"}));
}

TEST_F(EngineTest, MainLoopNeedsACurrentScreen) {
  onLoopStart.add(countLoopStart);
  addScreen();
  runMainLoop();
  EXPECT_EQ(loopStarts, 0);
  EXPECT_EQ(loopRunning, 0);
}

void stopAtPassFour(int32_t poll) {
  if (poll == 4) keepLooping = 0;
}

TEST_F(EngineTest, WithoutWindowEveryPassGetsNoEvent) {
  for (int32_t kind = 1; kind <= 6; ++kind) scripted::postEvent(eventOfKind(kind));
  const int32_t a = addScreen();
  screens[a].onUpdate.add(update);
  scripted::setPollHook(stopAtPassFour);
  showScreen(a);
  const std::string idle = "update -1 record 0 0 0 0 0 unlocked";
  EXPECT_EQ(callLog, std::vector<std::string>(5, idle));
  EXPECT_EQ(scripted::lockCalls(), 0);
}

// Seconds since the previous pass: the values add up to no more than the time the loop
// took, which a time-since-start value would exceed after a few passes.
TEST_F(EngineTest, ElapsedIsTheTimeSinceThePreviousPass) {
  const int32_t a = addScreen();
  screens[a].onUpdate.add(update);
  scripted::setPollHook([](int32_t poll) {
    if (poll == 7) keepLooping = 0;
  });
  const double before = rtTimer();
  showScreen(a);
  const double after = rtTimer();
  ASSERT_EQ(elapsedSeen.size(), 8u);
  double sum = 0;
  for (const float elapsed : elapsedSeen) {
    EXPECT_GT(elapsed, 0.0f);
    sum += elapsed;
  }
  EXPECT_LE(sum, (after - before) * (1 + 1e-6));
}

// Screen handlers the engine never invokes, through events of every kind, a switch and an
// accepted close.
void intHandler(int32_t) {
  callLog.push_back("int");
}
void intPairHandler(int32_t, int32_t) {
  callLog.push_back("int pair");
}
void switchOnFocusLost() {
  showScreen(1);
}
void feedEveryKind(int32_t poll) {
  if (poll < 14) scripted::postEvent(eventOfKind(poll == 12 ? 14 : poll + 1));
  if (poll == 14) scripted::postEvent(eventOfKind(EventKind::CloseRequest));
  if (poll == 30) keepLooping = 0;
}

TEST_F(EngineTest, IntListsAreNeverInvoked) {
  ASSERT_EQ(engineStart(640, 480, 0, 0), -1);
  onFocusLost.add(switchOnFocusLost);
  for (int32_t i = 0; i < 2; ++i) {
    addScreen();
    screens[i].intHandlers.add(intHandler);
    screens[i].intPairHandlers.add(intPairHandler);
    screens[i].onUpdate.add(update);
  }
  scripted::setPollHook(feedEveryKind);
  showScreen(0);
  EXPECT_EQ(currentScreen, 1);
  EXPECT_EQ(std::count(callLog.begin(), callLog.end(), "int"), 0);
  EXPECT_EQ(std::count(callLog.begin(), callLog.end(), "int pair"), 0);
  EXPECT_EQ(recordsSeen.size(), 15u);  // ended by the close in pass 14
}

}  // namespace

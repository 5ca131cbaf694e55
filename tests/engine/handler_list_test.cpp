/*
 * Pins down how handler lists store, call and guard their routines. Handlers write to the shared
 * callLog, and the cases compare that log with the order and arguments they expect. Table-driven
 * cases run short scripts of adds and removes and check the array after each step. Growth without
 * memory and re-entry from a handler both end the process, so those run in death-test children
 * that are judged by exit status and standard error. The last case uses a second thread to show
 * that a list in use elsewhere is waited for.
 */
#include <engine/handler_list.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/engine/engine_test_support.h"

namespace eng {

namespace {

void handlerA() {
  callLog.push_back("A");
}
void handlerB() {
  callLog.push_back("B");
}
void handlerC() {
  callLog.push_back("C");
}

// A letter other than A or B gives handlerC, so a mistyped letter in a script is not caught here.
ActionList::Routine routineNamed(char name) {
  switch (name) {
    case 'A':
      return handlerA;
    case 'B':
      return handlerB;
    default:
      return handlerC;
  }
}

std::string joinedLog() {
  std::string joined;
  for (const auto& entry : callLog) joined += entry;
  return joined;
}

// The count and capacity are those left once the whole script has run.
struct ListCase {
  const char* name;
  const char* operations;  // "+A" adds handlerA, "-B" removes handlerB, in order
  const char* calls;       // what one invoke calls afterwards
  int32_t count;
  int32_t capacity;
};

// Capacity goes up in twos. In "+A +B +A -A" the third add grows the array from 2 slots to 4, the
// remove takes the A in slot 0 and the rest keep their order, which leaves BA with count 2 and
// capacity still 4.
const ListCase kListCases[] = {
    {"new list is empty", "", "", 0, 0},
    {"first add allocates two slots", "+A", "A", 1, 2},
    {"second add fits", "+A +B", "AB", 2, 2},
    {"third add grows to four", "+A +B +C", "ABC", 3, 4},
    {"fifth add grows to six", "+A +B +C +A +B", "ABCAB", 5, 6},
    {"duplicates are each called", "+A +A", "AA", 2, 2},
    {"remove takes the earlier duplicate", "+A +B +A -A", "BA", 2, 4},
    {"remove B from A B C B", "+A +B +C +B -B", "ACB", 3, 4},
    {"remove of a missing routine changes nothing", "+A +B -C", "AB", 2, 2},
    {"remove on an empty list changes nothing", "-A", "", 0, 0},
    {"removing the only entry keeps the array", "+A -A", "", 0, 2},
    {"add after emptying reuses slot 0", "+A -A +B", "B", 1, 2},
};

TEST_F(EngineTest, ListOperationsKeepOrderCountAndEvenCapacity) {
  for (const ListCase& c : kListCases) {
    SCOPED_TRACE(c.name);
    // The cases share one process and one log, so calls from the case before must be dropped.
    callLog.clear();
    ActionList list;
    std::istringstream operations(c.operations);
    std::string operation;
    while (operations >> operation) {
      const int32_t capacityBefore = list.capacity();
      // Compared further down only when the capacity is unchanged, since growing may move the
      // array.
      const auto* arrayBefore = list.routines();
      if (operation[0] == '+') {
        list.add(routineNamed(operation[1]));
      } else {
        list.remove(routineNamed(operation[1]));
      }
      EXPECT_EQ(list.capacity() % 2, 0);
      EXPECT_LE(list.count(), list.capacity());
      // An array exists exactly when the capacity is not zero, so emptying a list by removal does
      // not give its array back.
      EXPECT_EQ(list.routines() == nullptr, list.capacity() == 0);
      // The array moves only when the list grows; it never shrinks.
      if (list.capacity() == capacityBefore) {
        EXPECT_EQ(list.routines(), arrayBefore);
      }
      EXPECT_GE(list.capacity(), capacityBefore);
    }
    list.invoke();
    EXPECT_EQ(joinedLog(), c.calls);
    EXPECT_EQ(list.count(), c.count);
    EXPECT_EQ(list.capacity(), c.capacity);
  }
}

// The operators must match add and remove: A B A less its earlier A calls B, then A.
TEST_F(EngineTest, ShorthandsAddAndRemove) {
  ActionList list;
  list += handlerA;
  list += handlerB;
  list += handlerA;
  list -= handlerA;
  list.invoke();
  EXPECT_EQ(joinedLog(), "BA");
}

// Sets a bit in the caller's variable, so handlers that run later read 0 | 2 = 2.
void vetoFirst(int32_t* bits) {
  callLog.push_back("first saw " + std::to_string(*bits));
  *bits |= 2;
}
void vetoWatch(int32_t* bits) {
  callLog.push_back("later saw " + std::to_string(*bits));
}

// The first handler's bit does not stop the two after it, and the caller finds the bit in its own
// variable afterwards.
TEST_F(EngineTest, PointerArgumentIsSharedAndEveryHandlerRuns) {
  QuitQueryList list;
  list.add(vetoFirst);
  list.add(vetoWatch);
  list.add(vetoWatch);
  int32_t bits = 0;
  list.invoke(&bits);
  EXPECT_EQ(callLog, (std::vector<std::string>{"first saw 0", "later saw 2", "later saw 2"}));
  EXPECT_EQ(bits, 2);
}

// Addresses are kept rather than contents, so the test can tell the caller's event from a copy.
InputEvent* seenEvents[2] = {};
void updateFirst(float elapsed, int32_t kind, InputEvent* event) {
  callLog.push_back(std::to_string(elapsed) + " " + std::to_string(kind));
  seenEvents[0] = event;
}
void updateSecond(float elapsed, int32_t kind, InputEvent* event) {
  callLog.push_back(std::to_string(elapsed) + " " + std::to_string(kind));
  seenEvents[1] = event;
}

// 0.25 is exact in binary, and std::to_string prints six decimals, hence "0.250000".
TEST_F(EngineTest, EveryHandlerGetsTheSameArguments) {
  UpdateHandlerList list;
  list.add(updateFirst);
  list.add(updateSecond);
  InputEvent event{};
  list.invoke(0.25f, 4, &event);
  EXPECT_EQ(callLog, (std::vector<std::string>{"0.250000 4", "0.250000 4"}));
  EXPECT_EQ(seenEvents[0], &event);
  EXPECT_EQ(seenEvents[1], &event);
}

// Out of memory while each kind grows: the kind's line in the report, exit status 4.
void noAction() {}
void noSwitch(int32_t, int32_t*) {}
void noInt(int32_t) {}
void noIntPair(int32_t, int32_t) {}
void noUpdate(float, int32_t, InputEvent*) {}
void noQuery(int32_t*) {}

// Fills the first two slots, then makes the third add's reallocation fail.
template <typename List>
void growFailing(typename List::Routine routine) {
  List list;
  list.add(routine);
  list.add(routine);
  // Armed only here because the first add needs an allocation of its own; the second fits in the
  // two slots that one made.
  rtFailAllocationsAfter(0);
  list.add(routine);
}

// run is a plain function pointer, so the lambdas in the tables can capture nothing. The lists
// they re-enter are therefore globals.
struct KindCase {
  const char* name;
  int32_t line;
  void (*run)();  // in a death-test child
};

// Each kind reports a line of its own, so a wrong number here means that the wrong kind reported.
// The lines are not all consecutive: QuitQueryList has 327.
const KindCase kKindCases[] = {
    {"ActionList", 293, [] { growFailing<ActionList>(noAction); }},
    {"SwitchHandlerList", 294, [] { growFailing<SwitchHandlerList>(noSwitch); }},
    {"IntHandlerList", 295, [] { growFailing<IntHandlerList>(noInt); }},
    {"IntPairHandlerList", 296, [] { growFailing<IntPairHandlerList>(noIntPair); }},
    {"UpdateHandlerList", 297, [] { growFailing<UpdateHandlerList>(noUpdate); }},
    {"QuitQueryList", 327, [] { growFailing<QuitQueryList>(noQuery); }},
};

TEST_F(EngineTest, OutOfMemoryReportsTheKindsLine) {
  for (const KindCase& c : kKindCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EXIT(c.run(), ::testing::ExitedWithCode(4), ::testing::Eq(outOfMemoryReport(c.line)));
  }
}

// Runs at exit, before the engine's teardown: the failed add left the list as it was, with
// its lock free (invoking it would otherwise wait for ever).
void showOnQuitAtExit() {
  // callLog is built before main and this step is registered later, so it runs while callLog still
  // exists.
  std::fprintf(stderr, "count %d capacity %d calls ", onQuit.count(), onQuit.capacity());
  onQuit.invoke();
  for (const auto& entry : callLog) std::fputs(entry.c_str(), stderr);
  std::fputs("\n", stderr);
}

// Two adds fill both slots, so the third has to grow the array and fails. The exit step then finds
// count 2, capacity 2 and both old handlers callable, and its line precedes the report.
TEST_F(EngineTest, FailedGrowthKeepsTheListAndReleasesItsLock) {
  EXPECT_EXIT(
      {
        onQuit.add(handlerA);
        onQuit.add(handlerB);
        std::atexit(showOnQuitAtExit);
        rtFailAllocationsAfter(0);
        onQuit.add(handlerC);
      },
      ::testing::ExitedWithCode(4),
      ::testing::Eq("count 2 capacity 2 calls AB\n" + outOfMemoryReport(293)));
}

// Re-entry on the list's own thread, one operation per kind: instead of waiting for ever
// on its own lock, the process ends with the kind's line, and the teardown still completes
// with the list held (the report, the last exit step, comes out).
ActionList actionList;
SwitchHandlerList switchList;
IntHandlerList intList;
IntPairHandlerList intPairList;
UpdateHandlerList updateList;
QuitQueryList quitQueryList;

// In each case the outer invoke holds the list's lock when the handler makes the second call. The
// three operations are spread over the kinds, so add, remove and invoke are each tried twice.
const KindCase kReentryCases[] = {
    {"ActionList: add from its handler", 293,
     [] {
       actionList.add([] { actionList.add(noAction); });
       actionList.invoke();
     }},
    {"SwitchHandlerList: remove from its handler", 294,
     [] {
       // noSwitch was never added, yet the remove still ends the process: the lock is checked
       // whether or not there is anything to take out.
       switchList.add([](int32_t, int32_t*) { switchList.remove(noSwitch); });
       int32_t cancel = 0;
       switchList.invoke(0, &cancel);
     }},
    {"IntHandlerList: invoke from its handler", 295,
     [] {
       intList.add([](int32_t value) { intList.invoke(value); });
       intList.invoke(1);
     }},
    {"IntPairHandlerList: add from its handler", 296,
     [] {
       intPairList.add([](int32_t, int32_t) { intPairList.add(noIntPair); });
       intPairList.invoke(1, 2);
     }},
    {"UpdateHandlerList: remove from its handler", 297,
     [] {
       updateList.add([](float, int32_t, InputEvent*) { updateList.remove(noUpdate); });
       InputEvent event{};
       updateList.invoke(0.0f, -1, &event);
     }},
    {"QuitQueryList: invoke from its handler", 327,
     [] {
       quitQueryList.add([](int32_t* bits) { quitQueryList.invoke(bits); });
       int32_t bits = 0;
       quitQueryList.invoke(&bits);
     }},
};

// Re-entry exits with status 1, unlike the 4 of a failed allocation. Where the watchdog's alarm is
// available, a child that waits on its own lock dies by signal instead, which does not match
// ExitedWithCode.
TEST_F(EngineTest, ReentryOnItsOwnThreadReportsTheKindsLine) {
  for (const KindCase& c : kReentryCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EXIT(
        {
          armHangWatchdog();
          c.run();
        },
        ::testing::ExitedWithCode(1), ::testing::Eq(reentryReport(c.line)));
  }
}

// Arguments at int32's ends and null pointers reach every handler as given; removing null
// (never added) changes nothing; a list is busy exactly while it runs.
TEST_F(EngineTest, ExtremeArgumentsReachEveryHandlerAsGiven) {
  // Static, so that a handler without captures can still name the list and ask whether it is busy.
  static IntPairHandlerList pairs;
  static SwitchHandlerList switches;
  static UpdateHandlerList updates;
  // Both passes add the same routine, so one invoke logs the same line twice.
  for (int i = 0; i < 2; ++i) {
    pairs += [](int32_t a, int32_t b) {
      callLog.push_back(std::to_string(a) + " " + std::to_string(b) +
                        (pairs.busy() ? " busy" : " idle"));
    };
  }
  switches += [](int32_t target, int32_t* cancel) {
    callLog.push_back(std::to_string(target) + (cancel == nullptr ? " null" : " flag"));
  };
  updates += [](float elapsed, int32_t kind, InputEvent* event) {
    callLog.push_back(std::to_string(elapsed) + " " + std::to_string(kind) +
                      (event == nullptr ? " null" : " event"));
  };
  pairs.remove(nullptr);
  EXPECT_EQ(pairs.count(), 2);
  EXPECT_FALSE(pairs.busy());
  pairs.invoke(INT32_MIN, INT32_MAX);
  switches.invoke(INT32_MIN, nullptr);
  updates.invoke(-std::numeric_limits<float>::infinity(), INT32_MAX, nullptr);
  EXPECT_EQ(callLog,
            (std::vector<std::string>{"-2147483648 2147483647 busy", "-2147483648 2147483647 busy",
                                      "-2147483648 null", "-inf 2147483647 null"}));
  EXPECT_FALSE(pairs.busy());
}

// A list that another thread is invoking is waited for, as before: no report.
std::atomic<bool> holderInside{false};
// Set as the handler's last act, so finding it true after the add shows that the add did not
// overtake the handler.
std::atomic<bool> holderDone{false};
void slowHandler() {
  holderInside = true;
  // Keeps the list held long enough for the main thread's add to arrive while the handler is still
  // running.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  holderDone = true;
}

TEST_F(EngineTest, ListHeldByAnotherThreadIsWaitedFor) {
  ActionList list;
  list.add(slowHandler);
  // The main thread spins until the handler is inside. Without that, its add could take the lock
  // first and find holderDone still false.
  std::thread holder([&list] { list.invoke(); });
  while (!holderInside.load()) std::this_thread::yield();
  list.add(handlerA);
  EXPECT_TRUE(holderDone.load()) << "added while the other thread's invocation still ran";
  // The thread must be joined before it and the list it refers to go out of scope; destroying a
  // joinable std::thread ends the process.
  holder.join();
  EXPECT_EQ(list.count(), 2);
}

}  // namespace

}  // namespace eng

// Game tests in one process (<engine/game_test.h>): the engine, the scripted driver and the
// runtime back to their start state, and runs whose main loop a pass or time limit ends,
// with a clock that can step by a fixed time per pass.
//
// It stands over all three and reaches each only through its test hooks: the engine's
// (engine/engine_testing.h), the scripted driver's (its run hooks) and the runtime's
// (print column, generator, allocation failures, clock). It ships inside engine::scripted.
//
// Thread rule: the engine's (the test's) thread only.
#include <array>
#include <chrono>
#include <cstdio>
#include <string>

#include <engine/engine.h>
#include <engine/game_test.h>
#include <engine/rt.h>
#include <engine/scripted.h>

#include "engine/engine_testing.h"
#include "platform/drivers/scripted/scripted_driver.h"
#include "platform/runtime/print_column.h"
#include "platform/runtime/process_end.h"
#include "platform/runtime/rt_testing.h"

namespace game_test {
namespace {

using Clock = std::chrono::steady_clock;
// Room for any double in "%g" form.
constexpr std::size_t kSecondsTextCapacity = 32;

struct BoundedRun {
  RunLimits limits;
  Clock::time_point start = Clock::now();
  int32_t passes = 0;
  RunEnd end = RunEnd::Returned;
};

// The run going on, null between runs.
BoundedRun* currentRun = nullptr;

RunEnd limitReached(const BoundedRun& run) {
  if (run.limits.passes > 0 && run.passes >= run.limits.passes) return RunEnd::PassLimit;
  const std::chrono::duration<double> elapsed = Clock::now() - run.start;
  if (run.limits.seconds > 0 && elapsed.count() >= run.limits.seconds) return RunEnd::TimeLimit;
  return RunEnd::Returned;
}

// At the start of every pass. Once a limit is reached it stays reached: every later pass,
// of this loop or of one that some handler might still start, is the last.
void guardPass() {
  BoundedRun& run = *currentRun;
  if (run.end == RunEnd::Returned) run.end = limitReached(run);
  if (run.end != RunEnd::Returned) {
    eng::engineEndLoop();
    return;
  }
  ++run.passes;
}

// At every gfxLock that takes the lock: the main loop takes it once before its first pass
// and once after each pass's sleep, so each pass reads the clock one step on.
void stepClock() {
  eng::rtAdvanceTestClock(currentRun->limits.passSeconds);
}

// Installs the guard (and the run's clock) for one run and takes them away again.
class GuardedScope {
 public:
  explicit GuardedScope(BoundedRun& run) {
    currentRun = &run;
    eng::scriptedDriver().runGuard = guardPass;
    const bool stepped = run.limits.passSeconds > 0;
    // A stepped clock starts at 0, where steps of any size stay exact in a double.
    if (stepped) eng::rtSetTestClock(0.0);
    // engineStart's seed: the clock's reading otherwise.
    eng::rtSetTestSeed(run.limits.seed);
    if (stepped) eng::scriptedDriver().lockGuard = stepClock;
  }
  ~GuardedScope() {
    eng::scriptedDriver().runGuard = nullptr;
    eng::scriptedDriver().lockGuard = nullptr;
    eng::rtUseWallClock();
    eng::rtSetTestSeed(-1);
    currentRun = nullptr;
  }
  GuardedScope(const GuardedScope&) = delete;
  GuardedScope& operator=(const GuardedScope&) = delete;
};

// "10", "0.05": as short as the limit was written.
std::string secondsText(double seconds) {
  std::array<char, kSecondsTextCapacity> text{};
  std::snprintf(text.data(), text.size(), "%g", seconds);
  return text.data();
}

std::string failureText(const BoundedRun& run) {
  switch (run.end) {
    case RunEnd::PassLimit:
      return "the game did not quit within its pass limit of " + std::to_string(run.limits.passes) +
             " passes; the run was stopped there";
    case RunEnd::TimeLimit:
      return "the game did not quit within its time limit of " + secondsText(run.limits.seconds) +
             " s (" + std::to_string(run.passes) + " passes); the run was stopped there";
    case RunEnd::Returned:
    case RunEnd::Refused:
      break;
  }
  return {};
}

// Why the limits cannot bound a run; empty when they can. Written with NaN in mind: every
// comparison with it is false, so a NaN limit lands here.
std::string refusalOf(const RunLimits& limits) {
  const std::string refused = "the run's limits were refused: ";
  if (limits.passes < 0) {
    return refused + "passes is " + std::to_string(limits.passes) +
           "; it must be 0 (no pass limit) or more";
  }
  if (!(limits.seconds >= 0 && limits.seconds <= kMaxRunSeconds)) {
    return refused + "seconds is " + secondsText(limits.seconds) +
           "; it must be 0 (no time limit) or more, up to " + secondsText(kMaxRunSeconds);
  }
  if (!(limits.passSeconds >= 0 && limits.passSeconds <= kMaxPassSeconds)) {
    return refused + "passSeconds is " + secondsText(limits.passSeconds) +
           "; it must be 0 (the wall clock) or more, up to " + secondsText(kMaxPassSeconds);
  }
  if (limits.passes == 0 && limits.seconds == 0) {
    return refused +
           "passes and seconds are both 0, so nothing would end a game that never quits; "
           "give a pass limit, a time limit or both";
  }
  return {};
}

// A call from a handler (some list of the engine's is running) or from inside a run (the poll
// hook, a game that started the engine itself) would destroy or take over what the running
// game still uses: it ends the process as a handler's re-entry into its own list does.
void refuseInsideRun(const char* call, int32_t line) {
  if (currentRun == nullptr && !eng::engineListRunning()) return;
  eng::rtWriteStandardError(std::string(call) +
                            ": called from a handler or inside a run, where it would destroy what "
                            "the running game uses; call it from the test between runs\n");
  rtRaiseError(kRtErrorIllegalCall, line, "game_test");
}

}  // namespace

void reset() {
  refuseInsideRun("game_test::reset", kResetInsideRunLine);
  // As at process exit: the window first, then the engine, then the runtime.
  scripted::reset();
  eng::engineReset();
  eng::rtResetPrintColumn();
  eng::rtResetRandom();
  eng::rtFailAllocationsAfter(-1);
  eng::rtUseWallClock();
}

RunResult runBounded(int32_t width, int32_t height, int32_t fullscreen, int32_t extraFlags,
                     const RunLimits& limits) {
  refuseInsideRun("game_test::runBounded", kRunInsideRunLine);
  RunResult result;
  result.failure = refusalOf(limits);
  if (!result.failure.empty()) {
    result.end = RunEnd::Refused;
    return result;
  }
  BoundedRun run{limits};
  {
    const GuardedScope guarded(run);
    result.started = engineStart(width, height, fullscreen, extraFlags);
  }
  result.end = run.end;
  result.passes = run.passes;
  result.failure = failureText(run);
  return result;
}

}  // namespace game_test

// Main-loop pass rate: the real period of an idle pass (the engine's main loop on the
// scripted driver, counting onUpdate calls for a fixed time) against a bare
// sleep_for(1 ms) loop with the timer slack at its minimum, in the same process. Also shows
// that the runtime gave the engine's thread the minimal slack, and what the default would cost.
#include <sys/prctl.h>
#include <time.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <thread>

#include <engine/engine.h>
#include "bench/drivers/result_row.h"

namespace {

using Clock = std::chrono::steady_clock;

// How long the engine's loop runs, and each of the two bare runs around it (before and
// after, so that a drift in the machine's load touches both sides alike).
constexpr auto kEngineRun = std::chrono::seconds(3);
constexpr auto kBareRun = std::chrono::milliseconds(1500);
// The kernel's default slack, for the figure that shows what the minimum saves.
constexpr unsigned long kDefaultSlackNs = 50'000;
// The least slack the kernel grants; what the engine's thread should have.
constexpr unsigned long kMinimalSlackNs = 1;
constexpr double kPeriodGoal = 1.02;

// CPU time of the calling thread, in seconds.
double threadCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

struct LoopRun {
  int64_t passes = 0;
  Clock::duration time{};
  double cpuSeconds = 0;
  // Share of one core that the loop's thread used.
  double cpuPercent() const {
    const double seconds = std::chrono::duration<double>(time).count();
    return seconds > 0 ? cpuSeconds / seconds * 100 : 0;
  }
  double periodUs() const {
    return passes == 0 ? 0
                       : std::chrono::duration<double, std::micro>(time).count() /
                             static_cast<double>(passes);
  }
  LoopRun operator+(const LoopRun& other) const {
    return {passes + other.passes, time + other.time, cpuSeconds + other.cpuSeconds};
  }
};

// A bare 1 ms sleep loop on a thread of its own with the given slack, so that the engine
// thread's setting plays no part.
LoopRun bareLoop(Clock::duration length, unsigned long slackNs) {
  LoopRun run;
  std::thread([&] {
    prctl(PR_SET_TIMERSLACK, slackNs);
    const double cpuStart = threadCpuSeconds();
    const Clock::time_point start = Clock::now();
    Clock::time_point now = start;
    while (now - start < length) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      ++run.passes;
      now = Clock::now();
    }
    run.time = now - start;
    run.cpuSeconds = threadCpuSeconds() - cpuStart;
  }).join();
  return run;
}

// Engine's thread only, filled by the handlers below.
struct EngineRun {
  LoopRun loop;
  Clock::time_point first{};
  double firstCpu = 0;
  long slackNs = -1;  // as the engine's thread had it in its first pass
};
EngineRun engineRun;

void countPass(float /*elapsed*/, int32_t /*kind*/, InputEvent* /*event*/) {
  const Clock::time_point now = Clock::now();
  if (engineRun.slackNs < 0) {
    engineRun.slackNs = prctl(PR_GET_TIMERSLACK, 0, 0, 0, 0);
    engineRun.first = now;
    engineRun.firstCpu = threadCpuSeconds();
    return;
  }
  ++engineRun.loop.passes;
  engineRun.loop.time = now - engineRun.first;
  engineRun.loop.cpuSeconds = threadCpuSeconds() - engineRun.firstCpu;
  if (engineRun.loop.time >= kEngineRun) requestQuit(0);
}

void benchInit() {
  const int32_t screen = addScreen();
  screens[screen].onUpdate += countPass;
  showScreen(screen);
}

const bool kRegistered = (onInit += benchInit, true);

}  // namespace

int main(int argc, char** argv) {
  rtStart(argc, argv);
  const long startSlack = prctl(PR_GET_TIMERSLACK, 0, 0, 0, 0);

  const LoopRun bareBefore = bareLoop(kBareRun, kMinimalSlackNs);
  engineStart(640, 480, 0, WindowFlags::NoSwitch);
  const LoopRun bareAfter = bareLoop(kBareRun, kMinimalSlackNs);
  const LoopRun bareDefault = bareLoop(kBareRun, kDefaultSlackNs);
  const LoopRun bare = bareBefore + bareAfter;

  std::printf("slack at main: %ld ns; in the engine's first pass: %ld ns\n", startSlack,
              engineRun.slackNs);
  std::printf("engine: %lld passes, bare before %.1f us, after %.1f us, default slack %.1f us\n",
              static_cast<long long>(engineRun.loop.passes), bareBefore.periodUs(),
              bareAfter.periodUs(), bareDefault.periodUs());

  bench::printRow({"timer slack of the engine's thread (ns)",
                   bench::format("%ld", engineRun.slackNs), "kernel default",
                   bench::format("%lu", kDefaultSlackNs), "-",
                   bench::format("%lu", kMinimalSlackNs),
                   bench::verdictFor(engineRun.slackNs == static_cast<long>(kMinimalSlackNs))});
  const double ratio = engineRun.loop.periodUs() / bare.periodUs();
  bench::printRow({"idle main-loop pass period (us)",
                   bench::format("%.1f", engineRun.loop.periodUs()),
                   "sleep_for(1 ms) loop, slack 1 ns", bench::format("%.1f", bare.periodUs()),
                   bench::format("%.3fx", ratio), bench::format("<= %.2fx", kPeriodGoal),
                   bench::verdictFor(ratio <= kPeriodGoal)});
  bench::printRow({"idle main loop CPU, scripted back-end (% of one core)",
                   bench::format("%.2f", engineRun.loop.cpuPercent()),
                   "sleep_for(1 ms) loop, slack 1 ns", bench::format("%.2f", bare.cpuPercent()),
                   bench::format("%.2fx", engineRun.loop.cpuPercent() / bare.cpuPercent()), "-",
                   bench::Verdict::Info});
  bench::printRow({"bare sleep_for(1 ms) period at default slack (us)",
                   bench::format("%.1f", bareDefault.periodUs()), "same loop, slack 1 ns",
                   bench::format("%.1f", bare.periodUs()),
                   bench::format("%.3fx", bareDefault.periodUs() / bare.periodUs()), "-",
                   bench::Verdict::Info});
  rtEnd(0);
}

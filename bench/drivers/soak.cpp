// The soak: random input on the demo under a private Xvfb for a given time, its resident
// memory sampled every second. Passes when the memory does not grow after the settling time
// and the demo ends with its normal exit status when closed. Sanitizer reports go to standard
// error, where scripts/soak.sh looks for them.
//
// Usage: bench_soak <demo> <seconds> [settle-seconds]
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <sys/prctl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "harness/child_process/child_process.h"
#include "harness/x11/virtual_display.h"
#include "harness/x11/x_connection.h"
#include "harness/x11/xtest_input.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Memory may move this much after settling (allocator and X library caches) and still count
// as not growing.
constexpr int64_t kGrowthToleranceKiB = 512;
// The memory is looked at once a second.
constexpr auto kSampleEvery = 1s;
// Random input events per second: far beyond a person, well within the queue's pace.
constexpr int kEventsPerSecond = 200;
constexpr auto kExitTimeout = 10s;  // a sanitizer build ends slowly
constexpr int kDemoExitStatus = 1;  // what the demo returns after the close button

int ignoreXError(Display*, XErrorEvent*) {
  return 0;
}

// Keys that type, move or modify; none of them closes the demo.
constexpr KeySym kKeys[] = {XK_a,         XK_z,         XK_1,  XK_space, XK_Return,
                            XK_Escape,    XK_Left,      XK_Up, XK_F1,    XK_Shift_L,
                            XK_Control_L, XK_BackSpace, XK_Tab};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s <demo> <seconds> [settle-seconds]\n", argv[0]);
    return 2;
  }
  prctl(PR_SET_TIMERSLACK, 1UL);
  const std::string demo = argv[1];
  const int seconds = std::atoi(argv[2]);
  const int settle = argc > 3 ? std::atoi(argv[3]) : std::min(60, seconds / 2);

  x11::VirtualDisplay display;
  if (!display.ready()) {
    std::fprintf(stderr, "soak: %s\n", display.error().c_str());
    return 1;
  }
  XSetErrorHandler(ignoreXError);
  x11::XConnection x;
  x11::XTestInput input(x);
  // Its standard error stays ours: scripts/soak.sh looks there for sanitizer reports.
  ChildProcess process(demo, {.pipeOutput = false, .shareError = true});
  const auto window = x.waitForWindow("demo", 30s);
  if (!process.started() || !window) {
    std::fprintf(stderr, "soak: the demo showed no window\n");
    return 1;
  }
  // Nothing reads the demo's standard output, a memory file; it prints nothing there.
  const x11::Rect box = x.geometry(*window);
  x.focus(*window);

  std::mt19937 random(12345);
  const auto pick = [&](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
  };
  std::vector<int64_t> samples;
  const auto start = Clock::now();
  auto nextSample = start;
  auto nextEvent = start;
  uint32_t held = 0;
  int64_t events = 0;
  while (Clock::now() - start < std::chrono::seconds(seconds)) {
    if (Clock::now() >= nextSample) {
      samples.push_back(process.residentKiB());
      nextSample += kSampleEvery;
    }
    nextEvent += std::chrono::microseconds(1'000'000 / kEventsPerSecond);
    std::this_thread::sleep_until(nextEvent);
    ++events;
    const int what = pick(0, 99);
    if (what < 70) {
      // Mostly inside the window, sometimes past its edges (leave and enter).
      input.moveTo(box.x + pick(-40, box.width + 40), box.y + pick(-40, box.height + 40));
    } else if (what < 80) {
      const uint32_t button = static_cast<uint32_t>(pick(1, 3));
      if ((held & (1u << button)) != 0) {
        input.release(button);
      } else {
        input.press(button);
      }
      held ^= 1u << button;
    } else if (what < 88) {
      if (pick(0, 1) == 0) {
        input.wheel(pick(0, 1) == 0 ? 1 : -1);
      } else {
        input.horizontalWheel(pick(0, 1) == 0 ? 1 : -1);
      }
    } else if (what < 98) {
      input.tap(kKeys[pick(0, static_cast<int>(std::size(kKeys)) - 1)]);
    } else if (what == 98) {
      x.unfocus();
    } else {
      x.focus(*window);
    }
  }
  for (uint32_t button = 1; button <= 3; ++button) {
    if ((held & (1u << button)) != 0) input.release(button);
  }

  x.sendDeleteWindow(*window);
  const auto end = process.waitForExit(kExitTimeout);
  // -1 when it did not end in time or was killed by a signal.
  const int status = end && end->exited ? end->status : -1;

  const size_t settled = std::min(samples.size() - 1, static_cast<size_t>(settle));
  const int64_t base = samples.empty() ? 0 : samples[settled];
  const int64_t peak =
      samples.empty() ? 0 : *std::max_element(samples.begin() + settled, samples.end());
  const int64_t last = samples.empty() ? 0 : samples.back();
  std::printf(
      "soak: %d s, %lld input events, %zu samples; resident KiB: first %lld, at %d s %lld, "
      "peak after %lld, last %lld; growth after settling %+lld KiB (tolerance %lld); "
      "exit status %d\n",
      seconds, static_cast<long long>(events), samples.size(),
      static_cast<long long>(samples.empty() ? 0 : samples.front()), settle,
      static_cast<long long>(base), static_cast<long long>(peak), static_cast<long long>(last),
      static_cast<long long>(peak - base), static_cast<long long>(kGrowthToleranceKiB), status);
  const bool memoryFlat = peak - base <= kGrowthToleranceKiB;
  const bool endedWell = status == kDemoExitStatus;
  std::printf("soak: %s\n", memoryFlat && endedWell ? "PASS" : "FAIL");
  return memoryFlat && endedWell ? 0 : 1;
}

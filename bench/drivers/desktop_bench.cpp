// The desktop benchmarks, on a private 1920 x 1080 Xvfb with openbox managing it:
//   switch  Alt+Enter (XTest) -> the window covers the screen and shows the frame at 2x;
//           Alt+Enter -> the 640 x 480 window back where it was, showing the frame. Against
//           the manager's own full screen of a plain X window (request -> geometry), the
//           part of every switch that is the manager's and the X server's.
//   cpu     CPU of the demo's screen over 5 s of pointer moves (a line printed per move, so
//           the text scrolls and every row changes), full screen at 2x against windowed,
//           and over 5 s idle.
// Each program's figures are measured in the same run.
//
// Usage: bench_desktop [switch|cpu ...]   (both when none is named)
#include <X11/keysym.h>
#include <sys/prctl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "bench/drivers/result_row.h"
#include "harness/child_process/child_process.h"
#include "harness/x11/ewmh.h"
#include "harness/x11/plain_window.h"
#include "harness/x11/virtual_display.h"
#include "harness/x11/wait_until.h"
#include "harness/x11/window_manager.h"
#include "harness/x11/x_connection.h"
#include "harness/x11/xtest_input.h"
#include "platform/text/text_decode.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr x11::ScreenGeometry kScreen{1920, 1080};
constexpr int32_t kFrameWidth = 640;
constexpr int32_t kFrameHeight = 480;
// Where the frame shows full screen: the largest whole factor that fits (2), centred.
constexpr x11::Rect kPicture{320, 60, 1280, 960};
constexpr const char* kTitle = "bench_desktop_demo";
constexpr const char* kShownText = "main screen shown";
// Switch rounds (there and back each); the median is kept.
constexpr int kSwitchRounds = 10;
// A switch may take at most this many times the window manager's own: the rest is the
// engine's, and a player waits on it.
constexpr double kSwitchGoal = 2.0;
// Generous for a loaded machine; a switch takes tens of milliseconds.
constexpr auto kSwitchTimeout = 5s;
// CPU: moves at 200 per second for 5 s, then as long idle.
constexpr int32_t kCpuMoves = 1000;
constexpr auto kCpuSpacing = 5ms;
constexpr auto kIdleMeasure = 5s;
// After a window shows, before measuring: lets the program settle.
constexpr auto kSettle = 500ms;
constexpr auto kExitTimeout = 3s;

double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

double msSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The first text row of the frame shown in picture, read from the screen by sampling the
// middle of each frame pixel of its first 8 rows; "" when unreadable.
std::string firstRow(x11::XConnection& x, const x11::Rect& picture) {
  const int32_t scale = picture.width / kFrameWidth;
  const x11::ScreenImage seen = x.screenPixels({picture.x, picture.y, picture.width, 8 * scale});
  if (seen.area.width != picture.width) return "";
  std::vector<uint32_t> row(static_cast<size_t>(kFrameWidth) * 8);
  for (int32_t y = 0; y < 8; ++y) {
    for (int32_t fx = 0; fx < kFrameWidth; ++fx) {
      row[static_cast<size_t>(y * kFrameWidth + fx)] =
          seen.at(picture.x + fx * scale + scale / 2, picture.y + y * scale + scale / 2);
    }
  }
  return eng::decodeTextRow(row.data(), kFrameWidth, 8, kFrameWidth, 0);
}

// The demo's screen running, its window found and showing its text.
struct Demo {
  ChildProcess process;
  ::Window window = 0;
  x11::Rect box;

  Demo(x11::XConnection& x, const std::vector<std::string>& arguments, const x11::Rect& shows)
      : process(BENCH_DESKTOP_DEMO_PATH, {.shareError = true, .arguments = arguments}) {
    if (!process.started()) return;
    const auto found = x.waitForWindow(kTitle, kSwitchTimeout);
    if (!found) return;
    if (!x11::waitUntil([&] { return firstRow(x, shows) == kShownText; }, kSwitchTimeout)) return;
    window = *found;
    box = x.geometry(window);
  }
  ~Demo() { process.kill(); }
  Demo(const Demo&) = delete;
  Demo& operator=(const Demo&) = delete;

  void close(x11::XConnection& x) {
    if (window != 0) x11::requestClose(x, window);
    process.waitForExit(kExitTimeout);
  }
};

void altEnter(x11::XTestInput& input) {
  input.keyDown(XK_Alt_L);
  input.tap(XK_Return);
  input.keyUp(XK_Alt_L);
}

void switching(x11::XConnection& x, x11::XTestInput& input) {
  const x11::Rect screen{0, 0, kScreen.width, kScreen.height};
  const x11::Rect windowed{(kScreen.width - kFrameWidth) / 2, (kScreen.height - kFrameHeight) / 2,
                           kFrameWidth, kFrameHeight};
  std::vector<double> toFull;
  std::vector<double> back;
  {
    Demo demo(x, {"switchable"}, windowed);
    if (demo.window == 0) {
      std::fprintf(stderr, "switch: the demo's window did not show its text\n");
      return;
    }
    input.moveTo(kScreen.width / 2, kScreen.height / 2);
    std::this_thread::sleep_for(kSettle);
    for (int round = 0; round < kSwitchRounds; ++round) {
      auto start = Clock::now();
      altEnter(input);
      if (!x11::waitUntil(
              [&] {
                return x.geometry(demo.window) == screen && firstRow(x, kPicture) == kShownText;
              },
              kSwitchTimeout)) {
        std::fprintf(stderr, "switch: no full screen in round %d\n", round);
        return;
      }
      toFull.push_back(msSince(start));
      start = Clock::now();
      altEnter(input);
      if (!x11::waitUntil(
              [&] {
                return x.geometry(demo.window) == demo.box && firstRow(x, demo.box) == kShownText;
              },
              kSwitchTimeout)) {
        std::fprintf(stderr, "switch: the window did not come back in round %d\n", round);
        return;
      }
      back.push_back(msSince(start));
    }
    demo.close(x);
  }
  std::vector<double> plainToFull;
  std::vector<double> plainBack;
  {
    x11::PlainWindow plain(x, "plain", windowed);
    x11::waitUntil([&] { return x11::frameOf(x, plain.window()) != plain.window(); });
    const x11::Rect box = x.geometry(plain.window());
    for (int round = 0; round < kSwitchRounds; ++round) {
      auto start = Clock::now();
      x11::requestFullscreen(x, plain.window(), true);
      x11::waitUntil([&] { return x.geometry(plain.window()) == screen; }, kSwitchTimeout);
      plainToFull.push_back(msSince(start));
      start = Clock::now();
      x11::requestFullscreen(x, plain.window(), false);
      x11::waitUntil([&] { return x.geometry(plain.window()) == box; }, kSwitchTimeout);
      plainBack.push_back(msSince(start));
    }
  }
  const double full = median(toFull);
  const double plainFull = median(plainToFull);
  const double windowedAgain = median(back);
  const double plainWindowed = median(plainBack);
  std::printf("switch: to full screen %.1f..%.1f ms, back %.1f..%.1f ms over %d rounds\n",
              *std::min_element(toFull.begin(), toFull.end()),
              *std::max_element(toFull.begin(), toFull.end()),
              *std::min_element(back.begin(), back.end()),
              *std::max_element(back.begin(), back.end()), kSwitchRounds);
  bench::printRow({"switch to full screen: Alt+Enter to the frame shown at 2x, median (ms)",
                   bench::format("%.1f", full), "openbox full screen of a plain window",
                   bench::format("%.1f", plainFull), bench::format("%.2fx", full / plainFull),
                   "<= 2x", bench::verdictFor(full <= kSwitchGoal * plainFull)});
  bench::printRow(
      {"switch back: Alt+Enter to the window showing the frame, median (ms)",
       bench::format("%.1f", windowedAgain), "openbox leaving full screen, plain window",
       bench::format("%.1f", plainWindowed), bench::format("%.2fx", windowedAgain / plainWindowed),
       "<= 2x", bench::verdictFor(windowedAgain <= kSwitchGoal * plainWindowed)});
}

struct CpuFigures {
  double moving = 0;  // % of one core
  double idle = 0;
  bool ok = false;
};

// CPU of the demo's screen while the pointer moves over `area` and then while idle.
CpuFigures cpuOf(x11::XConnection& x, x11::XTestInput& input,
                 const std::vector<std::string>& arguments, const x11::Rect& shows,
                 const x11::Rect& area) {
  CpuFigures figures;
  Demo demo(x, arguments, shows);
  if (demo.window == 0) return figures;
  std::this_thread::sleep_for(kSettle);
  double before = demo.process.cpuSeconds();
  auto start = Clock::now();
  auto next = start;
  for (int32_t i = 0; i < kCpuMoves; ++i) {
    next += kCpuSpacing;
    std::this_thread::sleep_until(next);
    // Back and forth across the area's middle, a few pixels a step.
    const int32_t step = i % 200 < 100 ? i % 100 : 100 - i % 100;
    input.moveTo(area.x + area.width / 4 + step * area.width / 200, area.y + area.height / 2);
  }
  figures.moving = (demo.process.cpuSeconds() - before) /
                   std::chrono::duration<double>(Clock::now() - start).count() * 100;
  std::this_thread::sleep_for(kSettle);
  before = demo.process.cpuSeconds();
  start = Clock::now();
  std::this_thread::sleep_for(kIdleMeasure);
  figures.idle = (demo.process.cpuSeconds() - before) /
                 std::chrono::duration<double>(Clock::now() - start).count() * 100;
  demo.close(x);
  figures.ok = true;
  return figures;
}

void cpu(x11::XConnection& x, x11::XTestInput& input) {
  const x11::Rect windowed{(kScreen.width - kFrameWidth) / 2, (kScreen.height - kFrameHeight) / 2,
                           kFrameWidth, kFrameHeight};
  const CpuFigures window = cpuOf(x, input, {}, windowed, windowed);
  const CpuFigures full = cpuOf(x, input, {"fullscreen"}, kPicture, kPicture);
  if (!window.ok || !full.ok) {
    std::fprintf(stderr, "cpu: a window did not show its text\n");
    return;
  }
  bench::printRow({"CPU printing a line per move, full screen at 2x (% of one core)",
                   bench::format("%.2f", full.moving), "windowed",
                   bench::format("%.2f", window.moving),
                   bench::format("%.2fx", full.moving / window.moving), "-", bench::Verdict::Info});
  bench::printRow({"idle CPU, full screen at 2x (% of one core)", bench::format("%.2f", full.idle),
                   "windowed", bench::format("%.2f", window.idle),
                   bench::format("%.2fx", window.idle > 0 ? full.idle / window.idle : 0.0), "-",
                   bench::Verdict::Info});
}

}  // namespace

int main(int argc, char** argv) {
  prctl(PR_SET_TIMERSLACK, 1UL);
  std::set<std::string> wanted(argv + 1, argv + argc);
  const auto wants = [&](const char* name) { return wanted.empty() || wanted.count(name) > 0; };
  x11::VirtualDisplay display(kScreen);
  if (!display.ready()) {
    std::fprintf(stderr, "bench_desktop: %s\n", display.error().c_str());
    return 1;
  }
  x11::WindowManager manager;
  if (!manager.ready()) {
    std::fprintf(stderr, "bench_desktop: %s\n", manager.error().c_str());
    return 1;
  }
  x11::XConnection x;
  x11::XTestInput input(x);
  if (!x.connected() || !input.available()) {
    std::fprintf(stderr, "bench_desktop: no X connection or no XTEST\n");
    return 1;
  }
  if (wants("switch")) switching(x, input);
  if (wants("cpu")) cpu(x, input);
  return 0;
}

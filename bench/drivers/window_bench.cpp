// The window benchmarks, under a private Xvfb with input injected through XTest:
//   latency   XTest pointer move -> the onUpdate handler that receives it (engine probe)
//   picture   XTest pointer move -> the demo's row for it on the screen, read back from the X
//             server (row_latency.h), at two spacings of the moves
//   flood     5 s of moves at 1000 per second, with button presses among them
//   idle      CPU and resident memory of the idle demo over 10 s
//   start-up  exec -> first frame on screen that shows "main screen shown"
//   close     the close button sent into a stream of button taps at 2000 events/s -> exit
// each against the bare single-thread SDL2 program (bare_sdl.cpp), measured in the same run.
// Send times are taken here and receive times in the programs, both on CLOCK_MONOTONIC.
//
// Usage: bench_window [latency|picture|flood|idle|startup|close ...]   (all when none is named)
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <engine/gfx.h>
#include "bench/drivers/record_reader.h"
#include "bench/drivers/result_row.h"
#include "bench/drivers/row_latency.h"
#include "bench/probe_record.h"
#include "harness/child_process/child_process.h"
#include "harness/x11/virtual_display.h"
#include "harness/x11/x_connection.h"
#include "harness/x11/xtest_input.h"
#include "platform/text/text_decode.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using bench::RecordReader;

// Goals.
constexpr double kLatencyP99GoalMs = 3.0;
constexpr double kLatencyRatioGoal = 2.0;
constexpr double kIdleCpuGoalPercent = 2.0;
// ... and within this much of what its 1 ms sleep alone costs: the window side adds nothing.
constexpr double kIdleCpuGoalRatio = 1.15;
constexpr int64_t kIdleMemoryGoalKiB = 4 * 1024;
constexpr double kStartupRatioGoal = 1.3;
constexpr double kCloseUnderFloodGoalMs = 100;
// "A few" events waiting: more than this many sent moves not yet seen by the handler at
// some receipt counts as a queue that backs up.
constexpr int32_t kFewEvents = 4;

// Latency: enough moves for a stable p99, spaced so that each is handled before the next.
constexpr int32_t kLatencyMoves = 400;
constexpr auto kLatencySpacing = 5ms;
// Picture latency: moves timed per program and spacing.
constexpr int32_t kPictureMoves = 200;
// Flood: 5 s at 1000 moves per second; a button goes down or up every 150 moves, cycling
// through three buttons so that no two presses of one button make a double click.
constexpr int32_t kFloodMoves = 5000;
constexpr auto kFloodSpacing = 1ms;
constexpr int32_t kFloodButtonEvery = 150;
// Idle: settle after the window shows, then measure.
constexpr auto kIdleSettle = 1s;
constexpr auto kIdleMeasure = 10s;
// Start-up: runs of each program, alternating; the median is kept.
constexpr int kStartupRuns = 7;
constexpr auto kStartupTimeout = 10s;
// Close under a flood: button taps 1 ms apart (2000 events a second, twice the main loop's
// pass rate), long enough before the close to fill the event queue; a program still running
// this long after the close lost it. Runs of each program, alternating.
constexpr auto kTapInterval = 1ms;
constexpr auto kTapsBeforeClose = 1s;
constexpr auto kCloseLost = 2s;
constexpr int kCloseRuns = 5;
// The left button (X button 1).
constexpr uint32_t kTapButton = 1;
// Time for a program to take the close button and end.
constexpr auto kExitTimeout = 3000ms;
// The programs send their records through standard output, read as they come; their
// standard error stays ours, so their complaints show beside the figures.
constexpr ChildOptions kProgramStreams{.pipeOutput = true, .shareError = true};
// After a window shows, before input: lets the engine centre its pointer and settle.
constexpr auto kWindowSettle = 300ms;
// After the last send, for the receivers to catch up.
constexpr auto kDrain = 300ms;

constexpr int32_t kWindowWidth = 640;
constexpr const char* kShownText = "main screen shown";

// Moves go to distinct drawing-area positions so that a receipt names its send; they stay
// inside the window, away from its edges.
constexpr int32_t kPathLeft = 20;
constexpr int32_t kPathTop = 20;
constexpr int32_t kPathWidth = 600;
std::pair<int32_t, int32_t> pathPoint(int32_t i) {
  return {kPathLeft + i % kPathWidth, kPathTop + i / kPathWidth};
}

// A window that is going away must not end the benchmark through Xlib's default handler.
int ignoreXError(Display*, XErrorEvent*) {
  return 0;
}

struct Sent {
  int64_t ns;
  int32_t x;  // drawing-area pixels
  int32_t y;
};

double percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const size_t rank = static_cast<size_t>(p / 100.0 * static_cast<double>(values.size() - 1) + 0.5);
  return values[std::min(rank, values.size() - 1)];
}

// The first text row of the window as the X server shows it now; "" when unreadable.
std::string firstTextRow(x11::XConnection& x, ::Window window) {
  XImage* image = XGetImage(x.display(), window, 0, 0, kWindowWidth, 8, AllPlanes, ZPixmap);
  if (image == nullptr) return "";
  std::vector<uint32_t> pixels(static_cast<size_t>(kWindowWidth) * 8);
  for (int y = 0; y < 8; ++y) {
    for (int xx = 0; xx < kWindowWidth; ++xx) {
      pixels[static_cast<size_t>(y) * kWindowWidth + xx] =
          static_cast<uint32_t>(XGetPixel(image, xx, y)) & 0x00FFFFFFu;
    }
  }
  XDestroyImage(image);
  return eng::decodeTextRow(pixels.data(), kWindowWidth, 8, kWindowWidth, 0);
}

// A benchmarked program with its window up and showing its text.
struct Running {
  ChildProcess process;
  std::optional<RecordReader> reader;
  ::Window window = 0;
  x11::Rect box;

  Running(x11::XConnection& x, const std::string& path, const std::string& title,
          std::vector<std::string> arguments = {})
      : process(path, withArguments(std::move(arguments))) {
    if (!process.started()) return;
    reader.emplace(process.outputPipe());
    const auto found = x.waitForWindow(title);
    if (!found) return;
    const auto until = Clock::now() + kStartupTimeout;
    while (firstTextRow(x, *found) != kShownText) {
      if (Clock::now() > until) return;
      std::this_thread::sleep_for(1ms);
    }
    window = *found;
    box = x.geometry(window);
  }
  // The reader ends only when the program does, so a program left running (its window never
  // showed the text) is ended before the reader is joined.
  ~Running() { process.kill(); }
  Running(const Running&) = delete;
  Running& operator=(const Running&) = delete;

  bool ready() const { return window != 0; }

  static ChildOptions withArguments(std::vector<std::string> arguments) {
    ChildOptions options = kProgramStreams;
    options.arguments = std::move(arguments);
    return options;
  }

  // Presses the close button and waits for the program to end; its exit status.
  int close(x11::XConnection& x) {
    if (window != 0) x.sendDeleteWindow(window);
    const auto end = process.waitForExit(kExitTimeout);
    process.kill();
    return end && end->exited ? end->status : -1;
  }
};

struct Matched {
  std::vector<double> latencyMs;
  // From the oldest move that a receipt carries (coalesced into it) to the receipt.
  std::vector<double> oldestLatencyMs;
  int32_t unmatched = 0;
  int32_t maxInFlight = 0;
  int64_t sumDx = 0;
  int64_t sumDy = 0;
  int32_t buttonDowns = 0;
  int32_t buttonUps = 0;
  int32_t moves = 0;
  std::optional<bench::ProbeRecord> lastMove;
};

// Pairs every move record received after `from` with the latest send to its position made
// before it was received.
Matched match(const std::vector<Sent>& sends, const std::vector<bench::ProbeRecord>& records,
              int64_t from) {
  std::map<std::pair<int32_t, int32_t>, std::vector<size_t>> byPosition;
  for (size_t i = 0; i < sends.size(); ++i) byPosition[{sends[i].x, sends[i].y}].push_back(i);
  Matched out;
  std::optional<size_t> previous;
  for (const bench::ProbeRecord& record : records) {
    if (record.receivedNs < from) continue;
    if (record.kind == EventKind::ButtonDown) ++out.buttonDowns;
    if (record.kind == EventKind::ButtonUp) ++out.buttonUps;
    if (record.kind != EventKind::MouseMove) continue;
    ++out.moves;
    out.sumDx += record.dx;
    out.sumDy += record.dy;
    out.lastMove = record;
    const auto found = byPosition.find({record.x, record.y});
    std::optional<size_t> index;
    if (found != byPosition.end()) {
      for (size_t i : found->second) {
        if (sends[i].ns <= record.receivedNs) index = i;
      }
    }
    if (!index) {
      ++out.unmatched;
      continue;
    }
    out.latencyMs.push_back(static_cast<double>(record.receivedNs - sends[*index].ns) / 1e6);
    const size_t oldest = previous && *previous < *index ? *previous + 1 : *index;
    out.oldestLatencyMs.push_back(static_cast<double>(record.receivedNs - sends[oldest].ns) / 1e6);
    previous = index;
    // Sends made before this receipt that came after the one it carries: what still waited
    // somewhere between the X server and the handler.
    const auto sentBefore = std::upper_bound(sends.begin(), sends.end(), record.receivedNs,
                                             [](int64_t t, const Sent& s) { return t < s.ns; });
    const auto inFlight =
        static_cast<int32_t>(sentBefore - sends.begin()) - 1 - static_cast<int32_t>(*index);
    out.maxInFlight = std::max(out.maxInFlight, inFlight);
  }
  return out;
}

struct MoveRun {
  Matched matched;
  std::vector<Sent> sends;
  int32_t presses = 0;
  int32_t releases = 0;
  std::pair<int32_t, int32_t> start{};
  int exitStatus = -1;
  bool ok = false;
};

// Starts the program, moves the pointer `count` times `spacing` apart along the path
// (with buttons when flooding), and collects what the program received.
MoveRun runMoves(x11::XConnection& x, x11::XTestInput& input, const std::string& path,
                 const std::string& title, int32_t count, Clock::duration spacing,
                 bool withButtons) {
  MoveRun run;
  Running program(x, path, title);
  if (!program.ready()) {
    std::fprintf(stderr, "%s: no window showing its text\n", title.c_str());
    return run;
  }
  x.focus(program.window);
  run.start = pathPoint(0);
  input.moveTo(program.box.x + run.start.first, program.box.y + run.start.second);
  std::this_thread::sleep_for(kWindowSettle);

  const int64_t from = bench::monotonicNs();
  auto next = Clock::now();
  uint32_t button = 1;
  for (int32_t i = 1; i <= count; ++i) {
    next += spacing;
    std::this_thread::sleep_until(next);
    const auto [px, py] = pathPoint(i);
    run.sends.push_back({bench::monotonicNs(), px, py});
    input.moveTo(program.box.x + px, program.box.y + py);
    if (withButtons && i % kFloodButtonEvery == 0) {
      if ((i / kFloodButtonEvery) % 2 == 1) {
        input.press(button);
        ++run.presses;
      } else {
        input.release(button);
        ++run.releases;
        button = button % 3 + 1;
      }
    }
  }
  if (run.presses > run.releases) {
    input.release(button);
    ++run.releases;
  }
  std::this_thread::sleep_for(kDrain);
  run.matched = match(run.sends, program.reader->snapshot(), from);
  run.exitStatus = program.close(x);
  run.ok = true;
  return run;
}

std::string ms(double value) {
  return bench::format("%.2f", value);
}

void latency(x11::XConnection& x, x11::XTestInput& input, const std::string& probe,
             const std::string& bare) {
  const MoveRun engine =
      runMoves(x, input, probe, "bench_probe", kLatencyMoves, kLatencySpacing, false);
  const MoveRun reference =
      runMoves(x, input, bare, "bench_bare_sdl", kLatencyMoves, kLatencySpacing, false);
  if (!engine.ok || !reference.ok) return;
  const double p50 = percentile(engine.matched.latencyMs, 50);
  const double p99 = percentile(engine.matched.latencyMs, 99);
  const double bareP50 = percentile(reference.matched.latencyMs, 50);
  const double bareP99 = percentile(reference.matched.latencyMs, 99);
  std::printf(
      "latency: engine %zu of %d moves matched (%d unmatched), max %.2f ms; bare %zu "
      "matched, max %.2f ms\n",
      engine.matched.latencyMs.size(), kLatencyMoves, engine.matched.unmatched,
      percentile(engine.matched.latencyMs, 100), reference.matched.latencyMs.size(),
      percentile(reference.matched.latencyMs, 100));
  bench::printRow({"input latency p50 (ms)", ms(p50), "bare SDL2 program", ms(bareP50),
                   bench::format("%.2fx", p50 / bareP50), "-", bench::Verdict::Info});
  const double ratio = p99 / bareP99;
  bench::printRow({"input latency p99 (ms)", ms(p99), "bare SDL2 program", ms(bareP99),
                   bench::format("%.2fx", ratio),
                   bench::format("<= %.0f ms and <= %.0fx", kLatencyP99GoalMs, kLatencyRatioGoal),
                   bench::verdictFor(p99 <= kLatencyP99GoalMs && ratio <= kLatencyRatioGoal)});
}

// Moves timed to the demo's row on the screen, against the bare program printing the same
// rows and sending them at once; one row per spacing and percentile.
void picture(x11::XConnection& x, x11::XTestInput& input, const std::string& demo,
             const std::string& bare) {
  for (const bench::Spacing& spacing : {bench::kSpacedRightAfter, bench::kSpacedAPeriodApart}) {
    bench::RowLatencies seen[2];
    const std::string paths[2] = {demo, bare};
    const std::string titles[2] = {"demo", "bench_bare_sdl"};
    for (int p = 0; p < 2; ++p) {
      Running program(x, paths[p], titles[p],
                      p == 0 ? std::vector<std::string>{} : std::vector<std::string>{"print"});
      if (!program.ready()) {
        std::fprintf(stderr, "picture: %s showed no text\n", titles[p].c_str());
        return;
      }
      seen[p] = bench::rowLatencies(x, input, program.window, program.box, spacing, kPictureMoves,
                                    titles[p].c_str());
      program.close(x);
    }
    std::printf("picture, %s: demo %zu seen (%d lost), max %.2f ms; bare %zu seen (%d lost)\n",
                spacing.name, seen[0].ms.size(), seen[0].lost, percentile(seen[0].ms, 100),
                seen[1].ms.size(), seen[1].lost);
    for (const double p : {50.0, 99.0}) {
      const double engine = percentile(seen[0].ms, p);
      const double reference = percentile(seen[1].ms, p);
      bench::printRow(
          {bench::format("input latency to the picture p%.0f, ", p) + spacing.name + " (ms)",
           ms(engine), "bare SDL2 program, drawing each move at once", ms(reference),
           bench::format("%.2fx", engine / reference), "-", bench::Verdict::Info});
    }
  }
}

void flood(x11::XConnection& x, x11::XTestInput& input, const std::string& probe,
           const std::string& bare) {
  const MoveRun engine = runMoves(x, input, probe, "bench_probe", kFloodMoves, kFloodSpacing, true);
  const MoveRun reference =
      runMoves(x, input, bare, "bench_bare_sdl", kFloodMoves, kFloodSpacing, true);
  if (!engine.ok || !reference.ok) return;
  const Matched& m = engine.matched;
  const Sent& last = engine.sends.back();
  const int64_t motionX = last.x - engine.start.first;
  const int64_t motionY = last.y - engine.start.second;
  const bool endsRight = m.lastMove && m.lastMove->x == last.x && m.lastMove->y == last.y;
  const bool motionKept = m.sumDx == motionX && m.sumDy == motionY && endsRight;
  const bool buttonsKept = m.buttonDowns == engine.presses && m.buttonUps == engine.releases;
  const double sendSeconds =
      static_cast<double>(engine.sends.back().ns - engine.sends.front().ns) / 1e9;
  std::printf(
      "flood: %zu moves sent in %.2f s (%.0f/s), %d move events received (%zu matched, "
      "%d unmatched); buttons down %d/%d up %d/%d; sum dx %lld of %lld, dy %lld of %lld; "
      "bare received %d moves\n",
      engine.sends.size(), sendSeconds, static_cast<double>(engine.sends.size()) / sendSeconds,
      m.moves, m.latencyMs.size(), m.unmatched, m.buttonDowns, engine.presses, m.buttonUps,
      engine.releases, static_cast<long long>(m.sumDx), static_cast<long long>(motionX),
      static_cast<long long>(m.sumDy), static_cast<long long>(motionY), reference.matched.moves);
  const double p99 = percentile(m.latencyMs, 99);
  const double bareP99 = percentile(reference.matched.latencyMs, 99);
  const double ratio = p99 / bareP99;
  bench::printRow({"flood latency p99 (ms)", ms(p99), "bare SDL2 program", ms(bareP99),
                   bench::format("%.2fx", ratio),
                   bench::format("<= %.0f ms and <= %.0fx", kLatencyP99GoalMs, kLatencyRatioGoal),
                   bench::verdictFor(p99 <= kLatencyP99GoalMs && ratio <= kLatencyRatioGoal)});
  const double oldestP99 = percentile(m.oldestLatencyMs, 99);
  const double bareOldestP99 = percentile(reference.matched.oldestLatencyMs, 99);
  bench::printRow({"flood latency p99 from the oldest move coalesced (ms)", ms(oldestP99),
                   "bare SDL2 program", ms(bareOldestP99),
                   bench::format("%.2fx", oldestP99 / bareOldestP99), "-", bench::Verdict::Info});
  bench::printRow({"flood: most moves sent but not yet handled", bench::format("%d", m.maxInFlight),
                   "bare SDL2 program", bench::format("%d", reference.matched.maxInFlight), "-",
                   bench::format("<= %d", kFewEvents),
                   bench::verdictFor(m.maxInFlight <= kFewEvents)});
  bench::printRow({"flood: motion (sum dx, dy) and buttons kept",
                   bench::format("%lld, %lld; %d+%d", static_cast<long long>(m.sumDx),
                                 static_cast<long long>(m.sumDy), m.buttonDowns, m.buttonUps),
                   "sent",
                   bench::format("%lld, %lld; %d+%d", static_cast<long long>(motionX),
                                 static_cast<long long>(motionY), engine.presses, engine.releases),
                   "-", "equal", bench::verdictFor(motionKept && buttonsKept)});
}

void idle(x11::XConnection& x, const std::string& demo, const std::string& bare,
          const std::string& sleepLoop) {
  // All at once: the same ten seconds of the machine for each.
  Running engine(x, demo, "demo");
  Running reference(x, bare, "bench_bare_sdl");
  ChildProcess loop(sleepLoop);
  if (!engine.ready() || !reference.ready() || !loop.started()) {
    std::fprintf(stderr, "idle: a window did not show its text, or the sleep loop did not start\n");
    return;
  }
  std::this_thread::sleep_for(kIdleSettle);
  const double engineStart = engine.process.cpuSeconds();
  const double bareStart = reference.process.cpuSeconds();
  const double loopStart = loop.cpuSeconds();
  const auto start = Clock::now();
  std::this_thread::sleep_for(kIdleMeasure);
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  const double enginePercent = (engine.process.cpuSeconds() - engineStart) / seconds * 100;
  const double barePercent = (reference.process.cpuSeconds() - bareStart) / seconds * 100;
  const double loopPercent = (loop.cpuSeconds() - loopStart) / seconds * 100;
  const int64_t engineKiB = engine.process.residentKiB();
  const int64_t bareKiB = reference.process.residentKiB();
  engine.close(x);
  reference.close(x);
  loop.kill();
  const double loopRatio = enginePercent / loopPercent;
  bench::printRow(
      {"idle CPU, both threads (% of one core)", bench::format("%.2f", enginePercent),
       "bare 1 ms sleep loop, slack 1 ns", bench::format("%.2f", loopPercent),
       bench::format("%.2fx", loopRatio),
       bench::format("<= %.2fx and <= %.0f %%", kIdleCpuGoalRatio, kIdleCpuGoalPercent),
       bench::verdictFor(loopRatio <= kIdleCpuGoalRatio && enginePercent <= kIdleCpuGoalPercent)});
  bench::printRow({"idle CPU of the bare SDL2 program (% of one core)",
                   bench::format("%.2f", barePercent), "-", "-", "-", "-", bench::Verdict::Info});
  bench::printRow(
      {"idle resident memory (MiB)", bench::format("%.1f", engineKiB / 1024.0), "bare SDL2 program",
       bench::format("%.1f", bareKiB / 1024.0),
       bench::format("%+.1f MiB", (engineKiB - bareKiB) / 1024.0),
       bench::format("<= bare + %lld MiB", static_cast<long long>(kIdleMemoryGoalKiB / 1024)),
       bench::verdictFor(engineKiB <= bareKiB + kIdleMemoryGoalKiB)});
}

// Milliseconds from just before the exec to the first time the window shows the text.
std::optional<double> startupMs(x11::XConnection& x, const std::string& path,
                                const std::string& title) {
  const int64_t start = bench::monotonicNs();
  ChildProcess process(path, kProgramStreams);
  if (!process.started()) return std::nullopt;
  RecordReader reader(process.outputPipe());
  std::optional<double> shown;
  std::optional<::Window> window;
  const auto until = Clock::now() + kStartupTimeout;
  while (Clock::now() < until) {
    if (!window) window = x.findWindow(title);
    if (window && firstTextRow(x, *window) == kShownText) {
      shown = static_cast<double>(bench::monotonicNs() - start) / 1e6;
      break;
    }
  }
  if (window) x.sendDeleteWindow(*window);
  process.waitForExit(kExitTimeout);
  process.kill();
  return shown;
}

void startup(x11::XConnection& x, const std::string& demo, const std::string& bare) {
  std::vector<double> engineMs;
  std::vector<double> bareMs;
  for (int run = 0; run < kStartupRuns; ++run) {
    if (auto t = startupMs(x, demo, "demo")) engineMs.push_back(*t);
    if (auto t = startupMs(x, bare, "bench_bare_sdl")) bareMs.push_back(*t);
  }
  if (engineMs.empty() || bareMs.empty()) {
    std::fprintf(stderr, "startup: a window never showed its text\n");
    return;
  }
  const double engine = percentile(engineMs, 50);
  const double reference = percentile(bareMs, 50);
  std::printf("startup: demo %zu runs, min %.1f max %.1f ms; bare %zu runs, min %.1f max %.1f ms\n",
              engineMs.size(), percentile(engineMs, 0), percentile(engineMs, 100), bareMs.size(),
              percentile(bareMs, 0), percentile(bareMs, 100));
  bench::printRow({"start-up: exec to \"main screen shown\" on screen, median (ms)", ms(engine),
                   "bare SDL2 program", ms(reference), bench::format("%.2fx", engine / reference),
                   bench::format("<= %.1fx", kStartupRatioGoal),
                   bench::verdictFor(engine / reference <= kStartupRatioGoal)});
}

// Milliseconds from the close button, sent into a stream of taps that goes on, to the
// program's end; nullopt when it did not end (the close was lost) or never showed.
std::optional<double> closeUnderFloodMs(x11::XConnection& x, x11::XTestInput& input,
                                        const std::string& path, const std::string& title) {
  Running program(x, path, title);
  if (!program.ready()) return std::nullopt;
  x.focus(program.window);
  input.moveTo(program.box.x + program.box.width / 2, program.box.y + program.box.height / 2);
  std::this_thread::sleep_for(kWindowSettle);
  auto next = Clock::now();
  const auto tapUntil = [&](Clock::time_point until, const std::function<bool()>& done) {
    while (Clock::now() < until && !done()) {
      next += kTapInterval;
      std::this_thread::sleep_until(next);
      input.click(kTapButton);
    }
  };
  tapUntil(Clock::now() + kTapsBeforeClose, [] { return false; });
  // In the middle of a click, as the demo's end-to-end test sends it: events right behind
  // the close.
  input.press(kTapButton);
  x.sendDeleteWindow(program.window);
  const int64_t closed = bench::monotonicNs();
  input.release(kTapButton);
  bool ended = false;
  tapUntil(Clock::now() + kCloseLost, [&] {
    ended = program.process.waitForExit(0ms).has_value();
    return ended;
  });
  if (!ended) return std::nullopt;
  return static_cast<double>(bench::monotonicNs() - closed) / 1e6;
}

void closeUnderFlood(x11::XConnection& x, x11::XTestInput& input, const std::string& demo,
                     const std::string& bare) {
  std::vector<double> engineMs;
  std::vector<double> bareMs;
  int lost = 0;
  for (int run = 0; run < kCloseRuns; ++run) {
    if (auto t = closeUnderFloodMs(x, input, demo, "demo")) {
      engineMs.push_back(*t);
    } else {
      ++lost;
    }
    if (auto t = closeUnderFloodMs(x, input, bare, "bench_bare_sdl")) bareMs.push_back(*t);
  }
  std::printf("close: demo %zu of %d runs ended (%d lost)", engineMs.size(), kCloseRuns, lost);
  if (!engineMs.empty()) {
    std::printf(", min %.1f max %.1f ms", percentile(engineMs, 0), percentile(engineMs, 100));
  }
  std::printf("; bare %zu ended\n", bareMs.size());
  if (engineMs.empty() || bareMs.empty()) return;
  const double engineMax = lost > 0 ? 0 : percentile(engineMs, 100);
  const double bareMax = percentile(bareMs, 100);
  bench::printRow(
      {"close under a tap flood: close to exit, worst of " + std::to_string(kCloseRuns) + " (ms)",
       lost > 0 ? "lost" : ms(engineMax), "bare SDL2 program", ms(bareMax),
       lost > 0 ? "-" : bench::format("%.2fx", engineMax / bareMax),
       bench::format("<= %.0f ms", kCloseUnderFloodGoalMs),
       bench::verdictFor(lost == 0 && engineMax <= kCloseUnderFloodGoalMs)});
}

}  // namespace

int main(int argc, char** argv) {
  // The injector's 1 ms pacing must not be stretched by the default slack.
  prctl(PR_SET_TIMERSLACK, 1UL);
  std::set<std::string> wanted(argv + 1, argv + argc);
  const auto wants = [&](const char* name) { return wanted.empty() || wanted.count(name) > 0; };

  x11::VirtualDisplay display;
  if (!display.ready()) {
    std::fprintf(stderr, "bench_window: %s\n", display.error().c_str());
    return 1;
  }
  XSetErrorHandler(ignoreXError);
  x11::XConnection x;
  x11::XTestInput input(x);
  if (!x.connected() || !input.available()) {
    std::fprintf(stderr, "bench_window: no X connection or no XTEST\n");
    return 1;
  }
  if (wants("latency")) latency(x, input, BENCH_PROBE_PATH, BENCH_BARE_PATH);
  if (wants("picture")) picture(x, input, BENCH_DEMO_PATH, BENCH_BARE_PATH);
  if (wants("flood")) flood(x, input, BENCH_PROBE_PATH, BENCH_BARE_PATH);
  if (wants("idle")) idle(x, BENCH_DEMO_PATH, BENCH_BARE_PATH, BENCH_SLEEP_LOOP_PATH);
  if (wants("startup")) startup(x, BENCH_DEMO_PATH, BENCH_BARE_PATH);
  if (wants("close")) closeUnderFlood(x, input, BENCH_DEMO_PATH, BENCH_BARE_PATH);
  return 0;
}

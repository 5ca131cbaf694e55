// The Windows figures under Wine: the Windows demo against the bare single-thread Win32
// program (bare_win32.cpp), all started through the build's wine-run on the X server of
// DISPLAY, where the Wine session of the prefix lives (scripts/bench.sh windows sets both up
// and ends them). Every figure is taken in three runs, each run measuring both programs;
// the table gives min/median/max of each and of their ratio.
//   latency   XTest pointer move -> the row the program prints for it read back from the
//             X server (row_latency.h), with moves 5 ms after the last row showed and with
//             moves a period or more after it
//   idle      CPU of every thread of the Wine process (schedstat nanoseconds) over 5 s,
//             against the bare program's Sleep(1) loop
//   period    the main loop's pass period as the pass counter (pass_count_game.cpp) counts
//             it over the same 5 s, against the Sleep(1) loop's period as it counts it
//   wake-ups  times the pass counter's busiest thread ran (schedstat's run count, which
//             also counts a preempted thread's return) per pass, against the Sleep(1)
//             loop's per sleep; and the same for the bare loop sleeping on a waitable timer,
//             which shows what such a sleep costs in Wine itself
//   startup   exec of wine-run -> "main screen shown" on screen
//
// Usage: bench_wine wine-run demo.exe bare.exe pass_count.exe
#include <X11/Xlib.h>
#include <dirent.h>
#include <sys/prctl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/drivers/result_row.h"
#include "bench/drivers/row_latency.h"
#include "bench/probe_record.h"
#include "harness/child_process/child_process.h"
#include "harness/x11/x_connection.h"
#include "harness/x11/xtest_input.h"
#include "platform/text/text_decode.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int kRuns = 3;
constexpr const char* kShownText = "main screen shown";
// Wine starts a program in about a second on a warm server; a cold one takes longer.
constexpr auto kShowTimeout = 20s;
constexpr int32_t kLatencyMoves = 200;
constexpr auto kSettle = 1s;
constexpr auto kIdleMeasure = 5s;
// Wine without a window manager lets a closed window go after about 2 s.
constexpr auto kExitTimeout = 4000ms;

int ignoreXError(Display*, XErrorEvent*) {
  return 0;
}

double percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const size_t rank = static_cast<size_t>(p / 100.0 * static_cast<double>(values.size() - 1) + 0.5);
  return values[std::min(rank, values.size() - 1)];
}

// The Wine process that runs a program started through wine-run: the launcher's child (the
// launcher stays, watching Wine's server); the launcher itself when it has none.
pid_t wineProcess(pid_t launcher) {
  const std::string id = std::to_string(launcher);
  std::ifstream children("/proc/" + id + "/task/" + id + "/children");
  pid_t child = 0;
  while (children >> child) {
    std::error_code error;
    const std::filesystem::path exe =
        std::filesystem::read_symlink("/proc/" + std::to_string(child) + "/exe", error);
    if (!error && exe.filename().string().rfind("wine", 0) == 0) return child;
  }
  return launcher;
}

// A Windows program under wine-run with its window up and showing its text.
struct Running {
  ChildProcess process;
  ::Window window = 0;
  x11::Rect box;
  std::optional<double> shownMs;

  Running(x11::XConnection& x, const std::string& wineRun, const std::string& exe,
          const std::string& title, std::vector<std::string> extra = {})
      : process(wineRun, ChildOptions{.shareError = true, .arguments = withExe(exe, extra)}) {
    const int64_t start = bench::monotonicNs();
    if (!process.started() || title.empty()) return;
    const auto until = Clock::now() + kShowTimeout;
    std::optional<::Window> found;
    while (Clock::now() < until) {
      if (!found) found = x.findWindow(title);
      if (found && bench::textRowAt(x, *found, 0) == kShownText) {
        shownMs = static_cast<double>(bench::monotonicNs() - start) / 1e6;
        window = *found;
        box = x.geometry(window);
        return;
      }
      std::this_thread::sleep_for(1ms);
    }
  }
  ~Running() {
    if (window != 0) {
      x11::XConnection closer;
      closer.sendDeleteWindow(window);
      if (process.waitForExit(kExitTimeout)) return;
    }
    process.kill();
  }
  Running(const Running&) = delete;
  Running& operator=(const Running&) = delete;

  // The program's own process, whose threads the figures count.
  pid_t wine() const { return wineProcess(process.pid()); }

  static std::vector<std::string> withExe(const std::string& exe,
                                          const std::vector<std::string>& extra) {
    std::vector<std::string> all{exe};
    all.insert(all.end(), extra.begin(), extra.end());
    return all;
  }
};

struct Figures {
  // By spacing: kSpacedRightAfter, then kSpacedAPeriodApart.
  std::vector<double> latencyP50[2];
  std::vector<double> latencyP99[2];
  std::vector<double> idlePercent;
  std::vector<double> periodMs;
  std::vector<double> wakesPerPass;
  std::vector<double> startupMs;
};

// Per-thread schedstat of a process: total ns on a CPU, total times run.
struct Sched {
  int64_t cpuNs = 0;
  int64_t busiestRuns = 0;  // the thread that ran most often
  std::vector<std::pair<int, int64_t>> runs;
};

Sched schedOf(pid_t pid) {
  Sched out;
  const std::string dir = "/proc/" + std::to_string(pid) + "/task";
  DIR* tasks = opendir(dir.c_str());
  if (tasks == nullptr) return out;
  while (dirent* entry = readdir(tasks)) {
    if (entry->d_name[0] == '.') continue;
    std::ifstream in(dir + "/" + entry->d_name + "/schedstat");
    int64_t onCpu = 0;
    int64_t waiting = 0;
    int64_t timesRun = 0;
    if (!(in >> onCpu >> waiting >> timesRun)) continue;
    out.cpuNs += onCpu;
    out.runs.emplace_back(std::atoi(entry->d_name), timesRun);
  }
  closedir(tasks);
  return out;
}

// Wake-ups of the thread that woke most between two samples.
int64_t busiestRuns(const Sched& before, const Sched& after) {
  int64_t most = 0;
  for (const auto& [tid, runs] : after.runs) {
    int64_t was = 0;
    for (const auto& [t, r] : before.runs) {
      if (t == tid) was = r;
    }
    most = std::max(most, runs - was);
  }
  return most;
}

// A counting program's newest "<seconds> <count>" line; nullopt before its first.
std::optional<std::pair<double, int64_t>> lastCount(const ChildProcess& counter) {
  std::istringstream in(counter.standardOutput());
  std::optional<std::pair<double, int64_t>> last;
  double seconds = 0;
  int64_t count = 0;
  while (in >> seconds >> count) last = std::make_pair(seconds, count);
  return last;
}

// A counting program over a measure: its schedstat and count at the start, then its figures.
struct Counted {
  const Running& program;
  Sched schedBefore;
  std::optional<std::pair<double, int64_t>> countBefore;
  double periodMs = 0;
  double wakesPerCount = 0;

  explicit Counted(const Running& running)
      : program(running),
        schedBefore(schedOf(running.wine())),
        countBefore(lastCount(running.process)) {}
  // At the end of a measure of `seconds`; false when the program counted nothing over it.
  bool finish(double seconds) {
    const Sched schedAfter = schedOf(program.wine());
    const auto countAfter = lastCount(program.process);
    if (!countBefore || !countAfter || countAfter->second <= countBefore->second) return false;
    // The period from the program's own lines, which bound a span up to a second off the
    // measure's; the runs over the measure itself, as a rate, times that period.
    periodMs = (countAfter->first - countBefore->first) * 1e3 /
               static_cast<double>(countAfter->second - countBefore->second);
    const double runsPerMs =
        static_cast<double>(busiestRuns(schedBefore, schedAfter)) / (seconds * 1e3);
    wakesPerCount = runsPerMs * periodMs;
    return true;
  }
};

std::string spread(const std::vector<double>& v, const char* pattern = "%.2f") {
  return bench::format(pattern, percentile(v, 0)) + " / " +
         bench::format(pattern, percentile(v, 50)) + " / " +
         bench::format(pattern, percentile(v, 100));
}

std::vector<double> ratios(const std::vector<double>& a, const std::vector<double>& b) {
  std::vector<double> out;
  for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) out.push_back(a[i] / b[i]);
  return out;
}

void row(const std::string& figure, const std::vector<double>& engine, const std::string& refName,
         const std::vector<double>& reference) {
  bench::printRow({figure, spread(engine), refName, spread(reference),
                   spread(ratios(engine, reference), "%.2fx"), "-", bench::Verdict::Info});
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: bench_wine wine-run demo.exe bare.exe pass_count.exe\n");
    return 2;
  }
  prctl(PR_SET_TIMERSLACK, 1UL);
  const std::string wineRun = argv[1];
  const std::string demo = argv[2];
  const std::string bare = argv[3];
  const std::string passCount = argv[4];
  XSetErrorHandler(ignoreXError);
  x11::XConnection x;
  x11::XTestInput input(x);
  if (!x.connected() || !input.available()) {
    std::fprintf(stderr, "bench_wine: no X connection or no XTEST\n");
    return 1;
  }
  Figures engine;
  Figures reference;
  std::vector<double> timerLoopWakes;  // per sleep of the bare loop on a waitable timer
  for (int run = 0; run < kRuns; ++run) {
    {
      // Start-up and latency: one program at a time, each window alone on the screen.
      // One program's start-up and latencies at both spacings; false if it never showed its
      // text.
      const auto measure = [&](const std::string& exe, const char* title, const char* name,
                               Figures& figures) {
        Running program(x, wineRun, exe, title);
        if (!program.shownMs) {
          std::fprintf(stderr, "bench_wine: the %s never showed its text\n", name);
          return false;
        }
        figures.startupMs.push_back(*program.shownMs);
        for (int s = 0; s < 2; ++s) {
          const bench::Spacing& spacing =
              s == 0 ? bench::kSpacedRightAfter : bench::kSpacedAPeriodApart;
          const bench::RowLatencies seen = bench::rowLatencies(
              x, input, program.window, program.box, spacing, kLatencyMoves, name);
          std::printf("run %d: latency of the %s, %s: %zu seen, %d lost, max %.2f ms\n", run + 1,
                      name, spacing.name, seen.ms.size(), seen.lost, percentile(seen.ms, 100));
          figures.latencyP50[s].push_back(percentile(seen.ms, 50));
          figures.latencyP99[s].push_back(percentile(seen.ms, 99));
        }
        return true;
      };
      if (!measure(demo, "demo", "demo", engine) ||
          !measure(bare, "bench_bare_win32", "bare program", reference)) {
        return 1;
      }
      std::printf("run %d: start-up demo %.0f ms, bare %.0f ms\n", run + 1, engine.startupMs.back(),
                  reference.startupMs.back());
    }
    {
      // Idle, pass period and wake-ups: all at once, the same seconds of the machine for each.
      Running program(x, wineRun, demo, "demo");
      Running counter(x, wineRun, passCount, "bench_pass_count");
      Running loop(x, wineRun, bare, "", {"sleep"});
      Running timerLoop(x, wineRun, bare, "", {"timer"});
      if (!program.shownMs || !counter.shownMs || !loop.process.started() ||
          !timerLoop.process.started()) {
        std::fprintf(stderr,
                     "bench_wine: idle: the demo, the pass counter or a loop did not start\n");
        return 1;
      }
      std::this_thread::sleep_for(kSettle);
      const Sched engineBefore = schedOf(program.wine());
      const Sched loopBefore = schedOf(loop.wine());
      Counted passes(counter);
      Counted sleeps(loop);
      Counted timerSleeps(timerLoop);
      const auto start = Clock::now();
      std::this_thread::sleep_for(kIdleMeasure);
      const Sched engineAfter = schedOf(program.wine());
      const Sched loopAfter = schedOf(loop.wine());
      const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
      if (!passes.finish(seconds) || !sleeps.finish(seconds) || !timerSleeps.finish(seconds)) {
        std::fprintf(stderr, "bench_wine: the pass counter or a loop wrote no counts\n");
        return 1;
      }
      engine.idlePercent.push_back(static_cast<double>(engineAfter.cpuNs - engineBefore.cpuNs) /
                                   1e9 / seconds * 100);
      reference.idlePercent.push_back(static_cast<double>(loopAfter.cpuNs - loopBefore.cpuNs) /
                                      1e9 / seconds * 100);
      engine.periodMs.push_back(passes.periodMs);
      reference.periodMs.push_back(sleeps.periodMs);
      engine.wakesPerPass.push_back(passes.wakesPerCount);
      reference.wakesPerPass.push_back(sleeps.wakesPerCount);
      timerLoopWakes.push_back(timerSleeps.wakesPerCount);
      std::printf(
          "run %d: idle demo %.2f %% (%zu threads), sleep loop %.2f %% (%zu threads); "
          "period: passes %.3f ms, Sleep(1) %.3f ms, timer %.3f ms; wake-ups: per pass "
          "%.2f, per Sleep(1) %.2f, per timer sleep %.2f\n",
          run + 1, engine.idlePercent.back(), engineAfter.runs.size(), reference.idlePercent.back(),
          loopAfter.runs.size(), passes.periodMs, sleeps.periodMs, timerSleeps.periodMs,
          passes.wakesPerCount, sleeps.wakesPerCount, timerSleeps.wakesPerCount);
      loop.process.kill();
      timerLoop.process.kill();
    }
    std::fflush(stdout);
  }
  const std::string bareName = "bare Win32 program";
  for (int s = 0; s < 2; ++s) {
    const std::string spacing =
        s == 0 ? bench::kSpacedRightAfter.name : bench::kSpacedAPeriodApart.name;
    row("Wine: input latency to the picture p50, " + spacing + " (ms)", engine.latencyP50[s],
        bareName, reference.latencyP50[s]);
    row("Wine: input latency to the picture p99, " + spacing + " (ms)", engine.latencyP99[s],
        bareName, reference.latencyP99[s]);
  }
  row("Wine: idle CPU, every thread (% of one core)", engine.idlePercent, "bare Sleep(1) loop",
      reference.idlePercent);
  row("Wine: pass period, counted by the pass counter's update handler (ms)", engine.periodMs,
      "bare Sleep(1) loop, counted", reference.periodMs);
  row("Wine: wake-ups of the busiest thread per pass", engine.wakesPerPass,
      "bare Sleep(1) loop, per sleep", reference.wakesPerPass);
  row("Wine: wake-ups per 1 ms sleep of a bare loop on a waitable timer", timerLoopWakes,
      "bare Sleep(1) loop, per sleep", reference.wakesPerPass);
  row("Wine: start-up, exec to \"main screen shown\" on screen (ms)", engine.startupMs, bareName,
      reference.startupMs);
  return 0;
}

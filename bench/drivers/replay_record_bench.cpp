// What recording costs: the engine's main loop on the scripted driver with replayRecord
// against the same loop without it, runs taken by turns in one process (three of each), as
// thread CPU time per pass and as pass period; and the recording's size per hour of play at
// the pass rate measured.
#include <time.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include <engine/engine.h>
#include <engine/game_test.h>
#include <engine/input.h>
#include <engine/replay.h>
#include <engine/scripted.h>
#include "bench/drivers/result_row.h"

namespace {

// Each run's length: long enough for thousands of passes, short enough for six runs.
constexpr double kRunSeconds = 1.5;
constexpr int kRuns = 3;
// Recording may add at most this much to a pass's CPU time, measured against the whole pass.
constexpr double kCostGoalPercent = 3.0;
constexpr double kSecondsPerHour = 3600;
constexpr double kBytesPerMb = 1e6;

double threadCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// Engine's thread only.
const char* recordTo = nullptr;

// A game that does what a game does with the engine every pass: reads input and the count
// of frames shown, and moves the pointer now and then.
void update(float /*elapsed*/, int32_t /*kind*/, InputEvent* /*event*/) {
  static_cast<void>(inputKeyHeld(0x4B));
  static_cast<void>(inputPointer());
  static_cast<void>(gfxFramesShown());
}

void benchInit() {
  replayRecord(recordTo);
  const int32_t screen = addScreen();
  screens[screen].onUpdate += update;
  showScreen(screen);
}

struct Run {
  int32_t passes = 0;
  double cpuSeconds = 0;
  double wallSeconds = 0;
  double cpuUsPerPass() const { return cpuSeconds / passes * 1e6; }
  double periodUs() const { return wallSeconds / passes * 1e6; }
};

Run runOnce(const char* path) {
  game_test::reset();
  recordTo = path;
  onInit += benchInit;
  // A key and pointer motion now and then, as a player gives them.
  scripted::setPollHook([](int32_t poll) {
    if (poll % 50 == 0) scripted::postEvent({EventKind::MouseMove, {poll % 640, 240, 1, 0}});
    if (poll % 200 == 0) scripted::postEvent({EventKind::KeyDown, {0x4B, 0}});
    if (poll % 200 == 100) scripted::postEvent({EventKind::KeyUp, {0x4B, 0}});
  });
  const double cpuStart = threadCpuSeconds();
  timespec start{}, end{};
  clock_gettime(CLOCK_MONOTONIC, &start);
  const game_test::RunResult result =
      game_test::runBounded(640, 480, 0, WindowFlags::NoSwitch, {.seconds = kRunSeconds});
  clock_gettime(CLOCK_MONOTONIC, &end);
  Run run;
  run.passes = result.passes;
  run.cpuSeconds = threadCpuSeconds() - cpuStart;
  run.wallSeconds = static_cast<double>(end.tv_sec - start.tv_sec) +
                    static_cast<double>(end.tv_nsec - start.tv_nsec) / 1e9;
  game_test::reset();  // closes the window: the recording is complete
  return run;
}

template <typename Field>
std::string minMedianMax(std::array<Run, kRuns> runs, Field field) {
  std::sort(runs.begin(), runs.end(),
            [&](const Run& a, const Run& b) { return field(a) < field(b); });
  return bench::format("%.2f / %.2f / %.2f", field(runs[0]), field(runs[1]), field(runs[2]));
}

template <typename Field>
double median(std::array<Run, kRuns> runs, Field field) {
  std::sort(runs.begin(), runs.end(),
            [&](const Run& a, const Run& b) { return field(a) < field(b); });
  return field(runs[1]);
}

}  // namespace

int main(int argc, char** argv) {
  rtStart(argc, argv);
  const std::string file =
      (std::filesystem::temp_directory_path() / "replay_record_bench.replay").string();
  std::array<Run, kRuns> plain{}, recording{};
  std::array<double, kRuns> bytesPerPass{};
  for (int i = 0; i < kRuns; ++i) {
    plain[i] = runOnce(nullptr);
    recording[i] = runOnce(file.c_str());
    bytesPerPass[i] = static_cast<double>(std::filesystem::file_size(file)) / recording[i].passes;
  }
  std::filesystem::remove(file);
  const auto cpu = [](const Run& r) { return r.cpuUsPerPass(); };
  const auto period = [](const Run& r) { return r.periodUs(); };
  const double added = median(recording, cpu) - median(plain, cpu);
  const double costPercent = added / median(recording, period) * 100;
  std::sort(bytesPerPass.begin(), bytesPerPass.end());
  const double mbPerHour =
      bytesPerPass[1] * (kSecondsPerHour * 1e6 / median(recording, period)) / kBytesPerMb;
  std::printf("recording: %.2f bytes a pass (min %.2f, max %.2f)\n", bytesPerPass[1],
              bytesPerPass[0], bytesPerPass[2]);

  bench::printRow({"main-loop pass CPU while recording (us, min / median / max)",
                   minMedianMax(recording, cpu), "same loop, not recording",
                   minMedianMax(plain, cpu),
                   bench::format("%.3fx", median(recording, cpu) / median(plain, cpu)), "-",
                   bench::Verdict::Info});
  bench::printRow({"CPU recording adds, % of a pass", bench::format("%.3f", costPercent),
                   "pass period while recording (us)",
                   bench::format("%.1f", median(recording, period)), "-",
                   bench::format("<= %.0f%%", kCostGoalPercent),
                   bench::verdictFor(costPercent <= kCostGoalPercent)});
  bench::printRow({"pass period while recording (us, min / median / max)",
                   minMedianMax(recording, period), "same loop, not recording",
                   minMedianMax(plain, period),
                   bench::format("%.3fx", median(recording, period) / median(plain, period)), "-",
                   bench::Verdict::Info});
  bench::printRow({"recording size per hour of play at this pass rate (MB)",
                   bench::format("%.1f", mbPerHour), "bytes a pass",
                   bench::format("%.2f", bytesPerPass[1]), "-", "-", bench::Verdict::Info});
  rtEnd(0);
}

// Printing many lines at once: lines per second for a pass that prints one 64-line text
// (one scroll of the frame by all the rows it needs), against the same 64 lines printed one
// call each (one scroll per line), on a 640 x 480 window of the scripted driver. Min, median
// and max of three runs.
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <string>

#include <engine/gfx.h>
#include <engine/rt.h>

#include "bench/drivers/result_row.h"

namespace {

constexpr int kLinesPerPass = 64;
constexpr int kRuns = 3;
// Long enough per run for a steady rate, short enough for the whole bench.
constexpr double kRunSeconds = 0.5;
// Goal: one scroll per print makes the 64-line pass at least this much faster.
constexpr double kSpeedUpGoal = 4.0;

using Clock = std::chrono::steady_clock;

template <typename Pass>
double linesPerSecond(const Pass& pass) {
  int64_t lines = 0;
  const Clock::time_point start = Clock::now();
  std::chrono::duration<double> elapsed{};
  do {
    pass();
    lines += kLinesPerPass;
    elapsed = Clock::now() - start;
  } while (elapsed.count() < kRunSeconds);
  return static_cast<double>(lines) / elapsed.count();
}

struct Spread {
  double min, median, max;
};

template <typename Pass>
Spread measure(const Pass& pass) {
  std::array<double, kRuns> rates{};
  for (double& rate : rates) rate = linesPerSecond(pass);
  std::sort(rates.begin(), rates.end());
  return {rates.front(), rates[kRuns / 2], rates.back()};
}

}  // namespace

int main(int argc, char** argv) {
  rtStart(argc, argv);
  if (gfxOpenWindow(640, 480, 32, 1, WindowFlags::NoSwitch, 0) != GfxResult::Ok) return 1;
  std::array<std::string, kLinesPerPass> lines;
  std::string text;
  for (int i = 0; i < kLinesPerPass; ++i) {
    lines[i] = "line " + std::to_string(i) + " of a pass that prints sixty-four of them\r\n";
    text += lines[i];
  }
  const Spread once = measure([&] { rtPrintText(0, text, 0); });
  const Spread perLine = measure([&] {
    for (const std::string& line : lines) rtPrintText(0, line, 0);
  });
  std::printf("64-line text in one print: %.0f / %.0f / %.0f lines/s (min/median/max)\n", once.min,
              once.median, once.max);
  std::printf("one print per line:        %.0f / %.0f / %.0f lines/s\n", perLine.min,
              perLine.median, perLine.max);
  const double ratio = once.median / perLine.median;
  bench::printRow({"lines/s, a pass printing a 64-line text (min/median/max)",
                   bench::format("%.0f/%.0f/%.0f", once.min, once.median, once.max),
                   "the same lines, one print each",
                   bench::format("%.0f/%.0f/%.0f", perLine.min, perLine.median, perLine.max),
                   bench::format("%.1fx", ratio), bench::format(">= %.0fx", kSpeedUpGoal),
                   bench::verdictFor(ratio >= kSpeedUpGoal)});
  rtEnd(0);
}

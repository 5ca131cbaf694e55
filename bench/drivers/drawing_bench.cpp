// The drawing benchmark, under a private Xvfb: a game that draws every frame the window
// shows and no other (bench_drawing_game, paced by gfxFramesShown) against the bare SDL2
// program drawing the same picture every 10 ms, the engine's refresh period, on a timer of
// its own (bench_bare_sdl draw), at sizes from 320 x 240 to 3840 x 2160. Both write every
// pixel of each frame. The game runs its main loop frame-paced (WindowFlags::FramePaced), as
// a game drawing this way opts to, and plain. Per size, over three runs (each runs every
// program, one after the other):
//   CPU per frame shown, the frame-paced game against bare (goals: <= 1.15x at 320 x 240 and
//     640 x 480, <= 1.05x at 1920 x 1080), the plain loop's beside it; the X server's CPU
//     beside that, since the two programs hand it different work (the engine sends only
//     changed rows)
//   judder of the frame-paced game: the square's advance per frame shown, standard
//     deviation over its mean, where a frame shown again counts as no advance (goal <= the
//     bare program's)
//   frames shown per second and the frame-paced loop's passes per frame (detail)
//   main-loop passes per second while the game draws only the square's rows (the loop marks
//     every row on every pass, so the window compares the whole frame for every frame it
//     shows), against the same at 1280 x 720 (goal: unchanged by the frame's size); and the
//     same for the game drawing every pixel (detail)
// printed as median (min to max).
//
// Usage: bench_drawing
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bench/drawing_scene.h"
#include "bench/drivers/record_reader.h"
#include "bench/drivers/result_row.h"
#include "bench/probe_record.h"
#include "harness/child_process/child_process.h"
#include "harness/x11/virtual_display.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int kRuns = 3;
// Room for a 3840 x 2160 window with its place on the screen.
constexpr x11::ScreenGeometry kScreen{4096, 2304};
// A program that has not drawn by then did not start.
constexpr auto kFirstFrameTimeout = 10s;
// After the first frame, before measuring: the window is up and the loop in its pace.
constexpr auto kSettle = 1s;
constexpr auto kMeasure = 3s;
constexpr ChildOptions kStreams{.pipeOutput = true, .shareError = true};

struct Size {
  int32_t width;
  int32_t height;
  double cpuRatioGoal;  // engine / bare CPU per frame; 0: none at this size
};
constexpr Size kSizes[] = {
    {320, 240, 1.15}, {640, 480, 1.15}, {1280, 720, 0}, {1920, 1080, 1.05}, {3840, 2160, 0}};
// The size whose pass rate the others' are set against.
constexpr int32_t kPassRateReferenceWidth = 1280;
// Passes per second within this fraction of the reference size's count as unchanged: runs of
// one size differ by about as much on a shared machine.
constexpr double kPassRateGoal = 0.9;

struct Run {
  bool ok = false;
  double cpuPerFrameUs = 0;
  double withServerPerFrameUs = 0;  // the program's and the X server's
  double framesPerSecond = 0;
  double judderPercent = 0;
  double passesPerSecond = 0;  // the engine's main loop (0 for the bare program)
};

// The square's advance over each frame shown, from records of the frames drawn: a drawing
// n frames after the last shows n steps on, the n - 1 frames between repeat the last one.
double judderPercent(const std::vector<bench::ProbeRecord>& drawn) {
  std::vector<double> advances;
  for (size_t i = 1; i < drawn.size(); ++i) {
    const int64_t frames = static_cast<int64_t>(static_cast<uint32_t>(drawn[i].pass) -
                                                static_cast<uint32_t>(drawn[i - 1].pass));
    if (frames <= 0) continue;
    advances.insert(advances.end(), static_cast<size_t>(frames - 1), 0.0);
    advances.push_back(static_cast<double>(frames * bench::kSquareStep));
  }
  if (advances.size() < 2) return 0;
  double mean = 0;
  for (const double a : advances) mean += a;
  mean /= static_cast<double>(advances.size());
  double variance = 0;
  for (const double a : advances) variance += (a - mean) * (a - mean);
  variance /= static_cast<double>(advances.size() - 1);
  return mean > 0 ? std::sqrt(variance) / mean * 100 : 0;
}

Run measure(pid_t server, const std::string& program, const std::vector<std::string>& arguments) {
  ChildOptions options = kStreams;
  options.arguments = arguments;
  ChildProcess process(program, options);
  Run run;
  if (!process.started()) {
    std::fprintf(stderr, "drawing: %s did not start: %s\n", program.c_str(),
                 process.error().c_str());
    return run;
  }
  std::optional<bench::RecordReader> reader(std::in_place, process.outputPipe());
  const auto until = Clock::now() + kFirstFrameTimeout;
  while (reader->snapshot().empty() && Clock::now() < until) {
    std::this_thread::sleep_for(10ms);
  }
  if (!reader->snapshot().empty()) {
    std::this_thread::sleep_for(kSettle);
    const size_t from = reader->snapshot().size();
    const double cpuStart = process.cpuSeconds();
    const double serverStart = processCpuSeconds(server);
    const auto start = Clock::now();
    std::this_thread::sleep_for(kMeasure);
    const double cpu = process.cpuSeconds() - cpuStart;
    const double serverCpu = processCpuSeconds(server) - serverStart;
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const std::vector<bench::ProbeRecord> all = reader->snapshot();
    const std::vector<bench::ProbeRecord> drawn(all.begin() + static_cast<ptrdiff_t>(from),
                                                all.end());
    if (drawn.size() >= 2) {
      const double frames = static_cast<double>(static_cast<uint32_t>(drawn.back().pass) -
                                                static_cast<uint32_t>(drawn.front().pass));
      run.ok = frames > 0;
      run.cpuPerFrameUs = frames > 0 ? cpu / frames * 1e6 : 0;
      run.withServerPerFrameUs = frames > 0 ? (cpu + serverCpu) / frames * 1e6 : 0;
      run.framesPerSecond = frames / seconds;
      run.passesPerSecond = static_cast<double>(static_cast<uint32_t>(drawn.back().y) -
                                                static_cast<uint32_t>(drawn.front().y)) /
                            seconds;
      run.judderPercent = judderPercent(drawn);
    }
  }
  process.kill();
  reader.reset();
  if (!run.ok) std::fprintf(stderr, "drawing: %s drew no frames to measure\n", program.c_str());
  return run;
}

struct Spread {
  double min = 0;
  double median = 0;
  double max = 0;
};

template <typename Field>
Spread spread(const std::vector<Run>& runs, Field field) {
  std::vector<double> values;
  for (const Run& r : runs) values.push_back(field(r));
  std::sort(values.begin(), values.end());
  return {values.front(), values[values.size() / 2], values.back()};
}

std::string cell(const Spread& s, const char* unitFormat) {
  const std::string m = bench::format(unitFormat, s.median);
  const std::string lo = bench::format(unitFormat, s.min);
  const std::string hi = bench::format(unitFormat, s.max);
  return m + " (" + lo + " to " + hi + ")";
}

// One size's runs of every program.
struct SizeRuns {
  Size size{};
  std::vector<Run> paced;   // drawing every pixel of each frame, the loop frame-paced
  std::vector<Run> engine;  // the same, the plain loop
  std::vector<Run> square;  // drawing the square's rows, the plain loop
  std::vector<Run> bare;
  bool ok = false;
};

void printSize(const SizeRuns& r, double referencePasses) {
  const std::string w = std::to_string(r.size.width);
  const std::string h = std::to_string(r.size.height);
  const std::string at = " at " + w + " x " + h;
  const auto field = [](double Run::*member) {
    return [member](const Run& run) { return run.*member; };
  };
  const Spread pacedCpu = spread(r.paced, field(&Run::cpuPerFrameUs));
  const Spread engineCpu = spread(r.engine, field(&Run::cpuPerFrameUs));
  const Spread bareCpu = spread(r.bare, field(&Run::cpuPerFrameUs));
  const Spread pacedTotal = spread(r.paced, field(&Run::withServerPerFrameUs));
  const Spread bareTotal = spread(r.bare, field(&Run::withServerPerFrameUs));
  const Spread engineJudder = spread(r.paced, field(&Run::judderPercent));
  const Spread bareJudder = spread(r.bare, field(&Run::judderPercent));
  const Spread engineRate = spread(r.paced, field(&Run::framesPerSecond));
  const Spread bareRate = spread(r.bare, field(&Run::framesPerSecond));
  const Spread squarePasses = spread(r.square, field(&Run::passesPerSecond));
  const Spread enginePasses = spread(r.engine, field(&Run::passesPerSecond));
  std::vector<Run> pacedPerFrame = r.paced;
  for (Run& run : pacedPerFrame) run.passesPerSecond /= run.framesPerSecond;
  const Spread pacedPasses = spread(pacedPerFrame, field(&Run::passesPerSecond));
  const double cpuRatio = pacedCpu.median / bareCpu.median;
  const char* reference = "bare SDL2 program, same frames every 10 ms";
  const double goal = r.size.cpuRatioGoal;
  bench::printRow({"drawing every shown frame" + at + ": CPU per frame, frame-paced loop (us)",
                   cell(pacedCpu, "%.1f"), reference, cell(bareCpu, "%.1f"),
                   bench::format("%.2fx", cpuRatio),
                   goal > 0 ? bench::format("<= %.2fx", goal) : "-",
                   goal > 0 ? bench::verdictFor(cpuRatio <= goal) : bench::Verdict::Info});
  bench::printRow({"drawing every shown frame" + at + ": CPU per frame, plain loop (us)",
                   cell(engineCpu, "%.1f"), reference, cell(bareCpu, "%.1f"),
                   bench::format("%.2fx", engineCpu.median / bareCpu.median), "-",
                   bench::Verdict::Info});
  bench::printRow({"drawing every shown frame" + at +
                       ": CPU per frame with the X server's, frame-paced loop (us)",
                   cell(pacedTotal, "%.1f"), reference, cell(bareTotal, "%.1f"),
                   bench::format("%.2fx", pacedTotal.median / bareTotal.median), "-",
                   bench::Verdict::Info});
  bench::printRow({"drawing every shown frame" + at + ": frame-paced loop's passes per frame",
                   cell(pacedPasses, "%.2f"), "-", "-", "-", "-", bench::Verdict::Info});
  bench::printRow({"drawing every shown frame" + at + ": motion judder (% of the advance)",
                   cell(engineJudder, "%.1f"), reference, cell(bareJudder, "%.1f"), "-", "<= bare",
                   bench::verdictFor(engineJudder.median <= bareJudder.median)});
  bench::printRow({"drawing every shown frame" + at + ": frames shown per second",
                   cell(engineRate, "%.1f"), reference, cell(bareRate, "%.1f"), "-", "-",
                   bench::Verdict::Info});
  const std::string passReference =
      "the same at " + std::to_string(kPassRateReferenceWidth) + " x 720";
  const double passRatio = referencePasses > 0 ? squarePasses.median / referencePasses : 0;
  bench::printRow(
      {"main-loop passes/s" + at + ", drawing the square's rows", cell(squarePasses, "%.0f"),
       passReference, bench::format("%.0f", referencePasses), bench::format("%.2fx", passRatio),
       bench::format(">= %.1fx", kPassRateGoal), bench::verdictFor(passRatio >= kPassRateGoal)});
  bench::printRow({"main-loop passes/s" + at + ", drawing every pixel of each frame",
                   cell(enginePasses, "%.0f"), "-", "-", "-", "-", bench::Verdict::Info});
}

}  // namespace

int main() {
  x11::VirtualDisplay display(kScreen);
  if (!display.ready()) {
    std::fprintf(stderr, "drawing: %s\n", display.error().c_str());
    return 1;
  }
  std::vector<SizeRuns> sizes;
  for (const Size size : kSizes) {
    const std::string w = std::to_string(size.width);
    const std::string h = std::to_string(size.height);
    SizeRuns r;
    r.size = size;
    for (int i = 0; i < kRuns; ++i) {
      r.paced.push_back(measure(display.pid(), BENCH_DRAWING_GAME_PATH, {w, h, "paced"}));
      r.engine.push_back(measure(display.pid(), BENCH_DRAWING_GAME_PATH, {w, h}));
      r.square.push_back(measure(display.pid(), BENCH_DRAWING_GAME_PATH, {w, h, "square"}));
      r.bare.push_back(measure(display.pid(), BENCH_BARE_PATH, {"draw", w, h}));
    }
    const auto failed = [](const Run& run) { return !run.ok; };
    r.ok = std::none_of(r.paced.begin(), r.paced.end(), failed) &&
           std::none_of(r.engine.begin(), r.engine.end(), failed) &&
           std::none_of(r.square.begin(), r.square.end(), failed) &&
           std::none_of(r.bare.begin(), r.bare.end(), failed);
    sizes.push_back(r);
  }
  double referencePasses = 0;
  for (const SizeRuns& r : sizes) {
    if (r.ok && r.size.width == kPassRateReferenceWidth) {
      referencePasses = spread(r.square, [](const Run& run) { return run.passesPerSecond; }).median;
    }
  }
  for (const SizeRuns& r : sizes) {
    if (r.ok) printSize(r, referencePasses);
  }
}

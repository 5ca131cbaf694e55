// Handler lists: what invoke costs per handler, lock included, against a plain loop over a
// std::vector of the same routine addresses; and what add costs per call while a list grows,
// against std::vector::push_back.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <engine/handler_list.h>
#include "bench/drivers/result_row.h"

namespace {

// List lengths measured: one handler, a busy screen, far more than any game registers.
constexpr int64_t kInvokeSizes[] = {1, 8, 64};
// Lengths grown from empty for the add figure.
constexpr int64_t kGrowSizes[] = {64, 1024};
// Goal for the per-handler ratio at the longest list.
constexpr double kInvokeGoal = 1.3;
constexpr int64_t kGoalSize = 64;
// Runs of each benchmark; the median is kept, so that a neighbour's burst on this shared
// machine does not decide a figure.
constexpr int kRepetitions = 7;

using Update = void (*)(float, int32_t, InputEvent*);

// A handful of distinct routines, so that the indirect calls are not all to one target.
template <int N>
[[gnu::noinline]] void handler(float elapsed, int32_t kind, InputEvent* event) {
  event->data[N % 4] += kind + static_cast<int32_t>(elapsed);
  benchmark::ClobberMemory();
}
constexpr Update kHandlers[] = {handler<0>, handler<1>, handler<2>, handler<3>};

Update handlerAt(int64_t i) {
  return kHandlers[i % std::size(kHandlers)];
}

void invokeList(benchmark::State& state) {
  UpdateHandlerList list;
  for (int64_t i = 0; i < state.range(0); ++i) list.add(handlerAt(i));
  InputEvent event{};
  for (auto _ : state) {
    list.invoke(0.001f, 4, &event);
    benchmark::DoNotOptimize(event);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void invokeVector(benchmark::State& state) {
  std::vector<Update> routines;
  for (int64_t i = 0; i < state.range(0); ++i) routines.push_back(handlerAt(i));
  InputEvent event{};
  for (auto _ : state) {
    benchmark::DoNotOptimize(routines.data());
    for (Update routine : routines) routine(0.001f, 4, &event);
    benchmark::DoNotOptimize(event);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Construction and destruction (the lock, the array) are spread over the adds.
void growList(benchmark::State& state) {
  for (auto _ : state) {
    UpdateHandlerList list;
    for (int64_t i = 0; i < state.range(0); ++i) list.add(handlerAt(i));
    benchmark::DoNotOptimize(list.routines());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void growVector(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<Update> routines;
    for (int64_t i = 0; i < state.range(0); ++i) routines.push_back(handlerAt(i));
    benchmark::DoNotOptimize(routines.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Keeps the median of each benchmark as nanoseconds per item, while the console shows
// the usual output.
class MedianCollector : public benchmark::ConsoleReporter {
 public:
  // Plain text: the table lines that follow must start at the beginning of a line.
  MedianCollector() : ConsoleReporter(OO_Tabular) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Aggregate || run.aggregate_name != "median") continue;
      const auto items = run.counters.find("items_per_second");
      if (items == run.counters.end() || items->second.value <= 0) continue;
      perItemNs[run.run_name.function_name + "/" + run.run_name.args] = 1e9 / items->second.value;
    }
  }
  std::map<std::string, double> perItemNs;
};

}  // namespace

int main(int argc, char** argv) {
  const auto configure = [](benchmark::internal::Benchmark* b, int64_t n) {
    b->Arg(n)->Repetitions(kRepetitions)->ReportAggregatesOnly(true);
  };
  for (int64_t n : kInvokeSizes) {
    configure(benchmark::RegisterBenchmark("invokeList", invokeList), n);
    configure(benchmark::RegisterBenchmark("invokeVector", invokeVector), n);
  }
  for (int64_t n : kGrowSizes) {
    configure(benchmark::RegisterBenchmark("growList", growList), n);
    configure(benchmark::RegisterBenchmark("growVector", growVector), n);
  }
  benchmark::Initialize(&argc, argv);
  MedianCollector collector;
  benchmark::RunSpecifiedBenchmarks(&collector);
  benchmark::Shutdown();

  const auto figure = [&](const std::string& name, int64_t n) {
    const auto found = collector.perItemNs.find(name + "/" + std::to_string(n));
    return found == collector.perItemNs.end() ? 0.0 : found->second;
  };
  const auto row = [&](const char* what, const char* list, const char* reference, int64_t n,
                       bool withGoal) {
    const double measured = figure(list, n);
    const double base = figure(reference, n);
    if (measured <= 0 || base <= 0) return;  // filtered out on the command line
    const double ratio = measured / base;
    bench::printRow({bench::format("%s, %lld handler%s (ns per handler)", what,
                                   static_cast<long long>(n), n == 1 ? "" : "s"),
                     bench::format("%.2f", measured), "std::vector loop",
                     bench::format("%.2f", base), bench::format("%.2fx", ratio),
                     withGoal ? bench::format("<= %.1fx", kInvokeGoal) : "-",
                     withGoal ? bench::verdictFor(ratio <= kInvokeGoal) : bench::Verdict::Info});
  };
  for (int64_t n : kInvokeSizes) row("invoke", "invokeList", "invokeVector", n, n == kGoalSize);
  for (int64_t n : kGrowSizes) {
    const double measured = figure("growList", n);
    const double base = figure("growVector", n);
    if (measured <= 0 || base <= 0) continue;
    bench::printRow(
        {bench::format("add while growing to %lld (ns per add)", static_cast<long long>(n)),
         bench::format("%.2f", measured), "std::vector::push_back", bench::format("%.2f", base),
         bench::format("%.2fx", measured / base), "-", bench::Verdict::Info});
  }
  return 0;
}

// What the window benchmarks' programs (the engine probe and the bare SDL2 program) write to
// their standard output for every input event they receive: fixed-size binary records, so
// that writing one costs a single write and no formatting.
#pragma once

#include <time.h>
#include <unistd.h>

#include <cstdint>

namespace bench {

struct ProbeRecord {
  int64_t receivedNs = 0;  // CLOCK_MONOTONIC, the clock the injector stamps its sends with
  int32_t kind = 0;        // EventKind value
  int32_t x = 0;           // drawing-area pixels
  int32_t y = 0;
  int32_t dx = 0;
  int32_t dy = 0;
  int32_t pass = 0;  // the receiver's loop pass (engine) or wait (bare program) counter
};
static_assert(sizeof(ProbeRecord) == 32);

// The same clock in both processes, so that send and receive times compare directly.
inline int64_t monotonicNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// Any thread; a pipe write of this size is atomic. A reader that went away ends nothing.
inline void writeRecord(const ProbeRecord& record) {
  [[maybe_unused]] const ssize_t written = ::write(STDOUT_FILENO, &record, sizeof record);
}

}  // namespace bench

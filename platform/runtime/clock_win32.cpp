// The system's clock on Windows: the performance counter over its frequency; without one,
// the millisecond tick count.
#include <windows.h>

#include "platform/runtime/clock_platform.h"

namespace {

// Without a performance counter, the millisecond tick count.
constexpr double kSecondsPerTick = 0.001;

double counterFrequency() {
  LARGE_INTEGER frequency{};
  return QueryPerformanceFrequency(&frequency) && frequency.QuadPart > 0
             ? static_cast<double>(frequency.QuadPart)
             : 0.0;
}

}  // namespace

namespace eng {

double wallSeconds() {
  static const double frequency = counterFrequency();
  LARGE_INTEGER now{};
  if (frequency > 0.0 && QueryPerformanceCounter(&now)) {
    return static_cast<double>(now.QuadPart) / frequency;
  }
  return static_cast<double>(GetTickCount64()) * kSecondsPerTick;
}

}  // namespace eng

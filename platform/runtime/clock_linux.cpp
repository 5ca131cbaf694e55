// The system's clock on Linux (and other POSIX systems, the browser's too).
#include <chrono>

#include "platform/runtime/clock_platform.h"

namespace eng {

double wallSeconds() {
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  return std::chrono::duration<double>(now).count();
}

}  // namespace eng

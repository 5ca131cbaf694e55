// Clock. The sleep is each platform's own (sleep_linux.cpp, sleep_web.cpp).
#include <chrono>

#include <engine/rt.h>

double rtTimer() {
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  return std::chrono::duration<double>(now).count();
}

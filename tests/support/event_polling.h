// Taking the engine's events as a game test on a real window does: polling until the
// expected ones came and the window has been quiet a while.
//
// Thread rule: the engine's thread (the test's), which gfxPollEvent requires.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

#include <engine/gfx.h>

struct PollLimits {
  std::size_t count = 0;               // before this many events only `total` ends the wait
  std::chrono::milliseconds quiet{0};  // then this long without an event ends it
  std::chrono::milliseconds total{0};  // the whole wait at most
  std::size_t atMost = SIZE_MAX;       // or this many events
};

// The events taken; between runs after each look that found none (a Windows test pumps its
// own window's messages there).
inline std::vector<InputEvent> pollEvents(const PollLimits& limits,
                                          const std::function<void()>& between = {}) {
  std::vector<InputEvent> events;
  const auto start = std::chrono::steady_clock::now();
  auto last = start;
  while (events.size() < limits.atMost) {
    InputEvent e{};
    if (gfxPollEvent(&e) != 0) {
      events.push_back(e);
      last = std::chrono::steady_clock::now();
      continue;
    }
    const auto now = std::chrono::steady_clock::now();
    if ((events.size() >= limits.count && now - last > limits.quiet) ||
        now - start > limits.total) {
      break;
    }
    if (between) between();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return events;
}

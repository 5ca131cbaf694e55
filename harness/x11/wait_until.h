// Waiting for something another process does in its own time: a window manager acting on a
// request, a window being drawn.
//
//   ASSERT_TRUE(x11::waitUntil([&] { return x11::activeWindow(x) == window; }));
//
// Thread rule: runs done on the calling thread, which must be allowed to use whatever done
// touches.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

#include "harness/x11/x_connection.h"

namespace x11 {

// How often done is asked: short against a window manager's reaction time.
inline constexpr std::chrono::milliseconds kWaitPollInterval{5};

// Asks done until it answers true or timeout passes; returns its last answer.
inline bool waitUntil(const std::function<bool()>& done,
                      std::chrono::milliseconds timeout = kDefaultWait) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (done()) {
      return true;
    }
    if (std::chrono::steady_clock::now() > deadline) {
      return done();
    }
    std::this_thread::sleep_for(kWaitPollInterval);
  }
}

}  // namespace x11

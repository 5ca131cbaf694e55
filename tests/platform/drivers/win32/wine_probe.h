// The Windows input probe (harness/input_probe) under Wine, for the tests that drive it from
// the X server's side: its commands on standard input, its lines and events from standard
// output.
//
// Thread rule: the test's thread. Include it after the engine's headers: Xlib's macros
// (None) must not meet the engine's names.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <engine/gfx.h>

#include "harness/child_process/child_process.h"
#include "harness/x11/wait_until.h"
#include "harness/x11/x_connection.h"

namespace wine_probe {

// The probe's window title: its program's name.
inline constexpr const char* kTitle = "input_probe";
// Long enough for Wine to start a program on a loaded machine.
inline constexpr std::chrono::milliseconds kStartWait{30000};
// Long enough for a loaded machine to deliver injected input through Wine.
inline constexpr std::chrono::milliseconds kEventWait{5000};
// No further event for this long counts as "the input has been handled".
inline constexpr std::chrono::milliseconds kQuiet{300};

// The probe, started under Wine with arguments (WINDOWS_INPUT_PROBE, run by WINE_LAUNCHER).
class Probe {
 public:
  explicit Probe(std::vector<std::string> arguments = {})
      : process_(WINE_LAUNCHER, probeOptions(std::move(arguments))) {}

  bool started() const { return process_.started(); }
  const std::string& error() const { return process_.error(); }

  // Every line so far.
  std::vector<std::string> lines() const {
    std::vector<std::string> all;
    std::istringstream in(process_.standardOutput());
    for (std::string line; std::getline(in, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();  // a Windows program's lines
      all.push_back(line);
    }
    return all;
  }

  // The first line from `from` on that starts with prefix, once it has come.
  std::optional<std::string> waitForLine(const std::string& prefix, size_t from,
                                         std::chrono::milliseconds timeout) const {
    std::optional<std::string> found;
    x11::waitUntil(
        [&] {
          const std::vector<std::string> all = lines();
          for (size_t i = from; i < all.size(); ++i) {
            if (all[i].rfind(prefix, 0) == 0) {
              found = all[i];
              return true;
            }
          }
          return false;
        },
        timeout);
    return found;
  }

  void command(const std::string& line) { EXPECT_TRUE(process_.writeInput(line + "\n")); }

  // The events printed since the last call: waits for `count` of them, then for quiet.
  std::vector<InputEvent> events(size_t count) {
    const auto start = std::chrono::steady_clock::now();
    auto changed = start;
    size_t seen = 0;
    for (;;) {
      const size_t now = parse(false).size();
      const auto time = std::chrono::steady_clock::now();
      if (now != seen) {
        seen = now;
        changed = time;
      }
      if ((seen >= count && time - changed > kQuiet) || time - start > kEventWait) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return parse(true);
  }

  std::string standardError() const { return process_.standardError(); }

 private:
  static ChildOptions probeOptions(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), WINDOWS_INPUT_PROBE);
    return {.arguments = std::move(arguments), .pipeInput = true};
  }

  // The event lines after the last taken; take moves past them.
  std::vector<InputEvent> parse(bool take) {
    const std::vector<std::string> all = lines();
    std::vector<InputEvent> events;
    size_t i = taken_;
    for (; i < all.size(); ++i) {
      InputEvent e{};
      if (std::sscanf(all[i].c_str(), "event %d %d %d %d %d", &e.kind, &e.data[0], &e.data[1],
                      &e.data[2], &e.data[3]) == 5) {
        events.push_back(e);
      }
    }
    if (take) taken_ = i;
    return events;
  }

  ChildProcess process_;
  size_t taken_ = 0;  // lines already handed out
};

// The probe started with the pointer left where it is, its window found on the X server,
// and the events of its opening taken: its window is active to the program.
struct Opened {
  explicit Opened(x11::XConnection& x) : probe({"--no-centring"}) {
    EXPECT_TRUE(probe.started()) << probe.error();
    window = x.waitForWindow(kTitle, kStartWait).value_or(0);
    EXPECT_NE(window, 0u) << "no window titled " << kTitle << "; " << probe.standardError();
    EXPECT_TRUE(probe.waitForLine("open", 0, kStartWait));
    EXPECT_TRUE(x11::waitUntil([&] { return window != 0 && x.isMapped(window); }));
    probe.events(1);
  }
  Probe probe;
  ::Window window = 0;
};

}  // namespace wine_probe

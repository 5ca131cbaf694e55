// One run of tests/support/ending_game on a private X server, for the tests of how a process
// ends: the server (with openbox when asked, and a 640 x 480 mode that full screen switches
// to), the game started as a child process and in its main loop.
//
//   EndingGameRun run({"veto", "fullscreen"});
//   ASSERT_TRUE(run.ready()) << run.error();
//   kill(run.game().pid(), SIGTERM);
//   run.game().waitForExit(kEndingGameWait);
//
// Thread rule: one thread uses a run. Not copyable: it owns the server, the manager and the
// game, which end by their process ids (the game first) when it is destroyed.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "harness/child_process/child_process.h"
#include "harness/x11/screen_modes.h"
#include "harness/x11/virtual_display.h"
#include "harness/x11/wait_until.h"
#include "harness/x11/window_manager.h"
#include "harness/x11/x_connection.h"

// The desktop the game starts on, and the mode its full screen takes.
inline constexpr x11::ScreenGeometry kEndingGameDesktop{1024, 768};
inline constexpr x11::Point kEndingGameFullScreen{640, 480};
// Generous for a loaded machine and for sanitizer builds, which start slowly.
inline constexpr std::chrono::milliseconds kEndingGameWait{15000};

class EndingGameRun {
 public:
  explicit EndingGameRun(std::vector<std::string> options, bool windowManager = false)
      : display_(kEndingGameDesktop) {
    if (!display_.ready()) {
      error_ = display_.error();
      return;
    }
    if (windowManager) {
      manager_.emplace();
      if (!manager_->ready()) {
        error_ = manager_->error();
        return;
      }
    }
    if (!x_.connected() ||
        !x11::addScreenMode(x_, kEndingGameFullScreen.x, kEndingGameFullScreen.y)) {
      error_ = "no RandR mode of 640 x 480 could be added";
      return;
    }
    game_.emplace(ENDING_GAME, ChildOptions{.arguments = std::move(options)});
    if (!game_->started()) {
      error_ = game_->error();
      return;
    }
    if (!waitForOutput("looping\n")) {
      error_ = "the game did not reach its main loop: " + game_->standardError();
    }
  }

  bool ready() const { return error_.empty(); }
  const std::string& error() const { return error_; }
  ChildProcess& game() { return *game_; }
  x11::VirtualDisplay& display() { return display_; }
  x11::Point screenSize() { return x11::currentScreenSize(x_); }

  // Waits until the game's whole standard output is text; false after kEndingGameWait.
  bool waitForOutput(const std::string& text) {
    return x11::waitUntil([&] { return game_->standardOutput() == text; }, kEndingGameWait);
  }

 private:
  x11::VirtualDisplay display_;
  std::optional<x11::WindowManager> manager_;
  x11::XConnection x_;
  std::optional<ChildProcess> game_;
  std::string error_;
};

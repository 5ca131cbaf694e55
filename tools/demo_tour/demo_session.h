// The built demo running on a private X server, ready to be driven: Xvfb started, the
// pointer parked where the demo will centre it, the demo started and its window showing
// "main screen shown". Used by the demo's end-to-end test and by the headless tour.
//
//   DemoSession session(demoPath);
//   if (!session.ready()) fail(session.error());
//   session.input().moveTo(600, 400);
//   session.waitForText([](auto& rows) { return rows[1] != ""; }, 5s);
//   session.x().sendDeleteWindow(session.window());
//   session.demo().waitForExit(5s);
//
// Thread rule: one thread uses a session. Not copyable: it owns the server and the demo,
// which it ends (the demo first) when destroyed.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "child_process.h"
#include "virtual_display.h"
#include "window_text.h"
#include "x_connection.h"
#include "xtest_input.h"

// The window's title: the program file's name.
inline constexpr const char* kDemoTitle = "demo";
// The screen of the private server, unless a session asks for another. The demo's 640 x 480
// window is centred on it, so the screen's centre is also the window's, where the demo puts
// the pointer.
inline constexpr x11::ScreenGeometry kDemoScreen{1024, 768};
// Generous for a loaded machine and for sanitizer builds, which start and draw slowly.
inline constexpr std::chrono::milliseconds kDemoWait{15000};

// What a session may change about the machine the demo meets.
struct DemoSessionOptions {
  x11::ScreenGeometry screen = kDemoScreen;
  std::vector<std::string> serverWithout{};  // X extensions the server runs without
  ChildOptions streams{};                    // the demo's standard streams
  // How long the demo has from its start to open its window and show "main screen shown".
  std::chrono::milliseconds startWait = kDemoWait;
};

class DemoSession {
 public:
  explicit DemoSession(const std::string& demoPath, DemoSessionOptions options = {});
  DemoSession(const DemoSession&) = delete;
  DemoSession& operator=(const DemoSession&) = delete;

  bool ready() const { return error_.empty(); }
  const std::string& error() const { return error_; }

  x11::XConnection& x() { return x_; }
  x11::XTestInput& input() { return input_; }
  // Only when ready().
  ChildProcess& demo() { return *demo_; }
  ::Window window() const { return window_; }
  // The window's drawing area on the screen.
  x11::Rect box() const { return box_; }

  std::vector<std::string> text() { return windowText(x_, window_); }
  std::vector<std::string> waitForText(
      const std::function<bool(const std::vector<std::string>&)>& done,
      std::chrono::milliseconds timeout = kDemoWait) {
    return ::waitForText(x_, window_, done, timeout);
  }

 private:
  // Members in the order they must start; they end in reverse.
  x11::VirtualDisplay display_;
  x11::XConnection x_;
  x11::XTestInput input_;
  std::optional<ChildProcess> demo_;  // started once the pointer is parked
  ::Window window_ = 0;
  x11::Rect box_;
  std::string error_;
};

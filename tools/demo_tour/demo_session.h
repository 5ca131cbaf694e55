// The built demo running on a private X server, ready to be driven: Xvfb started (with a
// window manager when asked), the pointer parked where the demo will centre it, the demo
// started and its window showing "main screen shown". Used by the demo's end-to-end test and by the
// headless tour.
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

#include "harness/child_process/child_process.h"
#include "harness/x11/virtual_display.h"
#include "harness/x11/window_manager.h"
#include "harness/x11/window_text.h"
#include "harness/x11/x_connection.h"
#include "harness/x11/xtest_input.h"

// The demo's frame, as its program entry opens it.
inline constexpr int32_t kDemoFrameWidth = 640;
inline constexpr int32_t kDemoFrameHeight = 480;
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
  // A window manager (openbox) frames, places and focuses the window, as on a desktop.
  bool windowManager = false;
  // Where the pointer waits on the screen when the demo starts; the screen's centre, where
  // the centred window's middle will be, when none.
  std::optional<x11::Point> pointerAt{};
  // For a program that runs full screen: where its 640 x 480 frame shows on the screen, to
  // read its text back from; none for a window that shows the frame at its own size.
  std::optional<x11::Rect> picture{};
  // A program that runs the demo, such as wine for a Windows build: it is started with the
  // demo's path as its first argument. Empty: the demo is started itself.
  std::string launcher{};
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

  // The text rows the window shows (of the frame in its picture when full screen).
  std::vector<std::string> text();
  // Reads the text until done accepts it or timeout passes; the last text read either way.
  std::vector<std::string> waitForText(
      const std::function<bool(const std::vector<std::string>&)>& done,
      std::chrono::milliseconds timeout = kDemoWait);

 private:
  // Members in the order they must start; they end in reverse.
  x11::VirtualDisplay display_;
  std::optional<x11::WindowManager> manager_;
  x11::XConnection x_;
  x11::XTestInput input_;
  std::optional<ChildProcess> demo_;  // started once the pointer is parked
  ::Window window_ = 0;
  x11::Rect box_;
  std::optional<x11::Rect> picture_;
  std::string title_;  // the program file's name, as the engine titles its window
  std::string error_;
};

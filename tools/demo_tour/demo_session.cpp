#include "tools/demo_tour/demo_session.h"

#include <filesystem>
#include <thread>

namespace {

// Parks the pointer before the demo exists, so that it is there when the demo starts. At
// the screen's centre the demo's own centring moves nothing, and the window, opening under
// the pointer and taking the focus, reports the pointer's arrival as its one MouseEnter.
bool parkPointer(x11::XConnection& x, x11::XTestInput& input, x11::Point at) {
  input.moveTo(at.x, at.y);
  x.sync();
  return x.pointer() == at;
}

// Between reads of text that is still changing: the window refreshes about every 10 ms.
constexpr std::chrono::milliseconds kReadInterval{10};

}  // namespace

std::vector<std::string> DemoSession::text() {
  return picture_ ? frameText(x_, *picture_, kDemoFrameWidth, kDemoFrameHeight)
                  : windowText(x_, window_);
}

std::vector<std::string> DemoSession::waitForText(
    const std::function<bool(const std::vector<std::string>&)>& done,
    std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    std::vector<std::string> rows = text();
    if (done(rows) || std::chrono::steady_clock::now() >= deadline) {
      return rows;
    }
    std::this_thread::sleep_for(kReadInterval);
  }
}

DemoSession::DemoSession(const std::string& demoPath, DemoSessionOptions options)
    : display_(options.screen, options.serverWithout),
      manager_(options.windowManager && display_.ready()
                   ? std::optional<x11::WindowManager>(std::in_place)
                   : std::nullopt),
      input_(x_),
      picture_(options.picture),
      title_(std::filesystem::path(demoPath).stem().string()) {
  if (!display_.ready()) {
    error_ = "no virtual display: " + display_.error();
    return;
  }
  if (manager_ && !manager_->ready()) {
    error_ = "no window manager: " + manager_->error();
    return;
  }
  if (!x_.connected() || !input_.available()) {
    error_ = "cannot drive the virtual display (no connection or no XTEST)";
    return;
  }
  if (!parkPointer(x_, input_,
                   options.pointerAt.value_or(
                       x11::Point{options.screen.width / 2, options.screen.height / 2}))) {
    error_ = "the pointer could not be parked where the demo should start";
    return;
  }
  const auto deadline = std::chrono::steady_clock::now() + options.startWait;
  const auto left = [deadline] {
    return std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                 std::chrono::steady_clock::now());
  };
  demo_.emplace(demoPath, options.streams);
  if (!demo_->started()) {
    error_ = demo_->error();
    return;
  }
  const auto found = x_.waitForWindow(title_, left());
  if (!found) {
    const auto end = demo_->waitForExit(std::chrono::milliseconds(0));
    error_ = "no window titled \"" + title_ + "\"" +
             (end ? " (the demo ended with " + end->describe() + ")" : "") +
             "; its standard error: " + demo_->standardError();
    return;
  }
  window_ = *found;
  const std::vector<std::string> shown = waitForText(
      [](const std::vector<std::string>& rows) {
        return !rows.empty() && rows[0] == "main screen shown";
      },
      left());
  if (shown.empty() || shown[0] != "main screen shown") {
    error_ = "the window never showed \"main screen shown\"";
  }
  // Only now: a window manager frames and places the window after it appears, and the
  // engine places its drawing area again before it draws.
  box_ = x_.geometry(window_);
}

#include "demo_session.h"

namespace {

// Parks the pointer at the screen's centre before the demo exists, so that it exists when
// the demo starts: the demo's own centring then moves nothing, and the window, opening under
// the pointer and taking the focus, reports the pointer's arrival as its one MouseEnter.
bool parkPointer(x11::XConnection& x, x11::XTestInput& input, x11::ScreenGeometry screen) {
  const x11::Point centre{screen.width / 2, screen.height / 2};
  input.moveTo(centre.x, centre.y);
  x.sync();
  return x.pointer() == centre;
}

}  // namespace

DemoSession::DemoSession(const std::string& demoPath, DemoSessionOptions options)
    : display_(options.screen, options.serverWithout), input_(x_) {
  if (!display_.ready()) {
    error_ = "no virtual display: " + display_.error();
    return;
  }
  if (!x_.connected() || !input_.available()) {
    error_ = "cannot drive the virtual display (no connection or no XTEST)";
    return;
  }
  if (!parkPointer(x_, input_, options.screen)) {
    error_ = "the pointer could not be parked at the screen's centre";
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
  const auto found = x_.waitForWindow(kDemoTitle, left());
  if (!found) {
    const auto end = demo_->waitForExit(std::chrono::milliseconds(0));
    error_ = std::string("no window titled \"") + kDemoTitle + "\"" +
             (end ? " (the demo ended with " + end->describe() + ")" : "") +
             "; its standard error: " + demo_->standardError();
    return;
  }
  window_ = *found;
  box_ = x_.geometry(window_);
  const std::vector<std::string> shown = waitForText(
      [](const std::vector<std::string>& rows) {
        return !rows.empty() && rows[0] == "main screen shown";
      },
      left());
  if (shown.empty() || shown[0] != "main screen shown") {
    error_ = "the window never showed \"main screen shown\"";
  }
}

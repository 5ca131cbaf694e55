// The headless tour: runs the built demo on a private X server, moves the pointer along a
// short path, saves the window as a PNG, closes it as a window manager would and reports
// the demo's exit status. Given the demo's screen started full screen (demo_fullscreen) and a
// second picture, it then runs that on a 1920 x 1080 desktop with a window manager, takes
// the same path (the frame shown at twice its size) and saves the whole screen.
//
//   demo_tour <demo> <picture.png> [<demo_fullscreen> <full-screen picture.png>]
//
// ENGINE_DEMO_LAUNCHER names a program that runs the demo (a Windows build's wine-run).
//
// Exit status 0 when every step worked and the demo ended with status 1 each time, else 1.
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "harness/x11/ewmh.h"
#include "tools/demo_tour/demo_session.h"
#include "tools/demo_tour/png_writer.h"

namespace {

// Offsets from the window's centre: right, down, left, up, then up and to the right, so the
// picture shows positive and negative motion on both axes.
constexpr x11::Point kPath[] = {{48, 0}, {48, 40}, {-60, 40}, {-60, -30}, {15, -75}};

// The demo's status after a normal quit.
constexpr int kDemoQuitStatus = 1;

// The full-screen desktop, and where the demo's 640 x 480 frame shows on it: the largest
// whole factor that fits (2), centred.
constexpr x11::ScreenGeometry kFullScreen{1920, 1080};
constexpr int32_t kScale = 2;
constexpr x11::Rect kPicture{(kFullScreen.width - kScale * kDemoFrameWidth) / 2,
                             (kFullScreen.height - kScale * kDemoFrameHeight) / 2,
                             kScale* kDemoFrameWidth, kScale* kDemoFrameHeight};

int fail(const std::string& why) {
  std::fprintf(stderr, "demo_tour: %s\n", why.c_str());
  return 1;
}

// Closes the demo with the given action and reports how it ended; "" when with status 1.
std::string closeDemo(DemoSession& session, const std::function<void()>& close) {
  close();
  const auto end = session.demo().waitForExit(kDemoWait);
  if (!end) {
    return "the demo did not end after the close message";
  }
  const std::string errors = session.demo().standardError();
  if (!errors.empty()) {
    std::fprintf(stderr, "%s", errors.c_str());
  }
  std::printf("demo ended with %s\n", end->describe().c_str());
  return end->exited && end->status == kDemoQuitStatus ? ""
                                                       : "the demo ended with " + end->describe();
}

// The demo's screen full screen on a desktop with a window manager, the same path at the
// frame's scale, the whole screen saved; "" when all of that worked.
std::string fullScreenTour(const std::string& program, const std::string& picture) {
  DemoSession session(program, {.screen = kFullScreen, .windowManager = true, .picture = kPicture});
  if (!session.ready()) {
    return session.error();
  }
  const x11::Point centre{kFullScreen.width / 2, kFullScreen.height / 2};
  size_t lines = 1;  // "main screen shown"
  for (const x11::Point step : kPath) {
    session.input().moveTo(centre.x + kScale * step.x, centre.y + kScale * step.y);
    ++lines;
    const auto rows = session.waitForText([lines](const std::vector<std::string>& text) {
      return text.size() > lines - 1 && !text[lines - 1].empty();
    });
    if (rows.size() < lines || rows[lines - 1].empty()) {
      return "the full-screen demo printed no line for move " + std::to_string(lines - 1);
    }
  }
  x11::XConnection& x = session.x();
  const x11::ScreenImage shown = x.screenPixels({0, 0, kFullScreen.width, kFullScreen.height});
  const std::string written = writePng(picture, shown.pixels, shown.area.width, shown.area.height);
  if (!written.empty()) {
    return written;
  }
  const std::string ended = closeDemo(session, [&] { x11::requestClose(x, session.window()); });
  if (ended.empty()) {
    std::printf("full-screen screenshot: %s\n", picture.c_str());
  }
  return ended;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 5) {
    std::fprintf(stderr, "usage: %s <demo> <picture.png> [<demo_fullscreen> <full-screen.png>]\n",
                 argv[0]);
    return 2;
  }
  const std::string picture = argv[2];
  // A Windows build goes through its launcher (scripts/run-demo-windows.sh sets it).
  const char* launcher = std::getenv("ENGINE_DEMO_LAUNCHER");
  DemoSession session(argv[1], {.launcher = launcher != nullptr ? launcher : ""});
  if (!session.ready()) {
    return fail(session.error());
  }
  const x11::Rect box = session.box();
  size_t lines = 1;  // "main screen shown"
  for (const x11::Point step : kPath) {
    session.input().moveTo(box.x + box.width / 2 + step.x, box.y + box.height / 2 + step.y);
    ++lines;
    // One line per move; waiting for it keeps each move its own event.
    const auto rows = session.waitForText([lines](const std::vector<std::string>& text) {
      return text.size() > lines - 1 && !text[lines - 1].empty();
    });
    if (rows.size() < lines || rows[lines - 1].empty()) {
      return fail("the demo printed no line for move " + std::to_string(lines - 1));
    }
  }

  const std::vector<uint32_t> pixels = session.x().pixels(session.window());
  const std::string written = writePng(picture, pixels, box.width, box.height);
  if (!written.empty()) {
    return fail(written);
  }

  const std::string ended =
      closeDemo(session, [&] { session.x().sendDeleteWindow(session.window()); });
  if (!ended.empty()) {
    return fail(ended);
  }
  std::printf("screenshot: %s\n", picture.c_str());
  if (argc == 5) {
    const std::string failed = fullScreenTour(argv[3], argv[4]);
    if (!failed.empty()) {
      return fail(failed);
    }
  }
  return 0;
}

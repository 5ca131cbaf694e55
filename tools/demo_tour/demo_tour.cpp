// The headless tour: runs the built demo on a private X server, moves the pointer along a
// short path, saves the window as a PNG, closes it as a window manager would and reports
// the demo's exit status.
//
//   demo_tour <demo executable> <picture.png>
//
// Exit status 0 when every step worked and the demo ended with status 1, else 1.
#include <cstdio>
#include <string>
#include <vector>

#include "demo_session.h"
#include "png_writer.h"

namespace {

// Offsets from the window's centre: right, down, left, up, then up and to the right, so the
// picture shows positive and negative motion on both axes.
constexpr x11::Point kPath[] = {{48, 0}, {48, 40}, {-60, 40}, {-60, -30}, {15, -75}};

// The demo's status after a normal quit.
constexpr int kDemoQuitStatus = 1;

int fail(const std::string& why) {
  std::fprintf(stderr, "demo_tour: %s\n", why.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <demo executable> <picture.png>\n", argv[0]);
    return 2;
  }
  const std::string picture = argv[2];
  DemoSession session(argv[1]);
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

  session.x().sendDeleteWindow(session.window());
  const auto end = session.demo().waitForExit(kDemoWait);
  if (!end) {
    return fail("the demo did not end after the close message");
  }
  const std::string errors = session.demo().standardError();
  if (!errors.empty()) {
    std::fprintf(stderr, "%s", errors.c_str());
  }
  std::printf("demo ended with %s\n", end->describe().c_str());
  std::printf("screenshot: %s\n", picture.c_str());
  return end->exited && end->status == kDemoQuitStatus ? 0 : 1;
}

// game_picture: a picture of a built game in play, from a real window on a private X
// server. It waits for the game's window (titled with the program's file name) to show its
// top row, presses the given keys through XTest, each held for a moment, saves the window's
// pixels as a PNG and ends the game with Esc until it exits.
//
//   game_picture <program> <top row> <picture.png> [<key name> <hold ms>]...
//
// Key names are X keysym names (Return, Right, space). Exit status 0 when the picture was
// written, else 1 with the reason on standard error.
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "harness/child_process/child_process.h"
#include "harness/x11/virtual_display.h"
#include "harness/x11/window_text.h"
#include "harness/x11/x_connection.h"
#include "harness/x11/xtest_input.h"
#include "tools/demo_tour/png_writer.h"

namespace {

// Generous for a loaded machine: a window shows within a second on a quiet one.
constexpr std::chrono::milliseconds kWait{15000};
constexpr x11::ScreenGeometry kScreen{1024, 768};
// Esc presses that end any example from any of its screens.
constexpr int kMostEscapes = 4;
constexpr std::chrono::milliseconds kBetweenEscapes{300};

int fail(const std::string& why) {
  std::fprintf(stderr, "game_picture: %s\n", why.c_str());
  return 1;
}

std::string fileName(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4 || (argc - 4) % 2 != 0) {
    std::fprintf(stderr, "usage: %s <program> <top row> <picture.png> [<key> <hold ms>]...\n",
                 argv[0]);
    return 2;
  }
  const std::string program = argv[1];
  const std::string topRow = argv[2];
  const std::string picture = argv[3];

  x11::VirtualDisplay display(kScreen);
  if (!display.ready()) return fail("no virtual display: " + display.error());
  x11::XConnection x;
  x11::XTestInput input(x);
  if (!x.connected() || !input.available()) return fail("no connection or no XTEST");
  input.moveTo(kScreen.width / 2, kScreen.height / 2);

  ChildProcess game(program);
  if (!game.started()) return fail(game.error());
  const std::optional<::Window> window = x.waitForWindow(fileName(program), kWait);
  if (!window) return fail("no window titled \"" + fileName(program) + "\"");
  const std::vector<std::string> rows = waitForText(
      x, *window,
      [&](const std::vector<std::string>& text) { return !text.empty() && text[0] == topRow; },
      kWait);
  if (rows.empty() || rows[0] != topRow) return fail("the top row never read \"" + topRow + "\"");

  for (int i = 4; i + 1 < argc; i += 2) {
    const KeySym key = XStringToKeysym(argv[i]);
    if (key == NoSymbol) return fail(std::string("no key named ") + argv[i]);
    input.keyDown(key);
    std::this_thread::sleep_for(std::chrono::milliseconds(std::stoi(argv[i + 1])));
    input.keyUp(key);
  }
  const x11::Rect box = x.geometry(*window);
  const std::string written = writePng(picture, x.pixels(*window), box.width, box.height);
  if (!written.empty()) return fail(written);

  std::optional<ChildExit> end;
  for (int i = 0; i < kMostEscapes && !end; ++i) {
    input.tap(XK_Escape);
    end = game.waitForExit(kBetweenEscapes);
  }
  if (!end) end = game.waitForExit(kWait);
  if (!end) return fail("the game did not end after Esc");
  std::printf("%s: %d x %d picture in %s; the game ended with %s\n", fileName(program).c_str(),
              box.width, box.height, picture.c_str(), end->describe().c_str());
  return 0;
}

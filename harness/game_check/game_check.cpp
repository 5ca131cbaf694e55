// game_check: runs a built game once on a private X server, as a player would. It waits for
// the game's window (titled with the program's file name) to show the expected text in its
// top row, which proves that the game's own code ran, then presses Esc through XTest and
// expects the game to end with exit status 1.
//
//   game_check <program> <top row> [esc | close]
//
// close ends the game with the window's close button instead (WM_DELETE_WINDOW, as a window
// manager sends it), for a game that Esc does not end, such as the demo.
//
// ENGINE_GAME_CHECK_BY_CLASS=1 also finds the window by its WM_CLASS: a root without the X
// locale data (libx11-data, which every Debian with libX11 has) gets no title from SDL.
//
// Exit status 0 when all of that happened, else 1 with the reason on standard error.
#include <X11/keysym.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "harness/child_process/child_process.h"
#include "harness/x11/virtual_display.h"
#include "harness/x11/window_text.h"
#include "harness/x11/x_connection.h"
#include "harness/x11/xtest_input.h"

namespace {

// Generous for a loaded machine: a window shows within a second on a quiet one.
constexpr std::chrono::milliseconds kWait{15000};
// A 640 x 480 window fits with room to spare.
constexpr x11::ScreenGeometry kScreen{1024, 768};
// What a game's program returns after a quit.
constexpr int kQuitStatus = 1;

int fail(const std::string& why) {
  std::fprintf(stderr, "game_check: %s\n", why.c_str());
  return 1;
}

// The program's file name without its folder and extension, as the engine titles its window.
std::string fileName(const std::string& path) {
  const size_t slash = path.rfind('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  return name;
}

// The close button, as a window manager passes it on: WM_DELETE_WINDOW, no manager needed.
void closeWindow(x11::XConnection& x, ::Window window) {
  XEvent message{};
  message.xclient.type = ClientMessage;
  message.xclient.window = window;
  message.xclient.message_type = XInternAtom(x.display(), "WM_PROTOCOLS", False);
  message.xclient.format = 32;
  message.xclient.data.l[0] =
      static_cast<long>(XInternAtom(x.display(), "WM_DELETE_WINDOW", False));
  message.xclient.data.l[1] = CurrentTime;
  XSendEvent(x.display(), window, False, NoEventMask, &message);
  XFlush(x.display());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 &&
      !(argc == 4 && (std::string(argv[3]) == "esc" || std::string(argv[3]) == "close"))) {
    std::fprintf(stderr, "usage: %s <program> <top row> [esc | close]\n", argv[0]);
    return 2;
  }
  const std::string program = argv[1];
  const std::string topRow = argv[2];
  const bool byClose = argc == 4 && std::string(argv[3]) == "close";

  x11::VirtualDisplay display(kScreen);
  if (!display.ready()) return fail("no virtual display: " + display.error());
  x11::XConnection x;
  x11::XTestInput input(x);
  if (!x.connected() || !input.available()) return fail("no connection or no XTEST");
  // The pointer waits at the centre, where the game's window opens and takes the keys.
  input.moveTo(kScreen.width / 2, kScreen.height / 2);

  // A Windows build runs through its launcher (scripts/test-windows.sh sets it).
  const char* launcher = std::getenv("ENGINE_GAME_LAUNCHER");
  ChildProcess game = launcher != nullptr && *launcher != '\0'
                          ? ChildProcess(launcher, {.arguments = {program}})
                          : ChildProcess(program);
  if (!game.started()) return fail(game.error());
  const char* byClass = std::getenv("ENGINE_GAME_CHECK_BY_CLASS");
  const std::optional<::Window> window =
      x.waitForWindow(fileName(program), kWait, byClass != nullptr && *byClass == '1');
  if (!window) {
    const auto end = game.waitForExit(std::chrono::milliseconds(0));
    return fail("no window titled \"" + fileName(program) + "\"" +
                (end ? " (it ended with " + end->describe() + ")" : "") +
                "; its standard error: " + game.standardError());
  }
  const std::vector<std::string> rows = waitForText(
      x, *window,
      [&](const std::vector<std::string>& text) { return !text.empty() && text[0] == topRow; },
      kWait);
  if (rows.empty() || rows[0] != topRow) {
    return fail("the window's top row is \"" + (rows.empty() ? "" : rows[0]) + "\", not \"" +
                topRow + "\"");
  }

  if (byClose) {
    closeWindow(x, *window);
  } else {
    input.tap(XK_Escape);
  }
  const auto end = game.waitForExit(kWait);
  if (!end)
    return fail(byClose ? "the game did not end after the close"
                        : "the game did not end after Esc");
  if (!(end->exited && end->status == kQuitStatus)) {
    return fail("the game ended with " + end->describe() +
                "; its standard error: " + game.standardError());
  }
  std::printf("%s: window shown, \"%s\", %s quit with %s\n", fileName(program).c_str(),
              topRow.c_str(), byClose ? "the close" : "Esc", end->describe().c_str());
  return 0;
}

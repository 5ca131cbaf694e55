// game_record: plays a built game once on a private X server through XTest, as a player
// would, with the game recording its play (--record <file>, as Breakout's main takes it):
// Enter on the title, then the arrows held by turns and the pointer moved across the
// window, then the close button in mid-game, so the file is completed by the exit sequence.
// The recording is what a replay test runs again.
//
//   game_record <program> <top row> <file>
//
// Exit status 0 when the game showed its top row, played and ended with status 1, and the
// file exists; else 1 with the reason on standard error.
#include <X11/keysym.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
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
// How long each held arrow and each pointer step lasts: long enough for the paddle to move
// well across, short enough that the whole play takes a few seconds.
constexpr std::chrono::milliseconds kHold{400};
constexpr std::chrono::milliseconds kStep{30};
// Pointer steps across the window's middle, and how far each goes.
constexpr int32_t kPointerSteps = 20;
constexpr int32_t kPointerStride = 12;

int fail(const std::string& why) {
  std::fprintf(stderr, "game_record: %s\n", why.c_str());
  return 1;
}

std::string fileName(const std::string& path) {
  const size_t slash = path.rfind('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  return name;
}

void hold(x11::XTestInput& input, KeySym key) {
  input.keyDown(key);
  std::this_thread::sleep_for(kHold);
  input.keyUp(key);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s <program> <top row> <file>\n", argv[0]);
    return 2;
  }
  const std::string program = argv[1];
  const std::string topRow = argv[2];
  const std::string file = argv[3];

  x11::VirtualDisplay display(kScreen);
  if (!display.ready()) return fail("no virtual display: " + display.error());
  x11::XConnection x;
  x11::XTestInput input(x);
  if (!x.connected() || !input.available()) return fail("no connection or no XTEST");
  input.moveTo(kScreen.width / 2, kScreen.height / 2);

  ChildProcess game(program, {.arguments = {"--record", file}});
  if (!game.started()) return fail(game.error());
  const std::optional<::Window> window = x.waitForWindow(fileName(program), kWait);
  if (!window) return fail("no window; its standard error: " + game.standardError());
  const std::vector<std::string> rows = waitForText(
      x, *window,
      [&](const std::vector<std::string>& text) { return !text.empty() && text[0] == topRow; },
      kWait);
  if (rows.empty() || rows[0] != topRow) return fail("the title did not show");

  input.tap(XK_Return);
  hold(input, XK_Right);
  hold(input, XK_Left);
  hold(input, XK_Left);
  for (int32_t step = 0; step < kPointerSteps; ++step) {
    input.moveTo(kScreen.width / 2 - kPointerSteps * kPointerStride / 2 + step * kPointerStride,
                 kScreen.height / 2);
    std::this_thread::sleep_for(kStep);
  }
  hold(input, XK_Right);
  x.sendDeleteWindow(*window);
  const auto end = game.waitForExit(kWait);
  if (!end) return fail("the game did not end at the close button");
  if (!(end->exited && end->status == kQuitStatus)) {
    return fail("the game ended with " + end->describe() + "; " + game.standardError());
  }
  if (!std::filesystem::exists(file)) return fail("no recording in " + file);
  std::printf("%s: played and recorded into %s (%ju bytes)\n", fileName(program).c_str(),
              file.c_str(), static_cast<uintmax_t>(std::filesystem::file_size(file)));
  return 0;
}

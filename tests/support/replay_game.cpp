// replay_game: a game that shows on its frame what the engine gave it, for the replay tests:
// each key as a line with the clock's total so far and a random number, each pointer move as
// a square in a random colour, each button as a line with its place. It draws only on
// events, so its frame stands still between them, and it records a checksum of every frame
// shown. Built twice: on engine::sdl as
// replay_game (--record <file> records), and as replay_game_frame, the replay tool over the
// scripted driver.
#include "tests/support/replay_game.h"

#include <string>

#include <engine/draw.h>
#include <engine/engine.h>
#include <engine/replay.h>

namespace replay_game {

const char* recordPath = nullptr;

namespace {

// The square a pointer move leaves, in pixels.
constexpr int32_t kMark = 4;
// Milliseconds in a second, for the clock's total shown.
constexpr double kMilliseconds = 1000;

double clockTotal = 0;

void update(float elapsed, int32_t kind, InputEvent* event) {
  clockTotal += elapsed;
  switch (kind) {
    case EventKind::KeyDown:
      rtPrintText(0,
                  "key " + std::to_string(event->scancode()) + " at " +
                      std::to_string(static_cast<int64_t>(clockTotal * kMilliseconds)) +
                      " ms, draw " + std::to_string(randomInRange(0, 9999)),
                  PrintMask::Newline);
      break;
    case EventKind::MouseMove:
      drawFilledRectangle(event->x(), event->y(), kMark, kMark,
                          static_cast<uint32_t>(randomInRange(0x404040, 0xFFFFFF)));
      break;
    case EventKind::ButtonDown:
      rtPrintText(0,
                  "button " + std::to_string(event->button()) + " at " +
                      std::to_string(event->x()) + "," + std::to_string(event->y()),
                  PrintMask::Newline);
      break;
    default:
      break;
  }
}

void init() {
  // With frame checksums, so that its replay checks every frame shown.
  replayRecord(recordPath, ReplayFlags::FrameChecksums);
  clockTotal = 0;
  const int32_t screen = addScreen();
  screens[screen].onShow += [] { rtPrintText(0, kTopRow, PrintMask::Newline); };
  screens[screen].onUpdate += update;
  showScreen(screen);
}

}  // namespace

void registerGame() {
  onInit += init;
}

}  // namespace replay_game

#include "tests/support/paced_game.h"

#include <chrono>
#include <thread>

#include <engine/gfx.h>

#include "harness/input_probe/paced_drawing.h"

namespace input_table {

namespace {

using namespace std::chrono_literals;

// Long enough for a loaded machine to show the drawings at any refresh rate; the game at
// the display's pace needs a small part of it.
constexpr auto kPaceLimit = 20s;
// The pass's sleep, as the engine's loop sleeps.
constexpr auto kPassSleep = 1ms;
// Many refresh periods: the window has shown what was marked.
constexpr auto kSettle = 250ms;

}  // namespace

Paced runPacedGame(int32_t drawings, uint32_t shownAtOpen,
                   const std::function<uint32_t()>& windowShows,
                   const std::function<void()>& between) {
  paced_drawing::Game game;
  const auto until = std::chrono::steady_clock::now() + kPaceLimit;
  while (game.drawn < drawings && std::chrono::steady_clock::now() < until) {
    game.pass(kWidth, kHeight);
    if (between) between();
    std::this_thread::sleep_for(kPassSleep);
  }
  Paced paced;
  paced.shownAtOpen = shownAtOpen;
  paced.drawn = game.drawn;
  paced.moves = gfxFramesShown() - game.start;
  paced.lastColour = game.lastColour;
  std::this_thread::sleep_for(kSettle);
  if (between) between();
  paced.windowShows = windowShows();
  paced.settled = gfxFramesShown();
  std::this_thread::sleep_for(kSettle);
  if (between) between();
  paced.later = gfxFramesShown();
  return paced;
}

}  // namespace input_table

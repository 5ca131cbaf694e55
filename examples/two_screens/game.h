// A game of two screens. The title screen waits for Enter, which starts play, or Esc, which
// quits. The play screen counts a point per Space and prints the score; Esc goes back to
// the title. The first close of the window is refused (the title asks to close again);
// the second, or Esc on the title, quits. Everything runs on the engine's thread.
#pragma once

#include <cstdint>

#include <engine/engine.h>

namespace two_screens {

// The veto bit the quit query sets to refuse the window's first close.
inline constexpr int32_t kVetoFirstClose = 1;

// What the game shows; set by the handlers below.
struct State {
  int32_t title = kNoScreen;  // screen indices, once the game has started
  int32_t play = kNoScreen;
  int32_t score = 0;          // points in the current play
  bool closeRefused = false;  // the first close has been refused
  bool quitChosen = false;    // Esc on the title: quit without asking
};
extern State state;

// Adds the game's start to onInit. Call it from main before engineStart: a call from main
// keeps the game's code in the program even when it comes from a static library.
void registerGame();

}  // namespace two_screens

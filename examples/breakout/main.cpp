// The program: registers the game and starts the engine.
#include "game.h"

int main(int argc, char** argv) {
  rtStart(argc, argv);
  breakout::registerGame();
  engineStart(breakout::kWidth, breakout::kHeight, 0, WindowFlags::Gamepads);
  rtEnd(1);  // the status the examples end with; any status works
}

// The program: registers the game and starts the engine. breakout --record <file> keeps the
// play in file, which a test can run again (docs/replays.md).
#include <string_view>

#include "game.h"

int main(int argc, char** argv) {
  rtStart(argc, argv);
  if (argc == 3 && std::string_view(argv[1]) == "--record") breakout::recordPath = argv[2];
  breakout::registerGame();
  engineStart(breakout::kWidth, breakout::kHeight, 0, WindowFlags::Gamepads);
  rtEnd(1);  // the status the examples end with; any status works
}

// replay_game on a real window: replay_game --record <file> records its play.
#include <string_view>

#include <engine/engine.h>

#include "tests/support/replay_game.h"

int main(int argc, char** argv) {
  rtStart(argc, argv);
  if (argc == 3 && std::string_view(argv[1]) == "--record") replay_game::recordPath = argv[2];
  replay_game::registerGame();
  engineStart(640, 480, 0, WindowFlags::NoSwitch);
  rtEnd(1);
}

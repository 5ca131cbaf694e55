// The program: the game's screens come from a static library; naming registerGame here is
// what keeps them in the program.
#include "game.h"

int main(int argc, char** argv) {
  rtStart(argc, argv);
  two_screens::registerGame();
  engineStart(640, 480, 0, WindowFlags::NoSwitch);
  rtEnd(1);  // the status the examples end with; any status works
}

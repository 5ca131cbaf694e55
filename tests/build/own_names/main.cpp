// The game on the platform's window driver: its top row says whether the names held; Esc
// quits with status 1.
#include <engine/engine.h>

#include "own_names.h"

int main(int argc, char** argv) {
  rtStart(argc, argv);
  ownNamesInit();
  engineStart(640, 480, 0, WindowFlags::NoSwitch);
  rtEnd(1);
}

// The game on the scripted driver, run once with an Esc waiting: exit status 0 when its top
// row says the names held and Esc ended it, else 1 with what the window showed.
#include <cstdio>

#include <engine/engine.h>
#include <engine/game_test.h>
#include <engine/scripted.h>

#include "own_names.h"

int main(int argc, char** argv) {
  rtStart(argc, argv);
  game_test::reset();
  ownNamesInit();
  scripted::postEvent({EventKind::KeyDown, {Key::Escape, 27}});
  const game_test::RunResult run =
      game_test::runBounded(640, 480, 0, WindowFlags::NoSwitch, {.passes = 100});
  const std::string top = scripted::textRow(0);
  if (run.end != game_test::RunEnd::Returned || top != kOwnNamesApart) {
    std::fprintf(stderr, "own_names: top row \"%s\"; %s\n", top.c_str(),
                 run.failure.empty() ? "the game quit" : run.failure.c_str());
    return 1;
  }
  std::puts("own_names: the game's names and the engine's apart on the scripted driver");
  return 0;
}

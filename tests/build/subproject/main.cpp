// Starts the engine on the scripted driver and quits from the first poll.
#include <engine/engine.h>
#include <engine/scripted.h>

static void gameInit() {
  showScreen(addScreen());
}

int main(int argc, char** argv) {
  rtStart(argc, argv);
  scripted::setPollHook([](int32_t) { requestQuit(-1); });
  onInit += gameInit;
  engineStart(640, 480, 0, 0);
  rtEnd(currentScreen == 0 ? 0 : 1);
}

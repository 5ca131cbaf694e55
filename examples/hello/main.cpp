// The README's game: one screen that says hello; Esc quits. Everything runs on the engine's
// thread.
#include <engine/engine.h>

static int32_t title = 0;

static void titleShown() {
  rtPrintText(0, "hello: press Esc to quit", PrintMask::Newline);
}

static void titleUpdate(float, int32_t kind, InputEvent* event) {
  if (kind == EventKind::KeyDown && event->scancode() == Key::Escape) requestQuit(0);
}

static void gameInit() {
  title = addScreen();
  screens[title].onShow += titleShown;
  screens[title].onUpdate += titleUpdate;
  showScreen(title);  // the first show runs the main loop until a quit is accepted
}

int main(int argc, char** argv) {
  rtStart(argc, argv);
  onInit += gameInit;  // registered from main: nothing here a linker could drop
  engineStart(640, 480, 0, WindowFlags::NoSwitch);
  rtEnd(1);  // the status the examples end with; any status works
}

/*
 * Hooks the demo into onInit during static initialisation, so that engineStart later builds its
 * screen and enters the main loop.
 */
#include "demo/demo.h"

int32_t mainScreen = 0;

void demoRegister() {
  onInit += demoInit;
}

// Static initialisers run before main; the engine's lists are constructed before them.
static const bool kRegistered = (demoRegister(), true);

void demoInit() {
  mainScreen = addScreen();
  // Both handlers must be attached before showScreen, which invokes onShow at once and returns
  // only after the loop ends.
  screens[mainScreen].onShow += mainScreenShown;
  screens[mainScreen].onUpdate += mainScreenUpdate;
  showScreen(mainScreen);
}

void mainScreenShown() {
  rtPrintText(0, "main screen shown", PrintMask::Newline);
}

void mainScreenUpdate(float /*elapsedSeconds*/, int32_t kind, InputEvent* event) {
  // Passes without an event still call this, with kind -1.
  if (kind != EventKind::MouseMove) return;
  rtPrintInt(0, event->x(), PrintMask::Pad);
  rtPrintInt(0, event->y(), PrintMask::Pad);
  rtPrintInt(0, event->dx(), PrintMask::Pad);
  rtPrintInt(0, event->dy(), PrintMask::Newline);
}

/*
 * Handlers on two engine screens share one State and switch screens with showScreen. registerGame
 * only hooks gameInit, which adds the screens, attaches the handlers and then enters the main
 * loop, where key presses drive the update handlers.
 */
#include "game.h"

namespace two_screens {

State state;

namespace {

void titleShown() {
  rtPrintText(0, "two screens: Enter plays, Esc quits", PrintMask::Newline);
}

void titleUpdate(float, int32_t kind, InputEvent* event) {
  if (kind != EventKind::KeyDown) return;
  if (event->scancode() == Key::Enter) {
    showScreen(state.play);
  } else if (event->scancode() == Key::Escape) {
    // Set before requestQuit, since quitQuery reads it and would otherwise veto this quit as a
    // first close.
    state.quitChosen = true;
    requestQuit(0);
  }
}

void playShown() {
  // Reset on show, not on leaving, so the last score stays readable from the title.
  state.score = 0;
  rtPrintText(0, "play: Space scores, Esc returns", PrintMask::Newline);
}

void playUpdate(float, int32_t kind, InputEvent* event) {
  if (kind != EventKind::KeyDown) return;
  if (event->scancode() == Key::Space) {
    ++state.score;
    rtPrintText(0, "score", PrintMask::Pad);
    rtPrintInt(0, state.score, PrintMask::Newline);
  } else if (event->scancode() == Key::Escape) {
    showScreen(state.title);
  }
}

// Runs for every quit request; the window's close button is one (requestQuit(0)).
void quitQuery(int32_t* veto) {
  if (state.quitChosen || state.closeRefused) return;
  // Stays set across screens: a close refused during play lets the next one through on the title.
  state.closeRefused = true;
  *veto |= kVetoFirstClose;
  rtPrintText(0, "close again to quit", PrintMask::Newline);
}

void gameInit() {
  state.title = addScreen();
  state.play = addScreen();
  screens[state.title].onShow += titleShown;
  screens[state.title].onUpdate += titleUpdate;
  screens[state.play].onShow += playShown;
  screens[state.play].onUpdate += playUpdate;
  onQuitQuery += quitQuery;
  showScreen(state.title);  // runs the main loop until a quit is accepted
}

}  // namespace

void registerGame() {
  onInit += gameInit;
}

}  // namespace two_screens

/*
 * Creates the shared state on first use and empties its window.
 */
#include "scripted_state.h"

#include "immortal.h"

namespace scripted {

State& state() {
  static Immortal<State> immortal;
  return immortal.get();
}

void closeWindow(State& s) {
  // The text layer points into frame, so it goes first.
  s.text.reset();
  s.frame = {};
  s.open = false;
  s.locked = false;
  s.width = 0;
  s.height = 0;
}

}  // namespace scripted

#include "scripted_state.h"

#include <memory>

namespace scripted {

namespace {

// Storage for the state without a destructor that runs at exit.
union Immortal {
  Immortal() { std::construct_at(&value); }
  ~Immortal() {}
  State value;
};

}  // namespace

State& state() {
  static Immortal immortal;
  return immortal.value;
}

void closeWindow(State& s) {
  s.text.reset();
  s.frame = {};
  s.open = false;
  s.locked = false;
  s.width = 0;
  s.height = 0;
}

}  // namespace scripted

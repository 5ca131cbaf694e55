// The debug builds' check behind InputEvent's accessors (<engine/gfx.h>).
#include <cstdio>
#include <cstdlib>
#include <iterator>

#include <engine/gfx.h>

namespace eng::event_words {

namespace {

const char* kindName(int32_t kind) {
  // Indexed by the kind's number, so the order must match the EventKind values; a new kind needs
  // its name at its own index.
  static const char* const kNames[] = {"",
                                       "KeyDown",
                                       "KeyUp",
                                       "KeyRepeat",
                                       "MouseMove",
                                       "ButtonDown",
                                       "ButtonUp",
                                       "DoubleClick",
                                       "Wheel",
                                       "MouseEnter",
                                       "MouseLeave",
                                       "FocusGained",
                                       "FocusLost",
                                       "CloseRequest",
                                       "HorizontalWheel",
                                       "PadConnected",
                                       "PadDisconnected",
                                       "PadButtonDown",
                                       "PadButtonUp",
                                       "PadAxisMotion"};
  // Kind 14 gives HorizontalWheel; zero, negative numbers and anything from 20 up give "unknown",
  // so a corrupt kind never reads outside the table.
  return kind > 0 && kind < static_cast<int32_t>(std::size(kNames)) ? kNames[kind] : "unknown";
}

}  // namespace

// Does not return: it reports the misuse and ends the process, so no caller goes on with a word of
// the wrong meaning. Both strings are printed with %s and must be non-null and terminated.
void wrongKind(int32_t kind, const char* accessor, const char* kinds) {
  std::fprintf(stderr,
               "InputEvent::%s read from a %s event (kind %d), which has no such word: %s is "
               "for %s (the pointer's position is pointerX() and pointerY() for the pointer "
               "and button kinds)\n",
               accessor, kindName(kind), static_cast<int>(kind), accessor, kinds);
  // abort() need not flush stdio streams, so the message is pushed out first.
  std::fflush(stderr);
  std::abort();
}

}  // namespace eng::event_words

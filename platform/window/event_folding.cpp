#include "platform/window/event_folding.h"

#include <algorithm>
#include <limits>

namespace eng {

namespace {

// Motion sums saturate: a stuck queue must not turn a long drag into signed overflow.
int32_t saturatingAdd(int32_t a, int32_t b) {
  const int64_t sum = int64_t{a} + int64_t{b};
  return static_cast<int32_t>(std::clamp<int64_t>(sum, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

Fold foldMotion(const InputEvent& older, InputEvent& later) {
  if (later.kind != EventKind::MouseMove && later.kind != EventKind::MouseEnter) {
    return Fold::No;
  }
  // The words by index: x, y, dx, dy of both kinds.
  later.data[2] = saturatingAdd(older.data[2], later.data[2]);
  later.data[3] = saturatingAdd(older.data[3], later.data[3]);
  const bool still = later.data[2] == 0 && later.data[3] == 0;
  return later.kind == EventKind::MouseMove && still ? Fold::Cancelled : Fold::Into;
}

}  // namespace

Fold foldInto(const InputEvent& older, InputEvent& later) {
  switch (older.kind) {
    case EventKind::MouseMove:
      return foldMotion(older, later);
    case EventKind::Wheel:
    case EventKind::HorizontalWheel:
      return later.kind == older.kind ? Fold::Into : Fold::No;
    case EventKind::PadAxisMotion:
      // An axis is a state: the later value of the same pad's axis is all of it.
      return later.kind == EventKind::PadAxisMotion && later.pad() == older.pad() &&
                     later.padAxis() == older.padAxis()
                 ? Fold::Into
                 : Fold::No;
    default:
      return Fold::No;
  }
}

bool carriedForward(int32_t kind) {
  return kind == EventKind::MouseMove;
}

}  // namespace eng

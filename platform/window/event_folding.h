// What a full event queue does with its oldest event instead of dropping it, by kind. Most
// events are histories (a key went down, a button came up): a full queue drops its oldest.
// Pointer motion and wheel steps are not: the motion of a move, or a wheel's running count,
// can ride on a later event of its kind, so that the oldest leaves the queue without being
// lost. The queue asks here, and only when it is full; below that every event waits as it
// was posted.
//
// A kind that folds names the later events that can take it (foldInto) and whether, with
// none waiting, its part is kept for the next one posted (carriedForward). A new kind that
// carries a state or a motion adds its case to both.
//
// Thread rule: none; pure functions over event records.
#pragma once

#include <engine/gfx.h>

namespace eng {

enum class Fold {
  No,         // later cannot take older: look further
  Into,       // later now carries older's part too
  Cancelled,  // later took older's part and the two came to nothing: take later out as well
};

// Folds older into later, a later event of the same queue (waiting, or being posted).
//   MouseMove into MouseMove: later's position, both motions summed (saturating); a sum of
//     no motion at all is Cancelled, as a MouseMove always moves.
//   MouseMove into MouseEnter: the enter carries the move's motion too.
//   Wheel into Wheel, HorizontalWheel into HorizontalWheel: positions are running counts,
//     so the later one carries the step already.
//   PadAxisMotion into PadAxisMotion of the same pad and axis: an axis is a state, and the
//     later value is all of it. With none waiting it is dropped, not carried: the pad's
//     state (gamepad_state.h) still has it.
// Everything else: Fold::No.
Fold foldInto(const InputEvent& older, InputEvent& later);

// Whether an event of this kind that found no later one to fold into waits, outside the
// ring, for the next one posted: a MouseMove does, so no motion is lost. A wheel step need
// not: the next step's running count includes it.
bool carriedForward(int32_t kind);

}  // namespace eng

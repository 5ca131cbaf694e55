/*
 * Builds a fixed table of gamepad actions, each paired with the exact events it must give, in
 * order. One set of small helpers makes the actions and another the events, so a step reads as
 * what is done and what comes of it. The rows carry state forward: the first connects pad 0, the
 * next three use it and the fourth unplugs it, so moving or dropping a row can break those after
 * it.
 */
#include "tests/support/pad_table.h"

namespace pad_table {

namespace {

using E = InputEvent;

Action connect(int32_t pad) {
  return {Action::Connect, pad};
}
Action disconnect(int32_t pad) {
  return {Action::Disconnect, pad};
}
Action press(int32_t pad, int32_t button) {
  return {Action::Press, pad, button};
}
Action release(int32_t pad, int32_t button) {
  return {Action::Release, pad, button};
}
// The 0 fills the button's place, so that which and value land in the fields after it.
Action axis(int32_t pad, int32_t which, int32_t value) {
  return {Action::Axis, pad, 0, which, value};
}

// Data entries left out of the braces are zero, here and in the helpers below.
E connected(int32_t pad) {
  return {EventKind::PadConnected, {pad}};
}
E disconnected(int32_t pad) {
  return {EventKind::PadDisconnected, {pad}};
}
E down(int32_t pad, int32_t button) {
  return {EventKind::PadButtonDown, {pad, button}};
}
E up(int32_t pad, int32_t button) {
  return {EventKind::PadButtonUp, {pad, button}};
}
E moved(int32_t pad, int32_t which, int32_t value) {
  return {EventKind::PadAxisMotion, {pad, which, value}};
}

// Past the stick dead zone, well inside the range; exact as a float of the web's.
constexpr int32_t kPushed = 20000;
// Inside the stick dead zone.
constexpr int32_t kNudged = 4000;

}  // namespace

// In the last row pad 1 connects while pad 0 is unplugged, yet is expected as 1, not the free 0;
// pad 0 then returns as 0. Unplugging pad 1 gives only its trigger's return to 0 before the
// disconnect, as X was already released.
const std::vector<Row>& rows() {
  // Built once, on the first call; the returned reference stays valid until static objects are
  // destroyed at exit.
  static const std::vector<Row> table = {
      {"a pad connects as number 0", {{connect(0), {connected(0)}}}},
      {"a press and a release are events, as keys are",
       {{press(0, PadButton::A), {down(0, PadButton::A)}},
        {release(0, PadButton::A), {up(0, PadButton::A)}},
        {press(0, PadButton::DPadUp), {down(0, PadButton::DPadUp)}},
        {release(0, PadButton::DPadUp), {up(0, PadButton::DPadUp)}}}},
      {"an axis inside the dead zone posts nothing; past it, its value",
       {{axis(0, PadAxis::LeftX, kNudged), {}},
        {axis(0, PadAxis::LeftX, kPushed), {moved(0, PadAxis::LeftX, kPushed)}},
        {axis(0, PadAxis::LeftX, 0), {moved(0, PadAxis::LeftX, 0)}},
        {axis(0, PadAxis::LeftY, kPadAxisMin), {moved(0, PadAxis::LeftY, kPadAxisMin)}},
        {axis(0, PadAxis::LeftY, kPadAxisMax), {moved(0, PadAxis::LeftY, kPadAxisMax)}},
        {axis(0, PadAxis::LeftY, 0), {moved(0, PadAxis::LeftY, 0)}},
        {axis(0, PadAxis::RightTrigger, kPadAxisMax),
         {moved(0, PadAxis::RightTrigger, kPadAxisMax)}},
        {axis(0, PadAxis::RightTrigger, 0), {moved(0, PadAxis::RightTrigger, 0)}}}},
      {"a pad unplugged while held lets go first, axes then buttons",
       {{press(0, PadButton::B), {down(0, PadButton::B)}},
        {axis(0, PadAxis::RightX, -kPushed), {moved(0, PadAxis::RightX, -kPushed)}},
        {disconnect(0), {moved(0, PadAxis::RightX, 0), up(0, PadButton::B), disconnected(0)}}}},
      {"two pads: a new one takes a number never had, one that comes back its own",
       {{connect(1), {connected(1)}},
        {connect(0), {connected(0)}},
        {press(1, PadButton::X), {down(1, PadButton::X)}},
        {press(0, PadButton::Y), {down(0, PadButton::Y)}},
        {release(1, PadButton::X), {up(1, PadButton::X)}},
        {axis(1, PadAxis::LeftTrigger, kPadAxisMax), {moved(1, PadAxis::LeftTrigger, kPadAxisMax)}},
        {release(0, PadButton::Y), {up(0, PadButton::Y)}},
        {disconnect(1), {moved(1, PadAxis::LeftTrigger, 0), disconnected(1)}},
        {disconnect(0), {disconnected(0)}}}},
  };
  return table;
}

}  // namespace pad_table

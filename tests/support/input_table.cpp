#include "tests/support/input_table.h"

namespace input_table {

namespace {

// Taps in the burst: two records each, twice what the queue holds.
constexpr int32_t kBurstTaps = 130;
// Drawings of the paced game: a third of a second at a 10 ms refresh, and many passes.
constexpr int32_t kPacedDrawings = 30;

constexpr int32_t kA = 0x1E;  // set 1 scancodes
constexpr int32_t kEnter = 0x1C;
constexpr int32_t kShift = 0x2A;
constexpr int32_t kCtrl = 0x1D;

using E = InputEvent;

Action moveTo(int32_t x, int32_t y) {
  return {Action::MoveTo, x, y};
}
Action press(int32_t button) {
  return {Action::Press, 0, 0, button};
}
Action release(int32_t button) {
  return {Action::Release, 0, 0, button};
}
Action tap(Key key, int32_t modifiers = Modifier::None) {
  return {Action::Tap, 0, 0, 0, key, modifiers};
}

E move(int32_t x, int32_t y, int32_t dx, int32_t dy) {
  return {EventKind::MouseMove, {x, y, dx, dy}};
}
E enter(int32_t x, int32_t y, int32_t dx, int32_t dy) {
  return {EventKind::MouseEnter, {x, y, dx, dy}};
}
E only(int32_t kind, int32_t a = 0, int32_t b = 0) {
  return {kind, {a, b}};
}

}  // namespace

const std::vector<Row>& rows() {
  static const std::vector<Row> table = {
      {"the first move over the drawing area enters without motion",
       {{moveTo(kOutsideX - 10, kOutsideY + 5), {}}, {moveTo(40, 30), {enter(40, 30, 0, 0)}}}},
      {"moves across the drawing area carry position and screen motion",
       {{moveTo(50, 35), {move(50, 35, 10, 5)}},
        {moveTo(kWidth - 1, kHeight - 1), {move(kWidth - 1, kHeight - 1, 269, 164)}},
        {moveTo(0, 0), {move(0, 0, 1 - kWidth, 1 - kHeight)}}}},
      {"leaving posts no move, and moves outside post nothing",
       {{moveTo(-40, 10), {only(EventKind::MouseLeave)}}, {moveTo(-60, 20), {}}}},
      {"coming back enters with the motion since the last position the game saw",
       {{moveTo(30, 40), {enter(30, 40, 30, 40)}}}},
      {"a drag out and back is moves, outside at negative positions",
       {{press(MouseButton::Left), {only(EventKind::ButtonDown, MouseButton::Left)}},
        {moveTo(-25, -15), {move(-25, -15, -55, -55)}},
        {moveTo(-40, -30), {move(-40, -30, -15, -15)}},
        {moveTo(20, 25), {move(20, 25, 60, 55)}},
        {release(MouseButton::Left), {only(EventKind::ButtonUp, MouseButton::Left)}}}},
      {"a drag released outside leaves at the release",
       {{press(MouseButton::Right), {only(EventKind::ButtonDown, MouseButton::Right)}},
        {moveTo(-10, 30), {move(-10, 30, -30, 5)}},
        {release(MouseButton::Right),
         {only(EventKind::ButtonUp, MouseButton::Right), only(EventKind::MouseLeave)}},
        {moveTo(-20, 30), {}},
        {moveTo(20, 25), {enter(20, 25, 30, -5)}}}},
      {"keys type their character, but none with Ctrl or Alt held",
       {{tap(Key::A), {only(EventKind::KeyDown, kA, 'a'), only(EventKind::KeyUp, kA)}},
        {tap(Key::A, Modifier::Shift),
         {only(EventKind::KeyDown, kShift), only(EventKind::KeyDown, kA, 'A'),
          only(EventKind::KeyUp, kA), only(EventKind::KeyUp, kShift)}},
        {tap(Key::A, Modifier::Ctrl),
         {only(EventKind::KeyDown, kCtrl), only(EventKind::KeyDown, kA), only(EventKind::KeyUp, kA),
          only(EventKind::KeyUp, kCtrl)}},
        // Alt itself posts no key events.
        {tap(Key::A, Modifier::Alt), {only(EventKind::KeyDown, kA), only(EventKind::KeyUp, kA)}},
        {tap(Key::Enter), {only(EventKind::KeyDown, kEnter, 13), only(EventKind::KeyUp, kEnter)}},
        {tap(Key::Enter, Modifier::Ctrl),
         {only(EventKind::KeyDown, kCtrl), only(EventKind::KeyDown, kEnter),
          only(EventKind::KeyUp, kEnter), only(EventKind::KeyUp, kCtrl)}},
        {tap(Key::Enter, Modifier::Alt),
         {only(EventKind::KeyDown, kEnter), only(EventKind::KeyUp, kEnter)}}}},
      {"losing the focus leaves; the click that activates the window is a click",
       {{{Action::Deactivate}, {only(EventKind::MouseLeave), only(EventKind::FocusLost)}},
        {{Action::ActivatingClick, 0, 0, MouseButton::Left},
         {only(EventKind::FocusGained), enter(20, 25, 0, 0),
          only(EventKind::ButtonDown, MouseButton::Left),
          only(EventKind::ButtonUp, MouseButton::Left)}},
        {moveTo(22, 26), {move(22, 26, 2, 1)}}}},
      {"the pointer coming over the inactive window posts nothing; the click that activates "
       "it enters first",
       {{{Action::Deactivate}, {only(EventKind::MouseLeave), only(EventKind::FocusLost)}},
        {moveTo(-20, 30), {}},
        {moveTo(25, 30), {}},
        {{Action::ActivatingClick, 0, 0, MouseButton::Left},
         {only(EventKind::FocusGained), enter(25, 30, 0, 0),
          only(EventKind::ButtonDown, MouseButton::Left),
          only(EventKind::ButtonUp, MouseButton::Left)}},
        {moveTo(22, 26), {move(22, 26, -3, -4)}}}},
      {"the window moving under a still pointer posts nothing",
       {{{Action::WindowMoved, 15, 10}, {}}, {moveTo(10, 20), {move(10, 20, 3, 4)}}}},
      {"window out and back under a still pointer: it leaves, then enters without motion",
       {{{Action::WindowMoved, 200, 0}, {only(EventKind::MouseLeave)}},
        {{Action::WindowMoved, -200, 0}, {enter(10, 20, 0, 0)}},
        {moveTo(12, 23), {move(12, 23, 2, 3)}}}},
      {"a game that draws only when a frame was shown is shown each drawing, at the display's "
       "pace",
       {{{Action::PacedDrawing, 0, 0, 0, Key::A, Modifier::None, 0, kPacedDrawings}, {}}}},
      {"the close button is a request", {{{Action::Close}, {only(EventKind::CloseRequest)}}}},
      {"a close amid a burst of records while the game is busy is never lost",
       {{{Action::CloseAmidBurst, 0, 0, 0, Key::A, Modifier::None, kBurstTaps},
         {only(EventKind::CloseRequest)}}}},
  };
  return table;
}

const std::vector<Opening>& openings() {
  static const std::vector<Opening> cases = {
      {"under the pointer at the drawing area's centre", kWidth / 2, kHeight / 2},
      {"under the pointer off the drawing area's centre", 40, 30},
  };
  return cases;
}

}  // namespace input_table

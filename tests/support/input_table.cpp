/*
 * Holds input expectations as data: a table of rows that pair actions on the pointer, keys, wheel
 * or window with the exact records a game should get for them, and a list of pointer places for a
 * window's opening. Small builders keep both sides of a step short, some making actions and others
 * the expected events. The rows read as one running session: pointer position and wheel count
 * carry over from row to row, so their order matters. Nothing here performs an action or polls for
 * an event; callers get both tables by reference, and testName turns an opening's title into a
 * plain name.
 */
#include "tests/support/input_table.h"

#include <cctype>

namespace input_table {

namespace {

// Taps in the burst: two records each, twice what the queue holds.
constexpr int32_t kBurstTaps = 130;
// Moves while the game is busy: one more than the queue holds.
constexpr int32_t kBusyMoves = 128;
// Wheel units of one notch.
constexpr int32_t kNotch = 120;
// Drawings of the paced game: a third of a second at a 10 ms refresh, and many passes.
constexpr int32_t kPacedDrawings = 30;

constexpr int32_t kShift = 0x2A;  // set 1 scancodes of the modifiers that post events
constexpr int32_t kCtrl = 0x1D;

using E = InputEvent;
using namespace keys;

// Positions count from the drawing area's top left corner, so a negative x or y lies left of it or
// above it. The matching events repeat these numbers, negative ones included, while a drag goes on
// outside.
Action moveTo(int32_t x, int32_t y) {
  return {Action::MoveTo, x, y};
}
// Takes no position: the press lands wherever the earlier steps left the pointer, and the expected
// ButtonDown has to name that place.
Action press(int32_t button) {
  return {Action::Press, 0, 0, button};
}
Action release(int32_t button) {
  return {Action::Release, 0, 0, button};
}
// The key is the physical one and typed is what the layout makes of it, so on the de layout kZ
// goes with "y". typed is UTF-8 or a key's name such as "Enter" or "Dead", while the expected
// event carries a single character code. Shift and Ctrl post a down and an up of their own around
// the key's; Alt and AltGr post none.
Action tap(Key key, const char* typed, int32_t modifiers = Modifier::None) {
  return {Action::Tap, 0, 0, 0, key, modifiers, 0, typed};
}
// Leaves the key down, so that a row can put other actions, such as a loss of focus, between this
// and releaseKey.
Action pressKey(Key key, const char* typed) {
  return {Action::PressKey, 0, 0, 0, key, Modifier::None, 0, typed};
}
Action releaseKey(Key key) {
  return {Action::ReleaseKey, 0, 0, 0, key};
}
// right and forward are the units of each single event, not of the whole turn: wheel(0, 5, 30) is
// 30 events of 5, or 150 units. kA and Modifier::None only fill the positions ahead of the event
// count.
Action wheel(int32_t right, int32_t forward, int32_t events) {
  return {Action::Wheel, right, forward, 0, kA, Modifier::None, events};
}
Action just(Action::Kind kind, int32_t button = 0) {
  return {kind, 0, 0, button};
}

E move(int32_t x, int32_t y, int32_t dx, int32_t dy) {
  return {EventKind::MouseMove, {x, y, dx, dy}};
}
// Same data layout as move, but the motion is counted from the last position the game saw. After a
// drag released at (-10, 30), coming back at (20, 25) expects (30, -5), even though the pointer
// went on to (-20, 30) in between. Coming back with the focus expects no motion.
E enter(int32_t x, int32_t y, int32_t dx, int32_t dy) {
  return {EventKind::MouseEnter, {x, y, dx, dy}};
}
// Data words not given are zero, and they still count: InputEvent comparison covers the whole data
// array, so a stray value in an unused word fails the step.
E only(int32_t kind, int32_t a = 0, int32_t b = 0) {
  return {kind, {a, b}};
}
E button(int32_t kind, int32_t bit, int32_t x, int32_t y) {
  return {kind, {bit, x, y, 0}};
}
// A key's down and up, typing character.
std::vector<E> typing(Key key, int32_t character) {
  // The character goes with the KeyDown alone; the KeyUp expects 0 there. Passing 0 as the
  // character means the key is reported but types nothing.
  return {only(EventKind::KeyDown, key.scancode, character), only(EventKind::KeyUp, key.scancode)};
}

// The moves of the busy game: the first folded into the second, then one a pixel.
std::vector<E> busyMoves(int32_t fromX, int32_t y) {
  // The move to fromX + 1 gets no record of its own, but its motion is kept: the first record is
  // at fromX + 2 with a motion of 2.
  std::vector<E> events = {move(fromX + 2, y, 2, 0)};
  // From 100 this runs from 103 to 228, which is 126 records. With the folded one that makes 127,
  // and their motions still add up to the 128 pixels travelled.
  for (int32_t x = fromX + 3; x <= fromX + kBusyMoves; ++x) {
    events.push_back(move(x, y, 1, 0));
  }
  return events;
}

}  // namespace

// Each row starts where the previous one stopped, so adding, moving or dropping a row changes what
// later rows must expect. The window row shows how: the pointer rests at (22, 26), the window
// moves by (15, 10), which puts the pointer at (7, 16) inside it, and the move to (10, 20) then
// expects a motion of (3, 4).
const std::vector<Row>& rows() {
  using namespace Modifier;
  // Wheel events carry a running count, not a change: three notches forward give 1, 2, 3 and one
  // back gives 2. The touchpad row goes on from there: 30 events of 5 are 150 units, one step to 3
  // with 30 left over, and 18 more add 90, which completes the step to 4.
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
       {{press(MouseButton::Left), {button(EventKind::ButtonDown, MouseButton::Left, 30, 40)}},
        {moveTo(-25, -15), {move(-25, -15, -55, -55)}},
        {moveTo(-40, -30), {move(-40, -30, -15, -15)}},
        {moveTo(20, 25), {move(20, 25, 60, 55)}},
        {release(MouseButton::Left), {button(EventKind::ButtonUp, MouseButton::Left, 20, 25)}}}},
      {"a drag released outside leaves at the release",
       {{press(MouseButton::Right), {button(EventKind::ButtonDown, MouseButton::Right, 20, 25)}},
        {moveTo(-10, 30), {move(-10, 30, -30, 5)}},
        {release(MouseButton::Right),
         {button(EventKind::ButtonUp, MouseButton::Right, -10, 30), only(EventKind::MouseLeave)}},
        {moveTo(-20, 30), {}},
        {moveTo(20, 25), {enter(20, 25, 30, -5)}}}},
      {"a double click is a click, then a DoubleClick, each at the pointer",
       {{just(Action::DoubleClick, MouseButton::Left),
         {button(EventKind::ButtonDown, MouseButton::Left, 20, 25),
          button(EventKind::ButtonUp, MouseButton::Left, 20, 25),
          button(EventKind::DoubleClick, MouseButton::Left, 20, 25),
          button(EventKind::ButtonUp, MouseButton::Left, 20, 25)}}}},
      {"keys type their character, but none with Ctrl or the left Alt held",
       {{tap(kA, "a"), typing(kA, 'a')},
        {tap(kA, "A", Shift),
         {only(EventKind::KeyDown, kShift), only(EventKind::KeyDown, kA.scancode, 'A'),
          only(EventKind::KeyUp, kA.scancode), only(EventKind::KeyUp, kShift)}},
        {tap(kA, "a", Ctrl),
         {only(EventKind::KeyDown, kCtrl), only(EventKind::KeyDown, kA.scancode),
          only(EventKind::KeyUp, kA.scancode), only(EventKind::KeyUp, kCtrl)}},
        // Alt itself posts no key events.
        {tap(kA, "a", Alt), typing(kA, 0)},
        {tap(kEnter, "Enter"), typing(kEnter, 13)},
        {tap(kEnter, "Enter", Ctrl),
         {only(EventKind::KeyDown, kCtrl), only(EventKind::KeyDown, kEnter.scancode),
          only(EventKind::KeyUp, kEnter.scancode), only(EventKind::KeyUp, kCtrl)}},
        {tap(kEnter, "Enter", Alt), typing(kEnter, 0)}}},
      {"the right Alt alone types what the layout gives there (us: the key's own character)",
       {{tap(kA, "a", AltGr), typing(kA, 'a')}, {tap(kQ, "q", AltGr), typing(kQ, 'q')}}},
      {"de: each key's own scancode, with what the layout types there",
       {{tap(kZ, "y"), typing(kZ, 'y')},
        {tap(kY, "z"), typing(kY, 'z')},
        {tap(kBracketLeft, "\xC3\xBC"), typing(kBracketLeft, 0x81)},  // u umlaut
        {tap(kSemicolon, "\xC3\xB6"), typing(kSemicolon, 0x94)},      // o umlaut
        {tap(kQuote, "\xC3\xA4"), typing(kQuote, 0x84)},              // a umlaut
        {tap(kMinus, "\xC3\x9F"), typing(kMinus, 0xE1)}},             // sharp s
       "de"},
      {"de: AltGr types @ { }, the euro sign (not in code page 437) comes as 0",
       {{tap(kQ, "@", AltGr), typing(kQ, '@')},
        {tap(kDigit7, "{", AltGr), typing(kDigit7, '{')},
        {tap(kDigit0, "}", AltGr), typing(kDigit0, '}')},
        {tap(kE, "\xE2\x82\xAC", AltGr), typing(kE, 0)},
        {tap(kQ, "q", Alt), typing(kQ, 0)}},
       "de"},
      {"de: a dead key, then a letter it combines with, types the composed letter",
       {{tap(kEqual, "Dead"), typing(kEqual, 0)},
        {tap(kE, "\xC3\xA9"), typing(kE, 0x82)}},  // e acute
       "de"},
      {"fr: AZERTY's letters and digit row, each key's own scancode",
       {{tap(kQ, "a"), typing(kQ, 'a')},
        {tap(kA, "q"), typing(kA, 'q')},
        {tap(kW, "z"), typing(kW, 'z')},
        {tap(kDigit2, "\xC3\xA9"), typing(kDigit2, 0x82)},  // e acute
        {tap(kDigit7, "\xC3\xA8"), typing(kDigit7, 0x8A)},  // e grave
        {tap(kDigit9, "\xC3\xA7"), typing(kDigit9, 0x87)},  // c cedilla
        {tap(kDigit0, "\xC3\xA0"), typing(kDigit0, 0x85)},  // a grave
        {tap(kDigit2, "2", Shift),
         {only(EventKind::KeyDown, kShift), only(EventKind::KeyDown, kDigit2.scancode, '2'),
          only(EventKind::KeyUp, kDigit2.scancode), only(EventKind::KeyUp, kShift)}}},
       "fr"},
      {"fr: AltGr types @ { }",
       {{tap(kDigit0, "@", AltGr), typing(kDigit0, '@')},
        {tap(kDigit4, "{", AltGr), typing(kDigit4, '{')},
        {tap(kEqual, "}", AltGr), typing(kEqual, '}')}},
       "fr"},
      {"what is held as the focus leaves is released first; its releases later post nothing; "
       "the click that activates the window is a click",
       {{press(MouseButton::Left), {button(EventKind::ButtonDown, MouseButton::Left, 20, 25)}},
        {pressKey(kA, "a"), {only(EventKind::KeyDown, kA.scancode, 'a')}},
        {just(Action::Deactivate),
         {only(EventKind::KeyUp, kA.scancode),
          button(EventKind::ButtonUp, MouseButton::Left, 20, 25), only(EventKind::MouseLeave),
          only(EventKind::FocusLost)}},
        {releaseKey(kA), {}},
        {release(MouseButton::Left), {}},
        {just(Action::ActivatingClick, MouseButton::Left),
         {only(EventKind::FocusGained), enter(20, 25, 0, 0),
          button(EventKind::ButtonDown, MouseButton::Left, 20, 25),
          button(EventKind::ButtonUp, MouseButton::Left, 20, 25)}},
        {moveTo(22, 26), {move(22, 26, 2, 1)}}}},
      {"a key held across Alt+Tab is released as the focus goes; its release later posts nothing",
       {{pressKey(kA, "a"), {only(EventKind::KeyDown, kA.scancode, 'a')}},
        {just(Action::SwitchAway),
         {only(EventKind::KeyUp, kA.scancode), only(EventKind::MouseLeave),
          only(EventKind::FocusLost)}},
        {just(Action::SwitchBack), {only(EventKind::FocusGained), enter(22, 26, 0, 0)}},
        {releaseKey(kA), {}}}},
      {"the pointer coming over the inactive window posts nothing; the click that activates "
       "it enters first",
       {{just(Action::Deactivate), {only(EventKind::MouseLeave), only(EventKind::FocusLost)}},
        {moveTo(-20, 30), {}},
        {moveTo(25, 30), {}},
        {just(Action::ActivatingClick, MouseButton::Left),
         {only(EventKind::FocusGained), enter(25, 30, 0, 0),
          button(EventKind::ButtonDown, MouseButton::Left, 25, 30),
          button(EventKind::ButtonUp, MouseButton::Left, 25, 30)}},
        {moveTo(22, 26), {move(22, 26, -3, -4)}}}},
      {"the window moving under a still pointer posts nothing",
       {{{Action::WindowMoved, 15, 10}, {}}, {moveTo(10, 20), {move(10, 20, 3, 4)}}}},
      {"window out and back under a still pointer: it leaves, then enters without motion",
       {{{Action::WindowMoved, 200, 0}, {only(EventKind::MouseLeave)}},
        {{Action::WindowMoved, -200, 0}, {enter(10, 20, 0, 0)}},
        {moveTo(12, 23), {move(12, 23, 2, 3)}}}},
      {"every wheel notch is a step of its own",
       {{wheel(0, kNotch, 3),
         {only(EventKind::Wheel, 1), only(EventKind::Wheel, 2), only(EventKind::Wheel, 3)}},
        {wheel(0, -kNotch, 1), {only(EventKind::Wheel, 2)}},
        {wheel(kNotch, 0, 2),
         {only(EventKind::HorizontalWheel, 1), only(EventKind::HorizontalWheel, 2)}},
        {wheel(-kNotch, 0, 1), {only(EventKind::HorizontalWheel, 1)}}}},
      // Last of the wheel rows: platforms whose wheel has whole notches only skip it.
      {"a touchpad's small steps add up to whole ones, the rest kept for the next",
       {{wheel(0, 5, 30), {only(EventKind::Wheel, 3)}},
        {wheel(0, 5, 18), {only(EventKind::Wheel, 4)}},
        {wheel(-6, 0, 20), {only(EventKind::HorizontalWheel, 0)}}}},
      {"every move waits; a full queue folds its oldest move into the next, the 127 in order",
       {{moveTo(100, 50), {move(100, 50, 88, 27)}},
        {{Action::MovesWhileBusy, 1, 0, 0, kA, Modifier::None, kBusyMoves}, busyMoves(100, 50)}}},
      {"a game that draws only when a frame was shown is shown each drawing, at the display's "
       "pace",
       {{{Action::PacedDrawing, 0, 0, 0, kA, Modifier::None, 0, "", kPacedDrawings}, {}}}},
      {"the close button is a request", {{just(Action::Close), {only(EventKind::CloseRequest)}}}},
      {"a close amid a burst of records while the game is busy is never lost",
       {{{Action::CloseAmidBurst, 0, 0, 0, kA, Modifier::None, kBurstTaps, "a"},
         {only(EventKind::CloseRequest)}}}},
  };
  // The table is built on the first call and lives until the program ends, so references to its
  // rows stay valid.
  return table;
}

const std::vector<Opening>& openings() {
  // The three places come first with the default activation, then again with a late one;
  // activation on request is covered off centre only. Titles must still differ once testName has
  // removed their spaces and punctuation.
  static const std::vector<Opening> cases = {
      {"outside", kOutsideX, kOutsideY},
      {"off centre", 40, 30},
      {"on the centre", kWidth / 2, kHeight / 2},
      {"outside, activated late", kOutsideX, kOutsideY, Activation::Late},
      {"off centre, activated late", 40, 30, Activation::Late},
      {"on the centre, activated late", kWidth / 2, kHeight / 2, Activation::Late},
      {"off centre, activated when asked", 40, 30, Activation::WhenAsked},
  };
  return cases;
}

// Joins the words of the title, each with a capital first letter: "off centre, activated late"
// becomes "OffCentreActivatedLate". The title must not be null; an empty one gives an empty name.
std::string testName(const Opening& opening) {
  std::string out;
  // Starts true so that the first letter is raised as well.
  bool upper = true;
  for (const char* c = opening.name; *c != '\0'; ++c) {
    // The cast matters because isalnum and toupper are undefined for negative values, which a
    // plain char can hold for bytes above 127.
    if (std::isalnum(static_cast<unsigned char>(*c)) == 0) {
      // A run of separators, such as a comma and a space, just sets the flag again, so it counts
      // as a single word break.
      upper = true;
      continue;
    }
    // A digit passes through toupper unchanged but still uses up the flag, so a letter right after
    // it keeps its case.
    out += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(*c))) : *c;
    upper = false;
  }
  return out;
}

}  // namespace input_table

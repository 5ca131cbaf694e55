// One table of physical input and the InputEvents it must give, the same for every driver.
// Each driver's test runs it through a Runner of its own that performs the actions as a
// user would on that platform (XTest on an X server, the browser's input protocol, facts
// told to the input rules) and hands back what the game polled.
//
//   class MyRunner : public input_table::Runner { ... };
//   MyRunner runner;
//   input_table::runRows(runner);                      // one window, the rows in order
//   for (const auto& c : input_table::openings()) {    // a fresh window each
//     input_table::runOpening(runner, c);
//   }
//
// Rules the rows show: a MouseMove only with the pointer over the drawing area or a button
// held, with its true position (negative outside) and motion counted from the position the
// game was last told; the first MouseEnter has no motion; leaving posts no move; a drag
// keeps the pointer the window's until release; buttons carry the pointer's position; the
// engine's own pointer placement posts no move, nor does the window moving; Ctrl and (left)
// Alt make a key type nothing, AltGr and the right Alt type what the layout gives, on us, de
// and fr layouts; keys are the physical key's scancode; losing the focus releases what is
// held; the click that activates the window is a click; every move and wheel step waits in
// the queue, a full one folding its oldest move into the next; a close is never lost, not
// even amid a burst of records while the game is busy. The openings: the engine's centring
// is the pointer's first move, one MouseEnter at the centre whatever the activation's
// timing. And one row of pacing: a game that draws only when gfxFramesShown moved (as the
// README recommends) is shown each drawing, at the display's pace, the count starting at 1
// on every driver.
//
// Thread rule: the test's thread.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include <engine/gfx.h>

namespace input_table {

// The drawing area every runner opens, windowed with NoSwitch.
constexpr int32_t kWidth = 320;
constexpr int32_t kHeight = 200;

// A physical key: its place on the board, named as KeyboardEvent.code names it (by what a
// US board prints there), and its PC set 1 scancode, whatever the layout types there. On
// an X server with evdev keycodes (Xvfb, Xorg) its keycode is the scancode + 8.
struct Key {
  int32_t scancode = 0;
  const char* code = "";
};
namespace keys {
inline constexpr Key kA{0x1E, "KeyA"};
inline constexpr Key kQ{0x10, "KeyQ"};
inline constexpr Key kW{0x11, "KeyW"};
inline constexpr Key kE{0x12, "KeyE"};
inline constexpr Key kY{0x15, "KeyY"};
inline constexpr Key kZ{0x2C, "KeyZ"};
inline constexpr Key kDigit2{0x03, "Digit2"};
inline constexpr Key kDigit4{0x05, "Digit4"};
inline constexpr Key kDigit7{0x08, "Digit7"};
inline constexpr Key kDigit9{0x0A, "Digit9"};
inline constexpr Key kDigit0{0x0B, "Digit0"};
inline constexpr Key kMinus{0x0C, "Minus"};
inline constexpr Key kEqual{0x0D, "Equal"};
inline constexpr Key kBracketLeft{0x1A, "BracketLeft"};
inline constexpr Key kSemicolon{0x27, "Semicolon"};
inline constexpr Key kQuote{0x28, "Quote"};
inline constexpr Key kEnter{0x1C, "Enter"};
}  // namespace keys

// Modifier keys held down around a key, pressed and released in this order: the left ones,
// and AltGr, the right Alt key (AltGr on de and fr, a second Alt on us).
namespace Modifier {
enum : int32_t { None = 0, Shift = 1, Ctrl = 2, Alt = 4, AltGr = 8 };
}

struct Action {
  enum Kind : int32_t {
    MoveTo,           // the pointer to drawing-area (x, y); negative left of or above it
    Press,            // button (MouseButton bit) down where the pointer is
    Release,          // ... and up
    DoubleClick,      // button clicked twice in quick succession where the pointer is
    Tap,              // key down and up, with modifiers held around it
    PressKey,         // key down (no modifiers), to be released by a ReleaseKey
    ReleaseKey,       // ... and up
    Deactivate,       // another window (or page) takes the focus; the pointer stays
    ActivatingClick,  // a click with button on the inactive window, which activates it
    SwitchAway,       // Alt+Tab to another window (where the platform has it); the pointer stays
    SwitchBack,       // ... and Alt+Tab back
    WindowMoved,      // the window manager moves the window by (x, y) under a still pointer
    Wheel,            // `count` wheel events of x (right) and y (forward) units each, 120 a notch
    MovesWhileBusy,   // while the game is busy: `count` moves of the pointer by (x, y) each
    Close,            // the window's close button
    CloseAmidBurst,   // while the game is busy: the close, then `count` taps of key
    PacedDrawing,     // the game draws `drawings` frames, each when gfxFramesShown moved
  };
  Kind kind = MoveTo;
  int32_t x = 0;
  int32_t y = 0;
  int32_t button = 0;
  Key key = keys::kA;
  int32_t modifiers = Modifier::None;
  int32_t count = 0;
  // Tap: what the layout types at that key with those modifiers, in UTF-8, as a browser's
  // KeyboardEvent.key has it ("Dead" for a dead key). A runner with a real layout ignores it.
  const char* typed = "";
  int32_t drawings = 0;
};

// What a game paced by gfxFramesShown saw (Action::PacedDrawing). Each pass it holds the
// frame as the engine's loop does and marks every row at the unlock; it fills the frame with
// a new colour only in a pass that finds the count moved since its last drawing
// (harness/input_probe/paced_drawing.h).
struct Paced {
  uint32_t shownAtOpen = 0;  // gfxFramesShown as gfxOpenWindow returned
  int32_t drawn = 0;         // drawings made before the runner's bound of time
  uint32_t moves = 0;        // how far the count moved meanwhile
  uint32_t lastColour = 0;   // the last drawing's, 0x00RRGGBB
  uint32_t windowShows = 0;  // what the window shows then, read back from the platform
  uint32_t settled = 0;      // the count once the window had time to show the last drawing
  uint32_t later = 0;        // and again a while later, nothing drawn or marked meanwhile
};

// One action and exactly the events it must give, in order; for CloseAmidBurst the events
// kept of the burst (a full queue) with one CloseRequest among them.
struct Step {
  Action action;
  std::vector<InputEvent> expected;
};

struct Row {
  const char* name;
  std::vector<Step> steps;
  // The keyboard layout the row's keys are typed on, as setxkbmap names it.
  const char* layout = "us";
};

// The rows, run in order on one window: each starts where the one before left the pointer
// (and the wheels). The window opens with the pointer outside it, at kOutsideX, kOutsideY.
const std::vector<Row>& rows();
constexpr int32_t kOutsideX = -30;
constexpr int32_t kOutsideY = -20;

// How the window manager activates a new window.
enum class Activation {
  AtOnce,     // as it maps it (the desktop's usual manager)
  Late,       // some time after it opened: before or after the engine's centring
  WhenAsked,  // only when asked to (the test asks, after the player moved the pointer)
};

// A window opening with the pointer at drawing-area (x, y) of the future window (negative:
// outside it); then the engine centres the pointer as it does at start.
struct Opening {
  const char* name;
  int32_t x;
  int32_t y;
  Activation activation = Activation::AtOnce;
};
// Each place of the pointer at once and late; with WhenAsked the player moves the pointer to
// (kInactiveMoveX, kInactiveMoveY) before asking.
const std::vector<Opening>& openings();
inline void PrintTo(const Opening& opening, std::ostream* out) {
  *out << opening.name;
}
// A test name from the opening's: "off centre, activated late" -> OffCentreActivatedLate.
std::string testName(const Opening& opening);
constexpr int32_t kNudgeX = 7;
constexpr int32_t kNudgeY = 3;
constexpr int32_t kInactiveMoveX = 60;
constexpr int32_t kInactiveMoveY = 50;

class Runner {
 public:
  virtual ~Runner() = default;

  // Opens a kWidth x kHeight window, NoSwitch, with the pointer at drawing-area (x, y) where
  // the window will be, under a manager that activates it as said, and returns once the
  // window exists (AtOnce: once it is active too). Any window open before is closed first.
  // Returns the events of the opening so far.
  virtual std::vector<InputEvent> open(int32_t x, int32_t y,
                                       Activation activation = Activation::AtOnce) = 0;
  // Whether it has a manager that activates so; openings without are skipped.
  virtual bool activates(Activation activation) const { return activation == Activation::AtOnce; }
  // Asks the manager to activate the window (WhenAsked), and waits until it is active.
  virtual void activate() = 0;
  // Whether gfxSetPointer moves the platform's pointer (a browser cannot).
  virtual bool placesPointer() const = 0;
  // Whether it can perform the action at all (an X server's core wheel has whole notches
  // only, say); rows with one it cannot are skipped, and say so.
  virtual bool performs(const Action& /*action*/) const { return true; }
  // Sets the keyboard layout (setxkbmap's names: us, de, fr) for the rows after; false when
  // this platform cannot, and those rows are skipped.
  virtual bool setLayout(const char* layout) = 0;
  // Performs one action as a user would; returns once the platform has it.
  virtual void perform(const Action& action) = 0;
  // The events the game polls now: waits for `expected` of them, then until quiet.
  virtual std::vector<InputEvent> events(size_t expected) = 0;
  // Runs the paced game of Action::PacedDrawing (harness/input_probe/paced_drawing.h) in the
  // window opened last, leaving the events that come meanwhile waiting.
  virtual Paced pace(int32_t drawings) = 0;
};

// Runs every row on a window of the runner's, checking each step (GoogleTest expectations).
void runRows(Runner& runner);
// Opens a window for the case, centres the pointer with gfxSetPointer as the engine does,
// waits until the window is active and nudges the pointer by kNudge. Where the runner places
// the pointer, whatever the activation's timing: the opening's events are FocusGained and
// one MouseEnter at the centre without motion (WhenAsked: nothing until activated, then
// FocusGained and one MouseEnter at kInactiveMove, where the player moved the pointer),
// and the nudge a MouseMove. Where it cannot (a browser): no MouseMove before the nudge,
// every MouseEnter without motion, and the nudge a MouseMove of kNudge or, if nothing
// entered yet, the first MouseEnter without motion.
void runOpening(Runner& runner, const Opening& opening);

}  // namespace input_table

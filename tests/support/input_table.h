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
// keeps the pointer the window's until release; the engine's own pointer placement posts no
// move, nor does the window moving; Ctrl and Alt make a key type nothing; the click that
// activates the window is a click; a close is never lost, not even amid a burst of records
// while the game is busy. And one row of pacing: a game that draws only when gfxFramesShown
// moved (as the README recommends) is shown each drawing, at the display's pace, the count
// starting at 1 on every driver.
//
// Thread rule: the test's thread.
#pragma once

#include <cstdint>
#include <ostream>
#include <vector>

#include <engine/gfx.h>

namespace input_table {

// The drawing area every runner opens, windowed with NoSwitch.
constexpr int32_t kWidth = 320;
constexpr int32_t kHeight = 200;

enum class Key : int32_t { A, Enter };

// Modifier keys held down around a key, pressed and released in this order.
namespace Modifier {
enum : int32_t { None = 0, Shift = 1, Ctrl = 2, Alt = 4 };
}

struct Action {
  enum Kind : int32_t {
    MoveTo,           // the pointer to drawing-area (x, y); negative left of or above it
    Press,            // button (MouseButton bit) down where the pointer is
    Release,          // ... and up
    Tap,              // key down and up, with modifiers held around it
    Deactivate,       // another window (or page) takes the focus; the pointer stays
    ActivatingClick,  // a click with button on the inactive window, which activates it
    WindowMoved,      // the window manager moves the window by (x, y) under a still pointer
    Close,            // the window's close button
    CloseAmidBurst,   // while the game is busy: the close, then `taps` taps of Key::A
    PacedDrawing,     // the game draws `drawings` frames, each when gfxFramesShown moved
  };
  Kind kind = MoveTo;
  int32_t x = 0;
  int32_t y = 0;
  int32_t button = 0;
  Key key = Key::A;
  int32_t modifiers = Modifier::None;
  int32_t taps = 0;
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
};

// The rows, run in order on one window: each starts where the one before left the pointer.
// The window opens with the pointer outside it, at kOutsideX, kOutsideY.
const std::vector<Row>& rows();
constexpr int32_t kOutsideX = -30;
constexpr int32_t kOutsideY = -20;

// The window opening with the pointer over its future drawing area at (x, y); then the
// engine centres the pointer as it does at start, and the player moves it by kNudge.
struct Opening {
  const char* name;
  int32_t x;
  int32_t y;
};
const std::vector<Opening>& openings();
inline void PrintTo(const Opening& opening, std::ostream* out) {
  *out << opening.name;
}
constexpr int32_t kNudgeX = 7;
constexpr int32_t kNudgeY = 3;

class Runner {
 public:
  virtual ~Runner() = default;

  // Opens a kWidth x kHeight window, NoSwitch, with the pointer at drawing-area (x, y) where
  // the window will be, and waits until it is shown and active. Any window open before is
  // closed first. Returns the events of the opening.
  virtual std::vector<InputEvent> open(int32_t x, int32_t y) = 0;
  // Whether gfxSetPointer moves the platform's pointer (a browser cannot).
  virtual bool placesPointer() const = 0;
  // Whether it can perform the action at all; rows with one it cannot are skipped, and say
  // so.
  virtual bool performs(const Action& /*action*/) const { return true; }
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
// nudges it and checks: no MouseMove before the nudge, every MouseEnter before it without
// motion, and the nudge as a MouseMove of kNudge or, if nothing entered yet, the first
// MouseEnter without motion, both at where the pointer is then.
void runOpening(Runner& runner, const Opening& opening);

}  // namespace input_table

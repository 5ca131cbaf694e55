// One table of gamepad input and the InputEvents it must give, the same for every driver
// (as input_table.h is for keyboard and pointer). Each driver's test runs it through a
// Runner of its own that works its platform's pads: facts told to the pad rules (scripted),
// SDL's virtual pads, the browsers' gamepad test hooks, a test XInput under Wine.
//
//   MyRunner runner;
//   pad_table::runRows(runner);
//
// The table has two physical pads, 0 and 1, of different makes (so a platform can tell them
// apart), neither connected when the window opens; pad 0 leaves and comes back. Axis values
// are the engine's (int16, y down, triggers 0 to 32767); a runner turns them into its
// platform's (floats on the web, y up and 0 to 255 triggers on XInput), and the table uses
// only values that come back exact from each.
//
// Thread rule: the test's thread.
#pragma once

#include <cstdint>
#include <vector>

#include <engine/gamepad.h>
#include <engine/gfx.h>

namespace pad_table {

// Names of the table's two pads as the runners make them.
inline constexpr const char* kPadNames[2] = {"Engine Test Pad A", "Engine Test Pad B"};

struct Action {
  enum Kind : int32_t {
    Connect,     // physical pad `pad` plugged in, at rest
    Press,       // its button (a PadButton bit) down
    Release,     // ... and up
    Axis,        // its axis (a PadAxis) to value
    Disconnect,  // unplugged, whatever it holds
  };
  Kind kind = Connect;
  int32_t pad = 0;  // the physical pad: 0 or 1
  int32_t button = 0;
  int32_t axis = 0;
  int32_t value = 0;
};

struct Step {
  Action action;
  std::vector<InputEvent> expected;
};

struct Row {
  const char* name;
  std::vector<Step> steps;
};

// The rows, run in order on one window opened with WindowFlags::Gamepads and the focus.
const std::vector<Row>& rows();

class Runner {
 public:
  virtual ~Runner() = default;
  // Performs one action on the platform's pads; returns once the platform has it.
  virtual void perform(const Action& action) = 0;
  // The events the game polls now: waits for `expected` of them, then until quiet.
  virtual std::vector<InputEvent> events(size_t expected) = 0;
  // Whether gamepad.h's queries can be asked here (the runner shares the game's process):
  // then each step also checks that they agree with the events so far.
  virtual bool asksQueries() const { return true; }
  // Whether the platform names pads as the runner made them (kPadNames); XInput names none.
  virtual bool namesPads() const { return true; }
};

// Runs every row, checking each step (GoogleTest expectations).
void runRows(Runner& runner);

}  // namespace pad_table

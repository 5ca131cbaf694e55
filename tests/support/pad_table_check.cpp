/*
 * Runs the table through a driver's runner, comparing the polled events and then the queryable pad
 * state with what is expected. Each step's expected events update a model that the queries must
 * match. The model lives through all rows, so a pad left connected by one row is still connected
 * in the next.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "tests/support/input_event_matchers.h"
#include "tests/support/pad_table.h"

namespace pad_table {

namespace {

// What gamepad.h's queries must answer after the events so far.
struct Model {
  struct Pad {
    bool connected = false;
    int32_t physical = -1;  // which of the table's pads holds the number
    int32_t buttons = 0;
    std::array<int32_t, kPadAxes> axes{};
  };
  std::array<Pad, kMaxPads> pads{};

  void take(const Action& action, const InputEvent& e) {
    if (e.pad() < 0 || e.pad() >= kMaxPads) return;
    Pad& pad = pads[e.pad()];
    switch (e.kind) {
      case EventKind::PadConnected:
        // Buttons and axes restart at zero; the physical pad comes from the step's action.
        pad = Pad{true, action.pad};
        break;
      case EventKind::PadDisconnected:
        pad = Pad{};
        break;
      case EventKind::PadButtonDown:
        pad.buttons |= e.padButton();
        break;
      case EventKind::PadButtonUp:
        // With buttons 5 held, releasing 1 leaves 4.
        pad.buttons &= ~e.padButton();
        break;
      case EventKind::PadAxisMotion:
        pad.axes[e.padAxis()] = e.axisValue();
        break;
      default:
        break;
    }
  }

  void check(bool named) const {
    for (int32_t n = 0; n < kMaxPads; ++n) {
      SCOPED_TRACE("pad " + std::to_string(n));
      const Pad& pad = pads[n];
      EXPECT_EQ(gamepadConnected(n), pad.connected);
      // A free number is checked even where pads go unnamed; its physical of -1 must not index
      // kPadNames.
      if (named || !pad.connected) {
        EXPECT_EQ(gamepadName(n), pad.connected ? kPadNames[pad.physical] : "");
      }
      EXPECT_EQ(gamepadButtonsHeld(n), pad.buttons);
      for (int32_t axis = 0; axis < kPadAxes; ++axis) {
        EXPECT_EQ(gamepadAxis(n, axis), pad.axes[axis]) << "axis " << axis;
      }
    }
  }
};

}  // namespace

void runRows(Runner& runner) {
  Model model;
  for (const Row& row : rows()) {
    SCOPED_TRACE(row.name);
    int32_t number = 0;
    for (const Step& step : row.steps) {
      SCOPED_TRACE("step " + std::to_string(++number));
      runner.perform(step.action);
      const std::vector<InputEvent> got = runner.events(step.expected.size());
      EXPECT_EQ(got, step.expected);
      // Taken from the expected events, not those received, so one wrong event does not skew later
      // query checks.
      for (const InputEvent& e : step.expected) model.take(step.action, e);
      if (runner.asksQueries()) model.check(runner.namesPads());
    }
  }
}

}  // namespace pad_table

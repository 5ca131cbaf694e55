// The pad table (tests/support/pad_table.h) on the front end's pad rules, told as the
// scripted driver tells them (scripted::connectPad and the rest), as a game test would.
#include <gtest/gtest.h>

#include <engine/gamepad.h>
#include <engine/gfx.h>
#include <engine/scripted.h>

#include "tests/support/pad_table.h"

namespace {

class ScriptedPadRunner final : public pad_table::Runner {
 public:
  void perform(const pad_table::Action& a) override {
    switch (a.kind) {
      case pad_table::Action::Connect:
        scripted::connectPad(a.pad, pad_table::kPadNames[a.pad]);
        break;
      case pad_table::Action::Press:
      case pad_table::Action::Release:
        scripted::setPadButton(a.pad, a.button, a.kind == pad_table::Action::Press);
        break;
      case pad_table::Action::Axis:
        scripted::setPadAxis(a.pad, a.axis, a.value);
        break;
      case pad_table::Action::Disconnect:
        scripted::disconnectPad(a.pad);
        break;
    }
  }

  std::vector<InputEvent> events(size_t) override {
    std::vector<InputEvent> got;
    InputEvent e{};
    while (gfxPollEvent(&e) != 0) got.push_back(e);
    return got;
  }
};

TEST(PadTableTest, EveryRowOnTheFrontEndsRules) {
  scripted::reset();
  ASSERT_EQ(gfxOpenWindow(64, 48, 32, 1, WindowFlags::Gamepads, 0), GfxResult::Ok);
  ScriptedPadRunner runner;
  pad_table::runRows(runner);
  scripted::reset();
}

}  // namespace

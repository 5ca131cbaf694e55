// The input table on the front end's own rules, told facts as a platform tells them: the
// drawing area at a place on the screen, crossings, every pointer position (outside too, as
// a browser reports them), focus, buttons, keys with what they typed and the modifiers held,
// the close button. The engine's pointer placement is reported arriving, as a platform does.
#include <gtest/gtest.h>

#include <engine/gfx.h>
#include <engine/scripted.h>

#include "platform/window/front_end_access.h"
#include "tests/support/input_event_matchers.h"
#include "tests/support/input_table.h"
#include "tests/support/paced_game.h"

namespace eng {

namespace {

using input_table::Action;
using input_table::Key;
namespace Modifier = input_table::Modifier;

// Where the drawing area's top left corner is on the made-up screen when it opens.
constexpr int32_t kAreaX = 300;
constexpr int32_t kAreaY = 200;

class FactRunner final : public input_table::Runner {
 public:
  std::vector<InputEvent> open(int32_t x, int32_t y) override {
    scripted::reset();
    EXPECT_EQ(
        gfxOpenWindow(input_table::kWidth, input_table::kHeight, 32, 1, WindowFlags::NoSwitch, 0),
        0);
    shownAtOpen_ = gfxFramesShown();
    areaX_ = kAreaX;
    areaY_ = kAreaY;
    x_ = x;
    y_ = y;
    inside_ = over(x, y);
    placements_ = 0;
    // A new window under the pointer: the platform says so and where, then it is active.
    if (inside_) {
      rules().pointerCrossed(true);
      report();
    }
    rules().focusChanged(true);
    return events(0);
  }

  bool placesPointer() const override { return true; }

  void perform(const Action& a) override {
    switch (a.kind) {
      case Action::MoveTo: {
        const bool inside = over(a.x, a.y);
        x_ = a.x;
        y_ = a.y;
        if (inside != inside_) {
          inside_ = inside;
          rules().pointerCrossed(inside);
        }
        report();
        break;
      }
      case Action::Press:
        rules().buttonPressed(a.button, false);
        break;
      case Action::Release:
        rules().buttonReleased(a.button);
        break;
      case Action::Tap:
        tap(a.key, a.modifiers);
        break;
      case Action::Deactivate:
        rules().focusChanged(false);
        break;
      case Action::ActivatingClick:
        rules().focusChanged(true);
        rules().buttonPressed(a.button, false);
        rules().buttonReleased(a.button);
        break;
      case Action::WindowMoved: {
        // The platform reports the still pointer at its new place in the window, and the
        // crossing when the window came out from under it or back.
        areaX_ += a.x;
        areaY_ += a.y;
        x_ -= a.x;
        y_ -= a.y;
        const bool inside = over(x_, y_);
        if (inside != inside_) {
          inside_ = inside;
          rules().pointerCrossed(inside);
        }
        report();
        break;
      }
      case Action::Close:
        rules().closeRequested();
        break;
      case Action::CloseAmidBurst:
        // Nothing polls meanwhile: the game is busy.
        rules().closeRequested();
        for (int32_t i = 0; i < a.taps; ++i) {
          tap(a.key, a.modifiers);
        }
        break;
      case Action::PacedDrawing:
        break;  // pace() runs it
    }
  }

  // The scripted display is the frame buffer itself.
  input_table::Paced pace(int32_t drawings) override {
    return input_table::runPacedGame(drawings, shownAtOpen_, [] {
      return gfxScreenBuffer()[(input_table::kHeight / 2) * input_table::kWidth +
                               input_table::kWidth / 2];
    });
  }

  std::vector<InputEvent> events(size_t) override {
    // The engine's placements arrive as positions, as a platform reports a warp.
    const auto& calls = scripted::pointerCalls();
    for (; placements_ < calls.size(); ++placements_) {
      if (calls[placements_].x >= 0) {
        x_ = calls[placements_].x;
        y_ = calls[placements_].y;
        inside_ = true;
        rules().pointerCrossed(true);
        report();
      }
    }
    std::vector<InputEvent> got;
    InputEvent e{};
    while (gfxPollEvent(&e) != 0) {
      got.push_back(e);
    }
    return got;
  }

 private:
  static InputState& rules() { return window_services::host().input(); }
  static bool over(int32_t x, int32_t y) {
    return x >= 0 && y >= 0 && x < input_table::kWidth && y < input_table::kHeight;
  }
  void report() { rules().pointerAt(x_, y_, areaX_ + x_, areaY_ + y_); }

  void tap(Key key, int32_t modifiers) {
    const int32_t held = ((modifiers & Modifier::Ctrl) != 0 ? KeyModifier::Ctrl : 0) |
                         ((modifiers & Modifier::Alt) != 0 ? KeyModifier::Alt : 0);
    const bool shift = (modifiers & Modifier::Shift) != 0;
    // Alt itself is a silent key: platforms report nothing for it.
    if (shift) rules().key(EventKind::KeyDown, 0x2A, 0);
    if ((modifiers & Modifier::Ctrl) != 0) rules().key(EventKind::KeyDown, 0x1D, 0, held);
    const int32_t scancode = key == Key::A ? 0x1E : 0x1C;
    // What the platform's keyboard typed, before the rules see the modifiers.
    const int32_t typed = key == Key::A ? (shift ? 'A' : 'a') : 13;
    rules().key(EventKind::KeyDown, scancode, typed, held);
    rules().key(EventKind::KeyUp, scancode, 0, held);
    if ((modifiers & Modifier::Ctrl) != 0) rules().key(EventKind::KeyUp, 0x1D, 0);
    if (shift) rules().key(EventKind::KeyUp, 0x2A, 0);
  }

  int32_t areaX_ = kAreaX;  // the drawing area's top left corner on the screen
  int32_t areaY_ = kAreaY;
  int32_t x_ = 0;
  int32_t y_ = 0;
  bool inside_ = false;
  size_t placements_ = 0;
  uint32_t shownAtOpen_ = 0;
};

TEST(InputTableTest, EveryRowOnTheFrontEndsRules) {
  FactRunner runner;
  input_table::runRows(runner);
  scripted::reset();
}

TEST(InputTableTest, OpeningUnderThePointer) {
  FactRunner runner;
  for (const input_table::Opening& opening : input_table::openings()) {
    input_table::runOpening(runner, opening);
  }
  scripted::reset();
}

}  // namespace

}  // namespace eng

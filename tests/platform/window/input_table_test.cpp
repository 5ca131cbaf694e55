// The input table on the front end's own rules, told facts as a platform tells them: the
// drawing area at a place on the screen, crossings, every pointer position (outside too, as
// a browser reports them), focus, buttons, keys with what they typed and the modifiers held,
// the close button. The engine's pointer placement is reported arriving, as a platform does.
#include <gtest/gtest.h>

#include <engine/gfx.h>
#include <engine/scripted.h>

#include <string_view>

#include "platform/text/cp437_unicode.h"
#include "platform/window/front_end_access.h"
#include "tests/support/input_event_matchers.h"
#include "tests/support/input_table.h"
#include "tests/support/paced_game.h"

namespace eng {

namespace {

using input_table::Action;
namespace Modifier = input_table::Modifier;

// Where the drawing area's top left corner is on the made-up screen when it opens.
constexpr int32_t kAreaX = 300;
constexpr int32_t kAreaY = 200;

class FactRunner final : public input_table::Runner {
 public:
  std::vector<InputEvent> open(int32_t x, int32_t y, input_table::Activation activation) override {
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
    active_ = false;
    // A new window under the pointer: the platform says where the pointer rests, that it is
    // over the window and where; then the window is active, unless its manager waits.
    rules().pointerRestsAt(areaX_ + x_, areaY_ + y_);
    if (inside_) {
      rules().pointerCrossed(true);
      report();
    }
    if (activation == input_table::Activation::AtOnce) {
      activate();
    }
    return events(0);
  }
  bool activates(input_table::Activation) const override { return true; }
  void activate() override {
    if (!active_) {
      active_ = true;
      rules().focusChanged(true);
    }
  }

  bool placesPointer() const override { return true; }
  // The rules take whole wheel steps; a driver collects a wheel's parts of a step.
  bool performs(const Action& a) const override {
    return a.kind != Action::Wheel || (a.x % kNotch == 0 && a.y % kNotch == 0);
  }
  // The platform's keyboard types what the row says the layout types.
  bool setLayout(const char*) override { return true; }

  void perform(const Action& a) override {
    arrivals();
    switch (a.kind) {
      case Action::MoveTo:
        moveTo(a.x, a.y);
        break;
      case Action::Press:
        rules().buttonPressed(a.button, false);
        break;
      case Action::Release:
        rules().buttonReleased(a.button);
        break;
      case Action::DoubleClick:
        rules().buttonPressed(a.button, false);
        rules().buttonReleased(a.button);
        rules().buttonPressed(a.button, true);
        rules().buttonReleased(a.button);
        break;
      case Action::Tap:
        tap(a.key, a.typed, a.modifiers);
        break;
      case Action::PressKey:
        rules().key(EventKind::KeyDown, a.key.scancode, typedCharacter(a.typed));
        break;
      case Action::ReleaseKey:
        rules().key(EventKind::KeyUp, a.key.scancode, 0);
        break;
      case Action::Deactivate:
      case Action::SwitchAway:
        active_ = false;
        rules().focusChanged(false);
        break;
      case Action::SwitchBack:
        activate();
        break;
      case Action::ActivatingClick:
        activate();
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
      case Action::Wheel:
        for (int32_t i = 0; i < a.count; ++i) {
          rules().wheelTurned(a.y / kNotch, a.x / kNotch);
        }
        break;
      case Action::MovesWhileBusy:
        // Nothing polls meanwhile: the game is busy.
        for (int32_t i = 0; i < a.count; ++i) {
          moveTo(x_ + a.x, y_ + a.y);
        }
        break;
      case Action::Close:
        rules().closeRequested();
        break;
      case Action::CloseAmidBurst:
        rules().closeRequested();
        for (int32_t i = 0; i < a.count; ++i) {
          tap(a.key, a.typed, a.modifiers);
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
    arrivals();
    std::vector<InputEvent> got;
    InputEvent e{};
    while (gfxPollEvent(&e) != 0) {
      got.push_back(e);
    }
    return got;
  }

 private:
  static constexpr int32_t kNotch = 120;  // wheel units of one step

  // The engine's placements arrive as positions, as a platform reports a warp, before
  // anything done after them.
  void arrivals() {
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
  }

  static InputState& rules() { return window_services::host().input(); }
  static bool over(int32_t x, int32_t y) {
    return x >= 0 && y >= 0 && x < input_table::kWidth && y < input_table::kHeight;
  }
  // What the platform says a key typed: its character, none for a dead key or a key's name.
  static int32_t typedCharacter(const char* typed) {
    if (std::string_view(typed) == "Enter") return 13;
    return std::string_view(typed) == "Dead" ? 0 : cp437FromUtf8(typed);
  }
  void report() { rules().pointerAt(x_, y_, areaX_ + x_, areaY_ + y_); }
  void moveTo(int32_t x, int32_t y) {
    const bool inside = over(x, y);
    x_ = x;
    y_ = y;
    if (inside != inside_) {
      inside_ = inside;
      rules().pointerCrossed(inside);
    }
    report();
  }

  void tap(input_table::Key key, const char* typed, int32_t modifiers) {
    // Ctrl and the left Alt are the platform's modifiers; AltGr is none (it types).
    const int32_t held = ((modifiers & Modifier::Ctrl) != 0 ? KeyModifier::Ctrl : 0) |
                         ((modifiers & Modifier::Alt) != 0 ? KeyModifier::Alt : 0);
    const bool shift = (modifiers & Modifier::Shift) != 0;
    // Alt and AltGr themselves are silent keys: platforms report nothing for them.
    if (shift) rules().key(EventKind::KeyDown, 0x2A, 0);
    if ((modifiers & Modifier::Ctrl) != 0) rules().key(EventKind::KeyDown, 0x1D, 0, held);
    // What the platform's keyboard typed, before the rules see the modifiers.
    rules().key(EventKind::KeyDown, key.scancode, typedCharacter(typed), held);
    rules().key(EventKind::KeyUp, key.scancode, 0, held);
    if ((modifiers & Modifier::Ctrl) != 0) rules().key(EventKind::KeyUp, 0x1D, 0);
    if (shift) rules().key(EventKind::KeyUp, 0x2A, 0);
  }

  int32_t areaX_ = kAreaX;  // the drawing area's top left corner on the screen
  int32_t areaY_ = kAreaY;
  int32_t x_ = 0;
  int32_t y_ = 0;
  bool inside_ = false;
  bool active_ = false;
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

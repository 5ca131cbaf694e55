#include "tests/examples/breakout/pad_play.h"

#include <chrono>

#include <engine/engine.h>
#include <engine/gamepad.h>
#include <engine/rt.h>

#include "game.h"
#include "platform/window/front_end_access.h"

namespace pad_play {

namespace {

using Clock = std::chrono::steady_clock;

// Long enough for a loaded machine (Wine, the sanitizers) to pass one step on.
constexpr auto kStepWait = std::chrono::seconds(10);
// How far the stick must carry the paddle: well beyond a pass's jitter.
constexpr float kMoveAtLeast = 100.0f;

// All on the engine's thread.
struct Play {
  PadHand* hand = nullptr;
  Step step = Step::Focus;
  Clock::time_point stepSince;
  float paddleStart = 0;
  bool focused = false;
};
Play current;

void advance(Step next) {
  current.step = next;
  current.stepSince = Clock::now();
}

// Once a pass on every screen of the game, after the game's own handler.
void tick(float, int32_t, InputEvent*) {
  PadHand& hand = *current.hand;
  const bool playing = currentScreen == breakout::state.play;
  switch (current.step) {
    case Step::Focus:
      // Pads give nothing to a window without the focus.
      if (!current.focused) break;
      hand.connect();
      advance(Step::Connected);
      break;
    case Step::Connected:
      if (!gamepadConnected(0)) break;
      hand.button(PadButton::A, true);
      advance(Step::Playing);
      break;
    case Step::Playing:
      if (!playing) break;
      hand.button(PadButton::A, false);
      current.paddleStart = breakout::state.paddleX;
      hand.axis(PadAxis::LeftX, -kPadAxisMax);
      advance(Step::Moved);
      break;
    case Step::Moved:
      if (breakout::state.paddleX > current.paddleStart - kMoveAtLeast) break;
      hand.axis(PadAxis::LeftX, 0);
      hand.button(PadButton::Back, true);
      advance(Step::BackAtTitle);
      break;
    case Step::BackAtTitle:
      if (currentScreen != breakout::state.title) break;
      hand.button(PadButton::Back, false);
      hand.disconnect();
      advance(Step::Unplugged);
      break;
    case Step::Unplugged:
      if (gamepadConnected(0)) break;
      advance(Step::Done);
      requestQuit(0);
      return;
    case Step::Done:
      return;
  }
  if (Clock::now() - current.stepSince > kStepWait) requestQuit(0);
}

void loopStarts() {
  current.stepSince = Clock::now();
  screens[breakout::state.title].onUpdate += tick;
  screens[breakout::state.play].onUpdate += tick;
  screens[breakout::state.over].onUpdate += tick;  // where a play that went wrong may end
}

void focusGained() {
  current.focused = true;
}

}  // namespace

const char* stepName(Step step) {
  switch (step) {
    case Step::Focus:
      return "the window's focus";
    case Step::Connected:
      return "the pad connected";
    case Step::Playing:
      return "A to start a game";
    case Step::Moved:
      return "the stick to move the paddle";
    case Step::BackAtTitle:
      return "Back to leave for the title";
    case Step::Unplugged:
      return "the pad unplugged";
    case Step::Done:
      return "nothing: done";
  }
  return "?";
}

Step play(PadHand& hand) {
  current = Play{};
  current.hand = &hand;
  static char path[] = "breakout";
  static char* argv[] = {path, nullptr};
  rtStart(1, argv);
  onFocusGained += focusGained;
  breakout::registerGame();
  onLoopStart += loopStarts;
  engineStart(breakout::kWidth, breakout::kHeight, 0, WindowFlags::Gamepads);
  // Closed here, as the process's exit would, while the test's display is still there.
  eng::window_services::reset();
  return current.step;
}

}  // namespace pad_play

// Breakout played with one pad, as a player plays it: the pad plugged in, A starts a game,
// the left stick pushed left moves the paddle, Back goes back to the title, the pad
// unplugged. The game runs unchanged (its onInit, its screens, the real main loop on a real
// window); the play is worked from the game's own passes, each step once the game shows the
// last one took. Each driver's test gives a PadHand that works its platform's pad.
//
//   MyHand hand;
//   EXPECT_EQ(pad_play::play(hand), pad_play::Step::Done);
//
// Thread rule: play on the test's thread, which becomes the engine's; the hand is called on
// the engine's thread, inside the game's passes, with the window open.
#pragma once

#include <cstdint>

namespace pad_play {

class PadHand {
 public:
  virtual ~PadHand() = default;
  virtual void connect() = 0;
  // A PadButton bit, down or up.
  virtual void button(int32_t button, bool down) = 0;
  // A PadAxis to a value in the engine's range.
  virtual void axis(int32_t axis, int32_t value) = 0;
  virtual void disconnect() = 0;
};

// The steps in order; play returns the one it was waiting on when it stopped.
enum class Step : int32_t { Focus, Connected, Playing, Moved, BackAtTitle, Unplugged, Done };

const char* stepName(Step step);

// Runs the game until the play is done, or until it has waited too long on one step; the
// window is closed when it returns.
Step play(PadHand& hand);

}  // namespace pad_play

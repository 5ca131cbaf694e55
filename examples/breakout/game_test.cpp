// The game on the scripted driver, one process for every case. Each run has a fixed time per
// pass and a seed, so a case counts passes and sees the same ball every run.
#include <engine/scripted_audio.h>
#include <engine/sound_measure.h>
#include <engine/testing.h>

#include <cmath>

#include "game.h"

namespace {

using breakout::state;

// 60 passes a simulated second.
constexpr double kPass = 1.0 / 60;
constexpr int64_t kSeed = 2024;

class Breakout : public ::testing::Test {
 protected:
  void SetUp() override {
    game_test::reset();
    breakout::registerGame();
  }

  // Enter on the title, then passes of play.
  static void play(int32_t passes) {
    scripted::postEvent({EventKind::KeyDown, {Key::Enter, 13}});
    game_test::runBounded(breakout::kWidth, breakout::kHeight, 0, WindowFlags::NoSwitch,
                          {.passes = passes, .passSeconds = kPass, .seed = kSeed});
  }
};

TEST_F(Breakout, TitleNamesTheKeysAndEscQuits) {
  scripted::postEvent({EventKind::KeyDown, {Key::Escape, 27}});
  EXPECT_EQ(game_test::run(640, 480, 0, WindowFlags::NoSwitch, {.passes = 10}), -1);
  EXPECT_EQ(scripted::textRow(0), "BREAKOUT: Enter plays, Esc quits");
  EXPECT_EQ(scripted::windowTitle(), rtProgramName());
}

TEST_F(Breakout, PlayShowsTheWallThePaddleAndTheHud) {
  play(2);
  EXPECT_EQ(currentScreen, state.play);
  EXPECT_EQ(scripted::windowTitle(), "Breakout \xE2\x80\x94 level 1");
  EXPECT_EQ(scripted::textRow(0, breakout::kHudPaper).substr(0, 30), "SCORE 0   BALLS 3   LEVEL 1");
  EXPECT_EQ(scripted::pixel(breakout::brickX(0) + 5, breakout::brickY(0) + 5),
            breakout::kBrickColours[0]);
  EXPECT_EQ(scripted::pixel(breakout::brickX(9) + 59, breakout::brickY(4) + 15),
            breakout::kBrickColours[4]);
  EXPECT_EQ(scripted::pixel(320, breakout::kPaddleY + 5), breakout::kPaddleColour);
  EXPECT_EQ(scripted::pixel(320, breakout::kPaddleY - 5), 0u);
  // The ball: its sprite drawn with the key colour left out.
  const int32_t ballX = static_cast<int32_t>(state.ballX);
  const int32_t ballY = static_cast<int32_t>(state.ballY);
  EXPECT_EQ(scripted::pixel(ballX + 4, ballY + 4), 0x00FFFFFFu);
  EXPECT_EQ(scripted::pixel(ballX, ballY), 0u) << "the corner is key colour: not drawn";
}

// Fixed steps and the seed: two runs of 200 passes end with the ball in the same place.
TEST_F(Breakout, TheSameRunGivesTheSameBall) {
  play(200);
  const float x = state.ballX, y = state.ballY, dx = state.ballDx;
  SetUp();
  play(200);
  EXPECT_EQ(state.ballX, x);
  EXPECT_EQ(state.ballY, y);
  EXPECT_EQ(state.ballDx, dx);
}

struct PaddleCase {
  const char* name;
  std::vector<InputEvent> events;  // posted once play has started
  float expectedX;
};

TEST_F(Breakout, ThePaddleFollowsHeldArrowsAndThePointer) {
  const float centre = (breakout::kWidth - breakout::kPaddleWidth) / 2.0f;
  const PaddleCase cases[] = {
      // 30 passes of 1/60 s at 360 px/s: 180 pixels.
      {"Right held", {{EventKind::KeyDown, {Key::Right}}}, centre + 180},
      {"Left held, then released", {{EventKind::KeyDown, {Key::Left}}}, centre - 180},
      {"both held cancel out",
       {{EventKind::KeyDown, {Key::Left}}, {EventKind::KeyDown, {Key::Right}}},
       centre},
      {"held into the wall stops there", {{EventKind::KeyDown, {Key::Left}}}, 0},
      {"the pointer places it", {{EventKind::MouseMove, {100, 300, 1, 0}}}, 60},
      {"a pad's left stick pushed right",
       {{EventKind::PadConnected, {0}},
        {EventKind::PadAxisMotion, {0, PadAxis::LeftX, kPadAxisMax}}},
       centre + 180},
      {"a pad's d-pad held left",
       {{EventKind::PadConnected, {0}}, {EventKind::PadButtonDown, {0, PadButton::DPadLeft}}},
       centre - 180},
  };
  // The key comes at the second pass, and the pass that finds the limit reached is the last:
  // 30 passes with the key held.
  int32_t passes[] = {30, 30, 30, 200, 30, 30, 30};
  int32_t index = 0;
  for (const PaddleCase& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    scripted::postEvent({EventKind::KeyDown, {Key::Enter, 13}});
    scripted::setPollHook([&c](int32_t poll) {
      if (poll == 1) {
        for (const InputEvent& event : c.events) scripted::postEvent(event);
      }
    });
    game_test::runBounded(640, 480, 0, WindowFlags::NoSwitch,
                          {.passes = passes[index++], .passSeconds = kPass, .seed = kSeed});
    EXPECT_NEAR(state.paddleX, c.expectedX, 0.01f);
    const int32_t left = static_cast<int32_t>(state.paddleX);
    EXPECT_EQ(scripted::pixel(left, breakout::kPaddleY), breakout::kPaddleColour);
    EXPECT_EQ(scripted::pixel(left + breakout::kPaddleWidth, breakout::kPaddleY), 0u)
        << "the old paddle was erased";
  }
}

// With the paddle held in the corner the ball is lost three times: game over, and the HUD
// counted each ball; bricks hit on the way scored. Long passes (the game steps at most
// 20 ms at a time within one) keep the run short.
TEST_F(Breakout, ThreeLostBallsEndTheGame) {
  scripted::postEvent({EventKind::KeyDown, {Key::Enter, 13}});
  scripted::setPollHook([](int32_t poll) {
    if (poll == 1) scripted::postEvent({EventKind::KeyDown, {Key::Left}});
    if (currentScreen == state.over) requestQuit(-1);
  });
  EXPECT_EQ(game_test::run(640, 480, 0, WindowFlags::NoSwitch,
                           {.passes = 2000, .passSeconds = 0.1, .seed = kSeed}),
            -1);
  ASSERT_EQ(currentScreen, state.over);
  EXPECT_EQ(state.ballsLeft, 0);
  EXPECT_GT(state.score, 0);
  EXPECT_EQ(state.score % breakout::kPointsPerBrick, 0);
  EXPECT_EQ(state.bricksLeft, breakout::kBrickRows * breakout::kBrickColumns -
                                  state.score / breakout::kPointsPerBrick);
  EXPECT_EQ(scripted::textRow(0),
            "GAME OVER: score " + std::to_string(state.score) + ". Enter plays again, Esc quits");
  EXPECT_EQ(scripted::windowTitle(), "Breakout \xE2\x80\x94 game over");
}

// Played with a pad, told as a platform tells it: A plays, the stick moves the paddle, Back
// goes back to the title.
TEST_F(Breakout, APadPlaysMovesAndLeaves) {
  scripted::setPollHook([](int32_t poll) {
    if (poll == 1) scripted::connectPad(7, "Some Pad");
    if (poll == 2) scripted::setPadButton(7, PadButton::A, true);
    if (poll == 4) {
      EXPECT_EQ(currentScreen, state.play);
    }
    if (poll == 5) scripted::setPadAxis(7, PadAxis::LeftX, -kPadAxisMax);
    if (poll == 35) {
      EXPECT_LT(state.paddleX, (breakout::kWidth - breakout::kPaddleWidth) / 2.0f - 100);
      scripted::setPadButton(7, PadButton::Back, true);
    }
    if (poll == 37) requestQuit(-1);
  });
  EXPECT_EQ(game_test::run(640, 480, 0, WindowFlags::NoSwitch | WindowFlags::Gamepads,
                           {.passes = 100, .passSeconds = kPass, .seed = kSeed}),
            -1);
  EXPECT_EQ(currentScreen, state.title);
}

// What the game played, heard from the scripted output: the music from the moment play
// starts, without a break, and after it is muted each effect at the pass it happened in.
TEST_F(Breakout, TheMusicAndTheEffectsAreHeardWhenTheyHappen) {
  int32_t firstEffectPoll = -1;
  bool firstWasBrick = false;
  scripted::setPollHook([&](int32_t poll) {
    // Music alone for half a second, then the effects alone.
    if (poll == 30) audioSetMusicVolume(0);
    if (firstEffectPoll < 0 && poll > 30 && state.bounces + state.brickSounds > 0) {
      firstEffectPoll = poll;
      firstWasBrick = state.brickSounds > 0;
    }
  });
  play(300);
  ASSERT_TRUE(audioOn());
  const std::vector<float>& heard = scripted::audioCapture();
  constexpr int64_t kFramesAPass = 800;  // 48000 / 60
  // The music: from the first pass, no gap in it.
  const sound_measure::Span music = sound_measure::soundSpan(heard);
  EXPECT_LE(music.first, 2 * kFramesAPass);
  const sound_measure::Span musicAlone{music.first, 29 * kFramesAPass};
  // Every 10 ms of it has sound (the tune's waveform itself passes near 0 for a few frames).
  for (int64_t at = musicAlone.first; at + 480 <= musicAlone.end; at += 480) {
    ASSERT_GT(sound_measure::rms(heard, 0, {at, at + 480}), 0.02) << "at frame " << at;
  }
  // The first effect after it: heard from the poll after the pass that played it.
  ASSERT_GT(firstEffectPoll, 0);
  const sound_measure::Span effect = sound_measure::soundSpan(heard, 31 * kFramesAPass);
  EXPECT_NEAR(static_cast<double>(effect.first), firstEffectPoll * kFramesAPass, 2 * kFramesAPass);
  const sound_measure::Span burst{effect.first, effect.first + 960};  // its first 20 ms
  const double hertz = sound_measure::frequency(heard, 0, burst, 48000);
  if (firstWasBrick) {
    EXPECT_NEAR(hertz, 1300, 60);
  } else {
    EXPECT_NEAR(hertz, 655, 30);
  }
  EXPECT_GT(state.bounces + state.brickSounds, 1);
}

// Esc leaves play for the title, where a second Esc quits.
TEST_F(Breakout, EscReturnsToTheTitleAndEscThereQuits) {
  scripted::postEvent({EventKind::KeyDown, {Key::Enter, 13}});
  scripted::setPollHook([](int32_t poll) {
    if (poll == 20) scripted::postEvent({EventKind::KeyDown, {Key::Escape, 27}});
    if (poll == 21) {
      EXPECT_EQ(currentScreen, state.title);
    }
    if (poll == 22) scripted::postEvent({EventKind::KeyDown, {Key::Escape, 27}});
  });
  EXPECT_EQ(game_test::run(640, 480, 0, WindowFlags::NoSwitch, {.passes = 100}), -1);
  EXPECT_EQ(scripted::textRow(0), "BREAKOUT: Enter plays, Esc quits");
}

}  // namespace

// Play recorded from the SDL build on a private X server, driven through XTest
// (harness/game_record: Enter, the arrows, the pointer, Esc twice), replays on the scripted
// driver to the very frame it ended with (play.png, from breakout_replay_frame).
TEST_F(Breakout, RecordedPlayReplaysToItsLastFrame) {
  const game_test::ReplayResult result =
      game_test::replay(BREAKOUT_RECORDING, {.width = breakout::kWidth,
                                             .height = breakout::kHeight,
                                             .expectedPicture = BREAKOUT_LAST_FRAME});
  EXPECT_TRUE(result.ok) << result.failure;
  EXPECT_EQ(result.firstDifferentPass, 0);
  EXPECT_GT(state.score, 0) << "the recorded play hit bricks";
}

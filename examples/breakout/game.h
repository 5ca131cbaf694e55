// A small Breakout on the engine: a title screen, play and game over. The paddle follows the
// arrow keys while they are held, or the pointer; the ball bounces off the walls, the paddle
// and ten columns by five rows of bricks; three balls a game. A bounce, a brick and a lost
// ball each have their sound, and music plays while the game is on (none without a sound
// device: the game plays the same). It draws only through
// <engine/draw.h> and the HUD text, changing only what moved, so the window shows only that.
#pragma once

#include <cstdint>

#include <engine/audio.h>
#include <engine/draw.h>
#include <engine/engine.h>
#include <engine/gamepad.h>
#include <engine/image.h>
#include <engine/input.h>
#include <engine/replay.h>
#include <engine/text.h>
#include <engine/window_title.h>

namespace breakout {

inline constexpr int32_t kWidth = 640;
inline constexpr int32_t kHeight = 480;

inline constexpr int32_t kBrickColumns = 10;
inline constexpr int32_t kBrickRows = 5;
inline constexpr int32_t kBrickWidth = 60;
inline constexpr int32_t kBrickHeight = 16;
inline constexpr int32_t kBrickGap = 4;
inline constexpr int32_t kBricksTop = 48;

inline constexpr int32_t kPaddleWidth = 80;
inline constexpr int32_t kPaddleHeight = 10;
inline constexpr int32_t kPaddleY = 450;
inline constexpr float kPaddleSpeed = 360.0f;  // pixels a second while an arrow is held

inline constexpr int32_t kBallSize = 8;
inline constexpr float kBallSpeed = 240.0f;  // pixels a second along each axis
inline constexpr int32_t kFieldTop = 16;     // below the HUD row

inline constexpr int32_t kBalls = 3;

// Where the music goes on after its end: past its four bars of intro (sounds/make_sounds.py's
// MUSIC_LOOP_START), in its own frames.
inline constexpr int64_t kMusicLoopStart = 176400;
inline constexpr float kMusicVolume = 0.6f;
inline constexpr int32_t kPointsPerBrick = 10;

inline constexpr uint32_t kPaddleColour = 0x00C0C0C0;
inline constexpr uint32_t kHudInk = 0x00FFFF00;
inline constexpr uint32_t kHudPaper = 0x00000080;
// One colour per brick row, top first.
inline constexpr uint32_t kBrickColours[kBrickRows] = {0x00E04040, 0x00E09040, 0x00E0E040,
                                                       0x0040C040, 0x004080E0};

// Everything a test may look at.
struct State {
  int32_t title = 0;
  int32_t play = 0;
  int32_t over = 0;
  bool bricks[kBrickRows][kBrickColumns] = {};
  int32_t bricksLeft = 0;
  int32_t score = 0;
  int32_t ballsLeft = 0;
  int32_t level = 1;
  float paddleX = 0;  // left edge
  float ballX = 0;    // top left
  float ballY = 0;
  float ballDx = 0;
  float ballDy = 0;
  int32_t lastPointerX = -1;  // the pointer's x when the paddle last followed it
  Image ball;
  Sound bounce;
  Sound brick;
  Sound lost;
  Music music;
  // Sounds played so far, for tests: they hear them too (scripted::audioCapture).
  int32_t bounces = 0;
  int32_t brickSounds = 0;
  int32_t lostSounds = 0;
};

extern State state;

// Where the game records its play (replayRecord), null for nowhere: main's --record option.
extern const char* recordPath;

// Registers the game's onInit handler; call before engineStart, and again after each
// game_test::reset.
void registerGame();

// Where brick (row, column) is drawn.
inline int32_t brickX(int32_t column) {
  return kBrickGap / 2 + column * (kBrickWidth + kBrickGap);
}
inline int32_t brickY(int32_t row) {
  return kBricksTop + row * (kBrickHeight + kBrickGap);
}

}  // namespace breakout

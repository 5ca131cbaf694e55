#include "game.h"

#include "sound_files.h"

#include <string>
#include <vector>

namespace breakout {

State state;
const char* recordPath = nullptr;

namespace {

constexpr uint32_t kBlack = 0x00000000;
// The ball's sprite: a disc on a key colour that is left out when drawn.
constexpr uint32_t kKey = 0x00FF00FF;
constexpr uint32_t kBallColour = 0x00FFFFFF;
// Largest time step simulated at once, so a stalled pass cannot tunnel the ball.
constexpr float kLongestStep = 0.02f;

// A BMP file of the ball in memory, as a game would embed its image files, so the game
// needs no file beside it on any platform (a web page included). 24-bit, bottom-up rows.
std::vector<unsigned char> ballBmp() {
  constexpr int32_t side = kBallSize;
  constexpr int32_t rowBytes = side * 3;  // 24 bytes: already a multiple of four
  constexpr int32_t headerBytes = 54;
  std::vector<unsigned char> file(headerBytes + rowBytes * side, 0);
  auto put = [&](size_t at, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) file[at + i] = static_cast<unsigned char>(value >> (8 * i));
  };
  file[0] = 'B';
  file[1] = 'M';
  put(2, static_cast<uint32_t>(file.size()), 4);
  put(10, headerBytes, 4);
  put(14, 40, 4);  // the info header's size
  put(18, side, 4);
  put(22, side, 4);
  put(26, 1, 2);   // planes
  put(28, 24, 2);  // bits per pixel
  for (int32_t y = 0; y < side; ++y) {
    for (int32_t x = 0; x < side; ++x) {
      const int32_t dx = 2 * x - (side - 1);
      const int32_t dy = 2 * y - (side - 1);
      const uint32_t colour = dx * dx + dy * dy <= side * side ? kBallColour : kKey;
      put(static_cast<size_t>(headerBytes + y * rowBytes + x * 3), colour, 3);  // B, G, R
    }
  }
  return file;
}

// Sounds from the side of the field they happen on.
float panAt(float x) {
  return (x + kBallSize / 2.0f) / kWidth * 2.0f - 1.0f;
}

void playBounce() {
  ++state.bounces;
  audioPlay(state.bounce, {.volume = 0.8f, .pan = panAt(state.ballX)});
}

void showTitle(const std::string& title) {
  windowSetTitle(title);
}

// ---- HUD ----

void drawHud() {
  textSetColours(kHudInk, kHudPaper);
  textClearRows(1, 1);
  textSetCursor(1, 1);
  rtPrintText(0,
              "SCORE " + rtIntToText(state.score) + "   BALLS " + rtIntToText(state.ballsLeft) +
                  "   LEVEL " + rtIntToText(state.level),
              0);
  textSetColours(kDefaultTextInk, kDefaultTextPaper);
}

// ---- Play field ----

void drawBrick(int32_t row, int32_t column) {
  drawFilledRectangle(brickX(column), brickY(row), kBrickWidth, kBrickHeight,
                      state.bricks[row][column] ? kBrickColours[row] : kBlack);
}

void drawPaddle(uint32_t colour) {
  drawFilledRectangle(static_cast<int32_t>(state.paddleX), kPaddleY, kPaddleWidth, kPaddleHeight,
                      colour);
}

void eraseBall() {
  drawFilledRectangle(static_cast<int32_t>(state.ballX), static_cast<int32_t>(state.ballY),
                      kBallSize, kBallSize, kBlack);
}

void drawBall() {
  drawImage(state.ball, static_cast<int32_t>(state.ballX), static_cast<int32_t>(state.ballY),
            {Transparency::ColourKey, kKey});
}

void serveBall() {
  state.ballX = state.paddleX + (kPaddleWidth - kBallSize) / 2.0f;
  state.ballY = kPaddleY - 40.0f;
  // Up and to a random side, from the generator that engineStart seeds.
  state.ballDx = randomInRange(0, 1) == 0 ? -kBallSpeed : kBallSpeed;
  state.ballDy = -kBallSpeed;
}

bool overlaps(float x, float y, int32_t left, int32_t top, int32_t width, int32_t height) {
  return x + kBallSize > left && x < left + width && y + kBallSize > top && y < top + height;
}

// The brick the ball is over, if any: knocks it out and turns the ball back.
void hitBricks() {
  for (int32_t row = 0; row < kBrickRows; ++row) {
    for (int32_t column = 0; column < kBrickColumns; ++column) {
      if (!state.bricks[row][column] || !overlaps(state.ballX, state.ballY, brickX(column),
                                                  brickY(row), kBrickWidth, kBrickHeight)) {
        continue;
      }
      state.bricks[row][column] = false;
      --state.bricksLeft;
      ++state.brickSounds;
      audioPlay(state.brick, {.pan = panAt(state.ballX)});
      state.score += kPointsPerBrick;
      state.ballDy = -state.ballDy;
      drawBrick(row, column);
      drawHud();
      return;
    }
  }
}

// A button of any connected pad went down in this pass's event.
bool padPressed(const InputEvent* event, int32_t buttons) {
  return gamepadEventTaken(event) && event->kind == EventKind::PadButtonDown &&
         (event->padButton() & buttons) != 0;
}

// How far the pads push the paddle right (negative: left), from -1 to 1: a d-pad held, or a
// left stick past its dead zone, on any pad.
float padPush() {
  float push = 0;
  for (int32_t pad = 0; pad < kMaxPads; ++pad) {
    if (gamepadButtonHeld(pad, PadButton::DPadLeft)) push -= 1;
    if (gamepadButtonHeld(pad, PadButton::DPadRight)) push += 1;
    push += static_cast<float>(gamepadAxis(pad, PadAxis::LeftX)) / kPadAxisMax;
  }
  return push < -1 ? -1 : (push > 1 ? 1 : push);
}

void step(float seconds) {
  // The paddle: held arrows or a pad first, else a pointer that moved.
  const float before = state.paddleX;
  if (inputKeyHeld(Key::Left)) state.paddleX -= kPaddleSpeed * seconds;
  if (inputKeyHeld(Key::Right)) state.paddleX += kPaddleSpeed * seconds;
  state.paddleX += padPush() * kPaddleSpeed * seconds;
  const PointerState pointer = inputPointer();
  if (pointer.known && pointer.x != state.lastPointerX) {
    state.lastPointerX = pointer.x;
    state.paddleX = static_cast<float>(pointer.x - kPaddleWidth / 2);
  }
  if (state.paddleX < 0) state.paddleX = 0;
  if (state.paddleX > kWidth - kPaddleWidth) state.paddleX = kWidth - kPaddleWidth;
  if (static_cast<int32_t>(before) != static_cast<int32_t>(state.paddleX)) {
    drawFilledRectangle(static_cast<int32_t>(before), kPaddleY, kPaddleWidth, kPaddleHeight,
                        kBlack);
    drawPaddle(kPaddleColour);
  }

  eraseBall();
  state.ballX += state.ballDx * seconds;
  state.ballY += state.ballDy * seconds;
  if (state.ballX < 0) {
    state.ballX = 0;
    state.ballDx = kBallSpeed;
    playBounce();
  } else if (state.ballX > kWidth - kBallSize) {
    state.ballX = kWidth - kBallSize;
    state.ballDx = -kBallSpeed;
    playBounce();
  }
  if (state.ballY < kFieldTop) {
    state.ballY = kFieldTop;
    state.ballDy = kBallSpeed;
    playBounce();
  }
  if (state.ballDy > 0 && overlaps(state.ballX, state.ballY, static_cast<int32_t>(state.paddleX),
                                   kPaddleY, kPaddleWidth, kPaddleHeight)) {
    state.ballY = kPaddleY - kBallSize;
    state.ballDy = -kBallSpeed;
    playBounce();
  }
  hitBricks();
  if (state.ballY >= kHeight) {
    ++state.lostSounds;
    audioPlay(state.lost, {.pan = panAt(state.ballX)});
    --state.ballsLeft;
    drawHud();
    if (state.ballsLeft == 0) {
      showScreen(state.over);
      return;
    }
    serveBall();
  }
  if (state.bricksLeft == 0) {
    // Next level: the same wall again.
    ++state.level;
    showScreen(state.play);
    return;
  }
  drawPaddle(kPaddleColour);
  drawBall();
}

// ---- Screens ----

void titleShown() {
  // The program's own name until play starts, as the window opened.
  showTitle(rtProgramName());
  drawClear(kBlack);
  textClear();
  rtPrintText(0, "BREAKOUT: Enter plays, Esc quits", PrintMask::Newline);
  rtPrintText(0, "Left and Right arrows or the mouse move the paddle", PrintMask::Newline);
  rtPrintText(0, "A pad: A or Start plays, the d-pad or left stick moves, Back leaves",
              PrintMask::Newline);
}

void titleUpdate(float, int32_t kind, InputEvent* event) {
  const bool padPlays = padPressed(event, PadButton::A | PadButton::Start);
  if (kind != EventKind::KeyDown && !padPlays) return;
  if (padPlays || event->scancode() == Key::Enter) {
    state.score = 0;
    state.ballsLeft = kBalls;
    state.level = 1;
    audioPlayMusic(state.music, {.volume = kMusicVolume, .loopStart = kMusicLoopStart});
    showScreen(state.play);
  } else if (event->scancode() == Key::Escape) {
    requestQuit(0);
  }
}

// Also shown again for each new level.
void playShown() {
  showTitle("Breakout \xE2\x80\x94 level " + rtIntToText(state.level));
  drawClear(kBlack);
  textClear();
  state.bricksLeft = 0;
  for (int32_t row = 0; row < kBrickRows; ++row) {
    for (int32_t column = 0; column < kBrickColumns; ++column) {
      state.bricks[row][column] = true;
      ++state.bricksLeft;
      drawBrick(row, column);
    }
  }
  state.paddleX = (kWidth - kPaddleWidth) / 2.0f;
  state.lastPointerX = inputPointer().known ? inputPointer().x : -1;
  drawPaddle(kPaddleColour);
  serveBall();
  drawHud();
}

void playUpdate(float elapsed, int32_t kind, InputEvent* event) {
  if ((kind == EventKind::KeyDown && event->scancode() == Key::Escape) ||
      padPressed(event, PadButton::Back)) {
    audioStopMusic();
    showScreen(state.title);
    return;
  }
  const int32_t playing = currentScreen;
  float left = elapsed;
  while (left > 0 && currentScreen == playing) {
    const float seconds = left < kLongestStep ? left : kLongestStep;
    step(seconds);
    left -= seconds;
  }
}

void overShown() {
  audioStopMusic();
  showTitle("Breakout \xE2\x80\x94 game over");
  textClear();
  textSetCursor(1, 1);
  rtPrintText(0, "GAME OVER: score " + rtIntToText(state.score) + ". Enter plays again, Esc quits",
              PrintMask::Newline);
}

void gameInit() {
  // First, before anything reads the clock: a replay of the game starts here too.
  replayRecord(recordPath);
  const ImageLoad ball = [] {
    const std::vector<unsigned char> file = ballBmp();
    return loadImageMemory(file.data(), file.size());
  }();
  if (!ball.ok()) {
    rtPrintText(0, "no ball: " + ball.message, PrintMask::Newline);
    return;
  }
  state = State{};
  state.ball = ball.image;
  // Sound is a bonus: with no device, or a file that does not load, the game plays silent.
  audioOpen();
  using sound_files::File;
  const auto sound = [](const File& file) { return loadSoundMemory(file.bytes, file.size).sound; };
  state.bounce = sound(sound_files::kBounce);
  state.brick = sound(sound_files::kBrick);
  state.lost = sound(sound_files::kLost);
  state.music = loadMusicMemory(sound_files::kMusic.bytes, sound_files::kMusic.size).music;
  state.title = addScreen();
  state.play = addScreen();
  state.over = addScreen();
  screens[state.title].onShow += titleShown;
  screens[state.title].onUpdate += titleUpdate;
  screens[state.play].onShow += playShown;
  screens[state.play].onUpdate += playUpdate;
  screens[state.over].onShow += overShown;
  screens[state.over].onUpdate += titleUpdate;
  showScreen(state.title);  // runs the main loop until a quit is accepted
}

}  // namespace

void registerGame() {
  onInit += gameInit;
}

}  // namespace breakout

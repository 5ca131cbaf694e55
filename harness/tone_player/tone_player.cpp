// tone_player: a small game that plays a tone when asked, for the browser tests that hear
// the web driver's sound (tests/platform/drivers/web/audio_web_test.py). It opens the sound
// output at start and prints, on standard output (the page's console):
//
//   audio opened RATE | audio none      what audioOpen found
//   audio on | audio off                each change of audioOn(), looked at every pass
//   tone                                the T key was pressed: 1 s of 440 Hz plays now
//
// The page's address may give the output's block frames (index.html?block=2048; by default
// the engine's). Esc ends it with exit status 0.
#include <emscripten.h>

#include <cstdio>
#include <vector>

#include <engine/audio.h>
#include <engine/engine.h>
#include <engine/sound_measure.h>

namespace {

constexpr double kHertz = 440.0;
// The tone's own rate: not the output's, so that resampling is heard too.
constexpr int32_t kToneRate = 44100;
constexpr int64_t kToneFrames = kToneRate;  // one second

int32_t screen = 0;
bool heard = false;
Sound tone;

void say(const char* text) {
  std::printf("%s\n", text);
  std::fflush(stdout);
}

void playerUpdate(float, int32_t kind, InputEvent* event) {
  if (audioOn() != heard) {
    heard = !heard;
    say(heard ? "audio on" : "audio off");
  }
  if (kind != EventKind::KeyDown) return;
  if (event->scancode() == Key::Escape) requestQuit(0);
  if (event->scancode() == Key::T) {
    audioPlay(tone);
    say("tone");
  }
}

void playerInit() {
  const std::vector<float> samples = sound_measure::tone(kHertz, kToneFrames, 1, kToneRate);
  tone = soundFromSamples(samples.data(), kToneFrames, 1, kToneRate);
  // The page's address, on the page's thread: a worker's location is its script's.
  const int32_t block = MAIN_THREAD_EM_ASM_INT(
      { return Number(new URLSearchParams(location.search).get("block")) | 0; });
  if (audioOpen(0, block)) {
    std::printf("audio opened %d\n", audioRate());
    std::fflush(stdout);
  } else {
    say("audio none");
  }
  screen = addScreen();
  screens[screen].onUpdate += playerUpdate;
  showScreen(screen);
}

}  // namespace

int main(int argc, char** argv) {
  rtStart(argc, argv);
  onInit += playerInit;
  engineStart(320, 200, 0, WindowFlags::NoSwitch);
  rtEnd(1);
}

// The sound benchmark's player (audio_bench.cpp drives it): opens the output at 48000
// frames a second in blocks of the given frames, says "ready <rate>", then plays what each
// line of standard input asks: "c" a click (10 ms of 1 kHz), "t" a tone (3 s of 440 Hz),
// "q" quits.
//
//   bench_sound_player <block frames>
//
// Built three ways: on the engine (engine::sdl natively, engine::win32 for Wine) and, with
// BENCH_BARE_SDL, as the bare reference: SDL's audio device opened as the engine's SDL
// driver opens it (float stereo, the same blocks), its callback writing the click or tone
// itself.
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <vector>

#if defined(BENCH_BARE_SDL)
#include <SDL.h>
#else
#include <engine/audio.h>
#endif

namespace {

constexpr int kRate = 48000;
constexpr int kClickFrames = kRate / 100;
constexpr int kToneFrames = 3 * kRate;

std::vector<float> sine(double hertz, int frames) {
  std::vector<float> samples(static_cast<size_t>(frames));
  for (int i = 0; i < frames; ++i) {
    samples[i] = static_cast<float>(0.5 * std::sin(2 * std::numbers::pi * hertz * i / kRate));
  }
  return samples;
}

#if defined(BENCH_BARE_SDL)
// The callback's sound: set by the main thread, played from its start by the callback.
std::vector<float> click = sine(1000, kClickFrames);
std::vector<float> tone = sine(440, kToneFrames);
std::atomic<const std::vector<float>*> asked{nullptr};

void SDLCALL fill(void*, Uint8* stream, int bytes) {
  static const std::vector<float>* playing = nullptr;
  static size_t at = 0;
  if (const std::vector<float>* next = asked.exchange(nullptr)) {
    playing = next;
    at = 0;
  }
  auto* out = reinterpret_cast<float*>(stream);
  const int frames = bytes / 8;
  for (int i = 0; i < frames; ++i) {
    const float value = playing != nullptr && at < playing->size() ? (*playing)[at++] : 0.0f;
    out[2 * i] = value;
    out[2 * i + 1] = value;
  }
}

bool open(int blockFrames) {
  if (SDL_Init(SDL_INIT_AUDIO) != 0) return false;
  SDL_AudioSpec want{};
  want.freq = kRate;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = static_cast<Uint16>(blockFrames);
  want.callback = fill;
  const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
  if (device == 0) return false;
  SDL_PauseAudioDevice(device, 0);
  return true;
}
void playClick() {
  asked.store(&click);
}
void playTone() {
  asked.store(&tone);
}
#else
Sound click;
Sound tone;

bool open(int blockFrames) {
  if (!audioOpen(kRate, blockFrames)) return false;
  const std::vector<float> c = sine(1000, kClickFrames);
  const std::vector<float> t = sine(440, kToneFrames);
  click = soundFromSamples(c.data(), kClickFrames, 1, kRate);
  tone = soundFromSamples(t.data(), kToneFrames, 1, kRate);
  return true;
}
void playClick() {
  audioPlay(click);
}
void playTone() {
  audioPlay(tone);
}
#endif

}  // namespace

int main(int argc, char** argv) {
  if (!open(argc > 1 ? std::atoi(argv[1]) : 512)) {
    std::printf("no device\n");
    return 3;
  }
  std::printf("ready %d\n", kRate);
  std::fflush(stdout);
  char line[16];
  while (std::fgets(line, sizeof line, stdin) != nullptr) {
    if (line[0] == 'c') playClick();
    if (line[0] == 't') playTone();
    if (line[0] == 'q') break;
  }
  return 0;
}

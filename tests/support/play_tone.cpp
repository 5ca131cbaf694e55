// play_tone: opens the sound output (the driver this program links: SDL natively, Win32
// under Wine), plays a sine tone and waits until it has been heard, for the tests that
// capture a real sound server's output (tests/support/private_pulse.sh).
//
//   play_tone <hertz> <seconds> <block frames> [lose]
//
// Prints "opened <driver> <rate> <block frames>" (or "no device", exit status 3). With
// "lose" the tone loops for 6 s and each change of audioOn() is printed ("off", "on") as
// the harness takes the sound server away and brings it back.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <engine/audio.h>
#include <engine/sound_measure.h>

namespace {
// The tone's own rate: not the output's, so that resampling is heard too.
constexpr int32_t kToneRate = 44100;
// What a device may hold before it plays, and a sound server's own buffering after it.
constexpr auto kDrain = std::chrono::milliseconds(500);
// The tone starts this long after the output opened: Wine's winepulse was seen to drop 5 ms
// in the first moments of a stream (once in about 40 runs); what is heard is the path's
// steady state.
constexpr auto kSettle = std::chrono::milliseconds(250);
}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s <hertz> <seconds> <block frames> [lose]\n", argv[0]);
    return 2;
  }
  const double hertz = std::atof(argv[1]);
  const double seconds = std::atof(argv[2]);
  const int32_t blockFrames = std::atoi(argv[3]);
  const bool lose = argc > 4 && std::string(argv[4]) == "lose";
  if (!audioOpen(0, blockFrames)) {
    std::printf("no device\n");
    return 3;
  }
  std::printf("opened %d\n", audioRate());
  std::fflush(stdout);
  const auto frames = static_cast<int64_t>(seconds * kToneRate);
  const std::vector<float> samples = sound_measure::tone(hertz, frames, 1, kToneRate);
  const Sound tone = soundFromSamples(samples.data(), frames, 1, kToneRate);
  std::this_thread::sleep_for(kSettle);
  if (!lose) {
    audioPlay(tone);
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds) + kDrain);
    audioClose();
    return 0;
  }
  audioPlay(tone, {.loop = true});
  bool on = true;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(6);
  while (std::chrono::steady_clock::now() < end) {
    if (audioOn() != on) {
      on = !on;
      std::printf("%s\n", on ? "on" : "off");
      std::fflush(stdout);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  audioClose();
  return 0;
}

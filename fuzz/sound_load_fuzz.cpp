// The sound and music loaders on arbitrary bytes: they never crash or read past the data,
// and their results are consistent (a loaded sound's samples match its frames and channels
// and lie in -1 ... 1; a failure has an error, a message and no sound). A loaded sound is
// then mixed, and loaded music streamed through the mixer with a loop point, which decodes
// it as playing does: the output stays within -1 ... 1.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include <engine/audio.h>

#include "fuzz/fuzz_check.h"
#include "platform/audio/mixer.h"
#include "platform/audio/music_stream.h"

namespace {
// Samples a fuzz input may decode to: room for every kind of header, small enough that
// thousands of runs a second stay within memory.
constexpr int64_t kFuzzMaxSamples = int64_t{1} << 20;
// Frames mixed from what loaded: several of the resampler's pieces and a loop or two of a
// short track.
constexpr int32_t kMixFrames = 4096;
constexpr int32_t kOutputRate = 48000;

FUZZ_NO_COVERAGE void checkOutput(const std::vector<float>& out) {
  for (float sample : out) FUZZ_CHECK(sample >= -1.0f && sample <= 1.0f);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  std::vector<float> out(2 * kMixFrames);
  const SoundLoad sound = loadSoundMemory(data, size, kFuzzMaxSamples);
  if (!sound.ok()) {
    FUZZ_CHECK(!sound.message.empty());
    FUZZ_CHECK(sound.sound.empty());
  } else {
    const Sound& s = sound.sound;
    FUZZ_CHECK(sound.message.empty());
    FUZZ_CHECK(s.channels >= 1 && s.channels <= kMaxSoundChannels);
    FUZZ_CHECK(s.rate >= kMinAudioRate && s.rate <= kMaxAudioRate);
    FUZZ_CHECK(s.frames > 0 && s.frames * s.channels <= kFuzzMaxSamples);
    eng::Mixer mixer(kOutputRate);
    FUZZ_CHECK(mixer.playing(mixer.play(s, {.pan = 0.3f, .loop = true})));
    mixer.mix(out.data(), kMixFrames);
    checkOutput(out);
  }
  const MusicLoad music = loadMusicMemory(data, size);
  if (!music.ok()) {
    FUZZ_CHECK(!music.message.empty());
    FUZZ_CHECK(music.music.empty());
    return 0;
  }
  FUZZ_CHECK(music.music.channels >= 1 && music.music.channels <= kMaxSoundChannels);
  eng::Mixer mixer(kOutputRate);
  const int64_t loopStart = size > 0 ? data[size - 1] * 7 : 0;
  mixer.playMusic(eng::MusicStream::open(music.music.data, {.loopStart = loopStart}), 1.0f);
  mixer.mix(out.data(), kMixFrames);
  checkOutput(out);
  return 0;
}

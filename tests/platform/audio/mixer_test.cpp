// The mixer with no device: what mix() makes from the calls before it, heard as a test
// hears a capture (engine/sound_measure.h): frequency, length, loudness and side as
// ratios, the voice pool's policy, stale voices, loops and loop points, overlapping, the
// queue and the master volume.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <engine/audio.h>
#include <engine/sound_measure.h>

#include "platform/audio/mixer.h"
#include "platform/audio/music_stream.h"

namespace {

using eng::Mixer;
using sound_measure::Span;

// Returns interleaved stereo, two floats a frame. The mixer keeps its position between calls, so
// consecutive captures on one mixer are consecutive stretches of the same output.
std::vector<float> mixFrames(Mixer& mixer, int64_t frames) {
  std::vector<float> out(static_cast<size_t>(2 * frames));
  // In blocks of a device's size, so that what crosses a block's end is tested too.
  constexpr int32_t kBlock = 441;
  // The last block is cut to what remains: 1000 frames are mixed as 441, 441 and 118. The write
  // position moves by two floats a frame.
  for (int64_t at = 0; at < frames; at += kBlock) {
    mixer.mix(out.data() + 2 * at, static_cast<int32_t>(std::min<int64_t>(kBlock, frames - at)));
  }
  return out;
}

// The length is counted at the sound's own rate: 0.2 s at 22050 is 4410 frames, which a 48000
// output has to stretch to 9600.
Sound toneSound(double hertz, double seconds, int32_t channels, int32_t rate) {
  const auto frames = static_cast<int64_t>(seconds * rate);
  const std::vector<float> samples = sound_measure::tone(hertz, frames, channels, rate);
  return soundFromSamples(samples.data(), frames, channels, rate);
}

// A constant level: loudness ratios read exactly off any sample.
Sound levelSound(float level, int64_t frames, int32_t rate = 48000) {
  const std::vector<float> samples(static_cast<size_t>(frames), level);
  return soundFromSamples(samples.data(), frames, 1, rate);
}

// One sound, how it is played, and what each side should measure. Pan only lowers the side it
// moves away from, so the expected ratio is the volume on the near side and volume x (1 - |pan|)
// on the far one.
struct ToneCase {
  std::string name;
  int32_t rate;  // the sound's
  int32_t channels;
  double hertz;
  float volume;
  float pan;
  int32_t outputRate;
  double left;  // expected loudness of each side, as a ratio of the tone's own
  double right;
};

class MixerToneTest : public ::testing::TestWithParam<ToneCase> {};

// Plays one tone, captures past its end, then measures the capture. The voice has to be playing
// before the mix and stale after it, because only mix() moves a sound forward.
TEST_P(MixerToneTest, PlaysAtItsFrequencyLengthLoudnessAndSide) {
  const ToneCase& c = GetParam();
  constexpr double kSeconds = 0.2;
  Mixer mixer(c.outputRate);
  const Sound sound = toneSound(c.hertz, kSeconds, c.channels, c.rate);
  ASSERT_FALSE(sound.empty());
  const AudioVoice voice = mixer.play(sound, {.volume = c.volume, .pan = c.pan});
  ASSERT_TRUE(mixer.playing(voice));
  // 0.3 s outlasts the 0.2 s tone, so the capture ends in silence and the tone's true end can be
  // found. At 48000 that is 9600 frames of tone in 14400.
  const std::vector<float> out = mixFrames(mixer, static_cast<int64_t>(0.3 * c.outputRate));
  EXPECT_FALSE(mixer.playing(voice));  // ended: the handle went stale

  const Span span = sound_measure::soundSpan(out);
  EXPECT_LE(span.first, 1);  // a sine starts at 0
  // Its length at the output's rate, to a frame.
  EXPECT_NEAR(static_cast<double>(span.frames()), kSeconds * c.outputRate, 2.0);
  // The RMS of a sine is its amplitude over the square root of 2, here about 0.354 for an
  // amplitude of 0.5. Dividing by it leaves just the gain of volume and pan.
  const double toneRms = 0.5 / std::sqrt(2.0);
  for (int side = 0; side < 2; ++side) {
    const double expected = side == 0 ? c.left : c.right;
    EXPECT_NEAR(sound_measure::rms(out, side, span) / toneRms, expected, 0.01) << "side " << side;
    // A side panned to nothing is silent and has no frequency to measure.
    if (expected > 0) {
      EXPECT_NEAR(sound_measure::frequency(out, side, span, c.outputRate), c.hertz, c.hertz * 0.002)
          << "side " << side;
    }
  }
}

// The first four rows vary rates and channels at full gain; the rest vary volume and pan. In the
// last row the left side keeps the volume, 0.25, and the right gets 0.25 x (1 - 0.25) = 0.1875.
INSTANTIATE_TEST_SUITE_P(
    Tones, MixerToneTest,
    ::testing::Values(ToneCase{"SameRateMonoCentre", 48000, 1, 440, 1.0f, 0.0f, 48000, 1.0, 1.0},
                      ToneCase{"UpsampledFrom22050", 22050, 1, 440, 1.0f, 0.0f, 48000, 1.0, 1.0},
                      ToneCase{"DownsampledFrom96000", 96000, 1, 1000, 1.0f, 0.0f, 48000, 1.0, 1.0},
                      ToneCase{"ToA44100Output", 48000, 2, 660, 1.0f, 0.0f, 44100, 1.0, 1.0},
                      ToneCase{"HalfVolume", 48000, 1, 440, 0.5f, 0.0f, 48000, 0.5, 0.5},
                      ToneCase{"PannedHalfRight", 44100, 1, 440, 1.0f, 0.5f, 48000, 0.5, 1.0},
                      ToneCase{"PannedFullLeft", 48000, 2, 440, 1.0f, -1.0f, 48000, 1.0, 0.0},
                      ToneCase{"QuarterVolumePannedLeft", 48000, 1, 300, 0.25f, -0.25f, 48000, 0.25,
                               0.1875}),
    [](const auto& info) { return info.param.name; });

// Each side carries its own frequency, so swapped or blended sides would show as a wrong reading.
TEST(Mixer, StereoSidesStayApart) {
  Mixer mixer(48000);
  constexpr int64_t kFrames = 9600;
  std::vector<float> samples(2 * kFrames);
  const std::vector<float> left = sound_measure::tone(440, kFrames, 1, 48000);
  const std::vector<float> right = sound_measure::tone(660, kFrames, 1, 48000);
  // Interleaves the two mono tones: frame i has its left sample at 2i and its right at 2i + 1.
  for (int64_t i = 0; i < kFrames; ++i) {
    samples[2 * i] = left[i];
    samples[2 * i + 1] = right[i];
  }
  // The Sound is a temporary, gone after this statement, so the voice has to keep the samples
  // alive by itself until it ends.
  mixer.play(soundFromSamples(samples.data(), kFrames, 2, 48000), {});
  const std::vector<float> out = mixFrames(mixer, kFrames);
  const Span span{0, kFrames};
  EXPECT_NEAR(sound_measure::frequency(out, 0, span, 48000), 440, 1);
  EXPECT_NEAR(sound_measure::frequency(out, 1, span, 48000), 660, 1);
}

// Compares floats for exact equality: at equal rates, full volume and centre pan, neither
// resampling nor gain may alter a single bit, and a mono sample goes unscaled to both sides.
TEST(Mixer, AtTheSameRateASoundComesOutSampleForSample) {
  Mixer mixer(48000);
  const std::vector<float> samples = sound_measure::tone(1234, 1000, 1, 48000);
  mixer.play(soundFromSamples(samples.data(), 1000, 1, 48000), {});
  const std::vector<float> out = mixFrames(mixer, 1100);
  // The range crosses the block ends at frames 441 and 882, where a lost or repeated frame would
  // shift everything after it.
  for (int i = 0; i < 1000; ++i) {
    ASSERT_EQ(out[2 * i], samples[i]) << i;
    ASSERT_EQ(out[2 * i + 1], samples[i]) << i;
  }
  for (int i = 1000; i < 1100; ++i) ASSERT_EQ(out[2 * i], 0.0f) << i;
}

// The first play covers frames 0 to 999 and the second, started after 500 mixed frames, covers 500
// to 1499. Where they overlap the levels add: 0.25 + 0.25 = 0.5.
TEST(Mixer, TheSameSoundOverlapsItself) {
  Mixer mixer(48000);
  const Sound sound = levelSound(0.25f, 1000);
  const AudioVoice first = mixer.play(sound, {});
  std::vector<float> out = mixFrames(mixer, 500);
  const AudioVoice second = mixer.play(sound, {});
  EXPECT_NE(first, second);
  const std::vector<float> more = mixFrames(mixer, 1100);
  // Joins both captures into one timeline, so the indices below count from the first play.
  out.insert(out.end(), more.begin(), more.end());
  EXPECT_FLOAT_EQ(out[2 * 250], 0.25f);   // the first alone
  EXPECT_FLOAT_EQ(out[2 * 750], 0.5f);    // both
  EXPECT_FLOAT_EQ(out[2 * 1250], 0.25f);  // the second alone
  EXPECT_FLOAT_EQ(out[2 * 1499], 0.25f);
  EXPECT_EQ(out[2 * 1500], 0.0f);
}

TEST(Mixer, AFullPoolTakesTheOldestVoiceThatDoesNotLoop) {
  Mixer mixer(48000);
  // One second long, and nothing is mixed until the end of the test, so no voice frees its slot by
  // finishing.
  const Sound sound = levelSound(0.01f, 48000);
  std::vector<AudioVoice> voices;
  // Slot 0 loops, so the oldest one that does not is the second played.
  voices.push_back(mixer.play(sound, {.loop = true}));
  // Fills the remaining slots in order, so voices[1] is the oldest of those that do not loop.
  for (int i = 1; i < kMaxVoices; ++i) voices.push_back(mixer.play(sound, {}));
  EXPECT_EQ(mixer.voicesPlaying(), kMaxVoices);
  // One sound more than the pool holds: a voice has to be given up for it.
  const AudioVoice newest = mixer.play(sound, {});
  EXPECT_TRUE(mixer.playing(newest));
  EXPECT_TRUE(mixer.playing(voices[0]));   // the looping one stays
  EXPECT_FALSE(mixer.playing(voices[1]));  // the oldest plain one was taken
  for (int i = 2; i < kMaxVoices; ++i) EXPECT_TRUE(mixer.playing(voices[i])) << i;
  // The stale handle does not reach the sound now in its voice.
  mixer.stop(voices[1]);
  mixer.setVolume(voices[1], 0.0f);
  EXPECT_TRUE(mixer.playing(newest));
  EXPECT_EQ(mixer.voicesPlaying(), kMaxVoices);
  const std::vector<float> out = mixFrames(mixer, 1);
  // One frame sums the whole pool. Had the stale setVolume(0) reached the newest sound, the sum
  // would be 0.01 short, far outside the tolerance. The expected sum needs kMaxVoices to be at
  // most 100, as the output clips at 1.
  EXPECT_NEAR(out[0], 0.01f * kMaxVoices, 1e-5);
}

// A looping voice is never given up for a new sound, so with loops in every slot play() refuses
// and returns the default handle, which never counts as playing. The short sound does not matter,
// since loops do not end.
TEST(Mixer, WhenEveryVoiceLoopsANewSoundIsNotPlayed) {
  Mixer mixer(48000);
  const Sound sound = levelSound(0.01f, 100);
  std::vector<AudioVoice> voices;
  for (int i = 0; i < kMaxVoices; ++i) voices.push_back(mixer.play(sound, {.loop = true}));
  const AudioVoice refused = mixer.play(sound, {});
  EXPECT_EQ(refused, AudioVoice{});
  EXPECT_FALSE(mixer.playing(refused));
  for (const AudioVoice& v : voices) EXPECT_TRUE(mixer.playing(v));
}

TEST(Mixer, AnEndedVoiceIsStaleAndItsSlotsNextSoundIsNotReachedByIt) {
  Mixer mixer(48000);
  const AudioVoice first = mixer.play(levelSound(0.5f, 100), {});
  mixFrames(mixer, 100);  // exactly its length: over with this block
  EXPECT_FALSE(mixer.playing(first));
  const AudioVoice second = mixer.play(levelSound(0.5f, 100), {});
  EXPECT_NE(first, second);
  // The remainder keeps the low kVoiceSlotBits bits of the id. They are equal, so both sounds had
  // the same slot, while the ids as a whole differ; that difference is what makes the old handle
  // stale.
  EXPECT_EQ(first.id % (1u << eng::kVoiceSlotBits), second.id % (1u << eng::kVoiceSlotBits));
  mixer.stop(first);
  // Full right would silence the left side. The left sample read below is still 0.5, so the pan
  // did not reach the second sound.
  mixer.setPan(first, 1.0f);
  EXPECT_TRUE(mixer.playing(second));
  EXPECT_FLOAT_EQ(mixFrames(mixer, 1)[0], 0.5f);
  EXPECT_FALSE(mixer.playing(AudioVoice{}));
}

TEST(Mixer, ALoopPlaysUntilStoppedAndWrapsSampleForSample) {
  Mixer mixer(48000);
  std::vector<float> ramp(100);
  // Runs from 0 to 0.495: each frame has its own value, so a skipped or doubled frame at the wrap
  // shows, and nothing comes near clipping.
  for (int i = 0; i < 100; ++i) ramp[i] = static_cast<float>(i) / 200.0f;
  const AudioVoice voice = mixer.play(soundFromSamples(ramp.data(), 100, 1, 48000), {.loop = true});
  const std::vector<float> out = mixFrames(mixer, 1000);
  // Ten passes over 100 frames. Frame 100 must be ramp[0] again, with no gap and no blending
  // across the wrap, and as 441 is not a multiple of 100 the wraps fall inside blocks.
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(out[2 * i], ramp[i % 100]) << i;
  EXPECT_TRUE(mixer.playing(voice));
  mixer.stop(voice);
  EXPECT_FALSE(mixer.playing(voice));
  EXPECT_EQ(mixFrames(mixer, 10)[0], 0.0f);
}

// Changes apply at once, without a fade: the first frame after them has the new gain in full. Here
// that is 0.5 x 0.5 = 0.25 on the right and nothing on the left.
TEST(Mixer, ChangingVolumeAndPanActsOnTheNextFrame) {
  Mixer mixer(48000);
  const AudioVoice voice = mixer.play(levelSound(0.5f, 4800), {});
  EXPECT_FLOAT_EQ(mixFrames(mixer, 1)[0], 0.5f);
  mixer.setVolume(voice, 0.5f);
  mixer.setPan(voice, 1.0f);
  const std::vector<float> out = mixFrames(mixer, 1);
  EXPECT_FLOAT_EQ(out[0], 0.0f);
  EXPECT_FLOAT_EQ(out[1], 0.25f);
  // Out of range and not-a-number are held to what is allowed.
  mixer.setVolume(voice, std::nanf(""));
  // Not-a-number volume ends as silence. The pan is still full right, so the right sample is the
  // one that tells.
  EXPECT_EQ(mixFrames(mixer, 1)[1], 0.0f);
  mixer.setVolume(voice, 1e9f);
  // Back to the centre, so that the left sample carries the full volume again.
  mixer.setPan(voice, 0);
  EXPECT_EQ(mixFrames(mixer, 1)[0], 1.0f);  // 0.5 x kMaxVolume, clipped
}

// The two sounds sum to 0.8. Master volume 0.5 makes that 0.4, 2.0 makes it 1.6, held at 1, and 0
// silences it. The level is constant, so each one-frame capture can be compared with the others.
TEST(Mixer, MasterVolumeScalesEverythingAndTheOutputClips) {
  Mixer mixer(48000);
  mixer.play(levelSound(0.4f, 1000), {});
  mixer.play(levelSound(0.4f, 1000), {});
  mixer.setMasterVolume(0.5f);
  EXPECT_FLOAT_EQ(mixFrames(mixer, 1)[0], 0.4f);
  mixer.setMasterVolume(2.0f);
  EXPECT_FLOAT_EQ(mixFrames(mixer, 1)[0], 1.0f);
  mixer.setMasterVolume(0.0f);
  EXPECT_EQ(mixFrames(mixer, 1)[0], 0.0f);
}

TEST(Mixer, StopAllEndsEveryVoice) {
  Mixer mixer(48000);
  const AudioVoice a = mixer.play(levelSound(0.1f, 1000), {.loop = true});
  const AudioVoice b = mixer.play(levelSound(0.1f, 1000), {});
  mixer.stopAll();
  EXPECT_FALSE(mixer.playing(a));
  EXPECT_FALSE(mixer.playing(b));
  EXPECT_EQ(mixFrames(mixer, 1)[0], 0.0f);
  // The stopped voices' samples are handed over by release(), one entry for each of the two
  // voices.
  Mixer::Released released;
  mixer.release(released);
  EXPECT_EQ(released.samples.size(), 2u);  // freed by the caller, outside the lock
}

// A WAV in memory whose every sample is its frame's index / 30000 (mono, 16-bit): where
// playing went shows in each sample.
MusicLoad rampMusic(int32_t frames, int32_t rate) {
  std::vector<unsigned char> wav;
  // Appends the low bytes of a value, lowest first, as WAV fields are stored.
  auto put = [&](uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) wav.push_back(static_cast<unsigned char>(value >> (8 * i)));
  };
  wav.insert(wav.end(), {'R', 'I', 'F', 'F'});
  // The RIFF size counts what follows it: 36 bytes of headers and 2 bytes a frame, so 6036 for
  // 3000 frames.
  put(36 + 2 * frames, 4);
  wav.insert(wav.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  put(16, 4);
  put(1, 2);
  put(1, 2);
  put(rate, 4);
  // Bytes per second, then bytes per frame (2) and bits per sample (16); the three have to agree
  // with each other.
  put(rate * 2, 4);
  put(2, 2);
  put(16, 2);
  wav.insert(wav.end(), {'d', 'a', 't', 'a'});
  put(2 * frames, 4);
  // Frame 1000 is stored as 1092, which reads back as 1092 / 32768 x 30000 = 999.8. The division
  // drops less than one step of the 16 bits, under one frame. Frames must stay below 30000 to fit
  // a positive 16-bit sample.
  for (int32_t i = 0; i < frames; ++i) put(static_cast<uint32_t>(i * 32768 / 30000), 2);
  // The byte vector dies with this call while the music is decoded later, during mixing, so the
  // returned load must not depend on it.
  return loadMusicMemory(wav.data(), wav.size());
}

// Undoes the ramp's scale. The truncation in the stored samples can put the result one frame off,
// hence the tolerance of 1 where it is used.
int32_t frameOf(float sample) {
  return static_cast<int32_t>(std::lround(sample * 30000.0f));
}

TEST(Mixer, MusicLoopsToItsLoopPoint) {
  Mixer mixer(48000);
  const MusicLoad music = rampMusic(3000, 48000);
  ASSERT_TRUE(music.ok()) << music.message;
  mixer.playMusic(eng::MusicStream::open(music.music.data, {.loopStart = 1000}), 1.0f);
  const std::vector<float> out = mixFrames(mixer, 8000);
  // 0 ... 2999, then 1000 ... 2999 again and again.
  for (int i = 0; i < 8000; ++i) {
    // Output frame 3000 plays music frame 1000, 4999 plays 2999, and 5000 is back at 1000. 8000
    // frames take in two whole repeats and half of a third.
    const int expected = i < 3000 ? i : 1000 + (i - 3000) % 2000;
    ASSERT_NEAR(frameOf(out[2 * i]), expected, 1) << i;
  }
  EXPECT_TRUE(mixer.musicPlaying());
}

TEST(Mixer, MusicWithoutALoopEndsAndALoopPointPastTheEndLoopsToTheStart) {
  Mixer once(48000);
  const MusicLoad music = rampMusic(1000, 48000);
  // Both mixers open their own stream on the same loaded data, and the second starts from the
  // beginning although the first has played to the end.
  once.playMusic(eng::MusicStream::open(music.music.data, {.loop = false}), 1.0f);
  const std::vector<float> out = mixFrames(once, 2000);
  // The span's end is one past the last sounding frame, so 1000 means that frame 999 was played
  // and silence followed.
  EXPECT_EQ(sound_measure::soundSpan(out).end, 1000);
  EXPECT_FALSE(once.musicPlaying());

  Mixer looping(48000);
  looping.playMusic(eng::MusicStream::open(music.music.data, {.loopStart = 5000}), 0.5f);
  const std::vector<float> again = mixFrames(looping, 1500);
  // Frame 1400 is 400 frames into the second pass from frame 0. Doubling the sample undoes the
  // volume of 0.5 before it is turned into a frame.
  EXPECT_NEAR(frameOf(2 * again[2 * 1400]), 400, 1);  // and at half volume
}

TEST(Mixer, MusicIsResampledToTheOutput) {
  Mixer mixer(48000);
  const MusicLoad music = rampMusic(24000, 24000);
  mixer.playMusic(eng::MusicStream::open(music.music.data, {.loop = false}), 1.0f);
  const std::vector<float> out = mixFrames(mixer, 48100);
  EXPECT_NEAR(static_cast<double>(sound_measure::soundSpan(out).end), 48000, 2);
  // At twice the music's rate, output frame 30001 stands at music position 15000.5.
  EXPECT_NEAR(frameOf(out[2 * 30001]), 15000, 1);  // half way between 15000 and 15001
}

// What is pushed at the output's rate comes out bit for bit, once. An empty queue gives silence
// instead of repeating old frames, and a later push is heard from the next mixed frame.
TEST(Mixer, TheQueuePlaysWhatWasPushedInOrderAndSilenceWhenDry) {
  Mixer mixer(48000);
  std::vector<float> stereo(200);
  for (int i = 0; i < 100; ++i) {
    stereo[2 * i] = static_cast<float>(i) / 1000.0f;
    // The sides have opposite signs, so swapping them would show.
    stereo[2 * i + 1] = -static_cast<float>(i) / 1000.0f;
  }
  EXPECT_EQ(mixer.queue(stereo.data(), 100, 2, 48000), 100);
  EXPECT_EQ(mixer.queuedFrames(), 100);
  std::vector<float> out = mixFrames(mixer, 150);
  for (int i = 0; i < 100; ++i) {
    ASSERT_EQ(out[2 * i], stereo[2 * i]) << i;
    ASSERT_EQ(out[2 * i + 1], stereo[2 * i + 1]) << i;
  }
  EXPECT_EQ(out[2 * 120], 0.0f);  // dry: silence
  EXPECT_EQ(mixer.queuedFrames(), 0);
  // More goes on where it left off.
  mixer.queue(stereo.data() + 100, 50, 2, 48000);
  out = mixFrames(mixer, 50);
  // The second push began at float 100, the left sample of frame 50. Its 50 frames end with frame
  // 99, whose left sample is stereo[198] and lands at out[98].
  EXPECT_EQ(out[0], stereo[100]);
  EXPECT_EQ(out[98], stereo[198]);
}

TEST(Mixer, TheQueueTakesWhatFitsResamplesAndDropsAnOldFormat) {
  Mixer mixer(48000);
  const std::vector<float> tone = sound_measure::tone(500, kMaxQueuedFrames + 10, 1, 24000);
  // queue() reports how many frames it took: the ten over the limit are left to the caller, and a
  // full queue takes none.
  EXPECT_EQ(mixer.queue(tone.data(), kMaxQueuedFrames + 10, 1, 24000), kMaxQueuedFrames);
  EXPECT_EQ(mixer.queue(tone.data(), 10, 1, 24000), 0);
  // One second of output draws about 24000 queued frames, as the queue is at half the output's
  // rate. The mono tone has to reach both sides at its own pitch.
  const std::vector<float> out = mixFrames(mixer, 48000);
  EXPECT_NEAR(sound_measure::frequency(out, 0, {0, 48000}, 48000), 500, 1);
  EXPECT_NEAR(sound_measure::frequency(out, 1, {0, 48000}, 48000), 500, 1);
  // Another format: what waits is dropped.
  EXPECT_EQ(mixer.queue(tone.data(), 100, 2, 48000), 100);
  EXPECT_EQ(mixer.queuedFrames(), 100);
  // Null samples, three channels and a rate of 100 are each refused with 0 frames taken.
  EXPECT_EQ(mixer.queue(nullptr, 10, 1, 48000), 0);
  EXPECT_EQ(mixer.queue(tone.data(), 10, 3, 48000), 0);
  EXPECT_EQ(mixer.queue(tone.data(), 10, 1, 100), 0);
  mixer.clearQueue();
  EXPECT_EQ(mixer.queuedFrames(), 0);
}

}  // namespace

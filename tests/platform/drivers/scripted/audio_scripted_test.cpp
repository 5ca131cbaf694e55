// Sound on the scripted driver, through the game's audio* calls: no device as no error,
// opening, the capture in the engine's time during a bounded run (a handler playing with
// the frame lock held), a device that goes away and comes back, and closing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <engine/audio.h>
#include <engine/engine.h>
#include <engine/game_test.h>
#include <engine/scripted.h>
#include <engine/scripted_audio.h>
#include <engine/sound_measure.h>

namespace {

class ScriptedAudio : public testing::Test {
 protected:
  void SetUp() override { game_test::reset(); }
  void TearDown() override { game_test::reset(); }
};

Sound tone(double hertz, double seconds, int32_t rate = 44100) {
  const auto frames = static_cast<int64_t>(seconds * rate);
  const std::vector<float> samples = sound_measure::tone(hertz, frames, 1, rate);
  return soundFromSamples(samples.data(), frames, 1, rate);
}

TEST_F(ScriptedAudio, WithNoDeviceEveryCallDoesNothingAndSaysNothing) {
  scripted::setAudioDevice(false);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(audioOpen());
  EXPECT_FALSE(audioOn());
  EXPECT_EQ(audioRate(), 0);
  const AudioVoice voice = audioPlay(tone(440, 0.1));
  EXPECT_EQ(voice, AudioVoice{});
  EXPECT_FALSE(audioPlaying(voice));
  audioSetVolume(voice, 0.5f);
  audioStop(voice);
  const float samples[4] = {};
  EXPECT_EQ(audioQueueSamples(samples, 2, 2, 48000), 0);
  EXPECT_EQ(audioQueuedFrames(), 0);
  const MusicLoad music = loadMusicFile("/no/such/music.ogg");
  audioPlayMusic(music.music);
  EXPECT_FALSE(audioMusicPlaying());
  audioSetMasterVolume(0.5f);
  EXPECT_EQ(audioMasterVolume(), 0.5f);
  audioClose();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  // The device found later is opened by the next audioOpen.
  scripted::setAudioDevice(true, 22050);
  EXPECT_TRUE(audioOpen());
  EXPECT_EQ(audioRate(), 22050);
}

TEST_F(ScriptedAudio, OpensAtTheDevicesRateOrTheOneAskedForOnce) {
  EXPECT_FALSE(audioOpen(100));
  EXPECT_FALSE(audioOpen(kMaxAudioRate + 1));
  EXPECT_FALSE(audioOpen(0, kMinAudioBlockFrames - 1));
  EXPECT_FALSE(audioOpen(0, kMaxAudioBlockFrames + 1));
  EXPECT_TRUE(audioOpen(44100));
  EXPECT_TRUE(audioOn());
  EXPECT_EQ(audioRate(), 44100);
  EXPECT_TRUE(audioOpen(22050));  // open already: nothing changes
  EXPECT_EQ(audioRate(), 44100);
  audioClose();
  EXPECT_FALSE(audioOn());
  EXPECT_TRUE(audioOpen());
  EXPECT_EQ(audioRate(), scripted::kAudioDeviceRate);
}

// A game that opens the output as it starts and plays a tone on its tenth pass.
constexpr int32_t kTonePass = 10;
Sound gameTone;
int32_t gamePasses = 0;

void countPass(float, int32_t, InputEvent*) {
  if (++gamePasses == kTonePass) audioPlay(gameTone, {.pan = 0.5f});
}

void gameInit() {
  audioOpen();
  const int32_t screen = addScreen();
  screens[screen].onUpdate += countPass;
  showScreen(screen);
}

TEST_F(ScriptedAudio, ABoundedRunHearsItsSoundsInTheEnginesTimeTheSameEveryRun) {
  gameTone = tone(440, 0.1);
  std::vector<float> first;
  for (int run = 0; run < 2; ++run) {
    game_test::reset();
    gamePasses = 0;
    onInit += gameInit;
    game_test::runBounded(640, 480, 0, WindowFlags::NoSwitch,
                          {.passes = 61, .passSeconds = 1.0 / 60, .seed = 1});
    const std::vector<float>& heard = scripted::audioCapture();
    // About a second: the clock moves 1/60 s (800 frames) a pass, and is mixed up to at
    // each poll.
    const int64_t frames = sound_measure::frameCount(heard);
    EXPECT_GE(frames, 60 * 800);
    EXPECT_LE(frames, 63 * 800);
    EXPECT_EQ(frames % 800, 0);
    const sound_measure::Span span = sound_measure::soundSpan(heard);
    // Played during pass 10, heard from the mixing at the next poll.
    EXPECT_LE(span.first % 800, 1);  // a sine starts at 0
    EXPECT_GE(span.first, (kTonePass - 1) * 800);
    EXPECT_LE(span.first, (kTonePass + 2) * 800);
    EXPECT_NEAR(static_cast<double>(span.frames()), 4800, 2);
    EXPECT_NEAR(sound_measure::frequency(heard, 0, span, 48000), 440, 0.5);
    EXPECT_NEAR(sound_measure::rms(heard, 0, span) / sound_measure::rms(heard, 1, span), 0.5, 0.01);
    if (run == 0) {
      first = heard;
    } else {
      EXPECT_EQ(heard, first);
    }
  }
}

TEST_F(ScriptedAudio, SoundsGoOnUnheardWhileTheDeviceIsGoneAndComeBackWithIt) {
  ASSERT_TRUE(audioOpen());
  const AudioVoice shortSound = audioPlay(tone(440, 0.05));
  const AudioVoice loop = audioPlay(tone(300, 0.05), {.loop = true});
  scripted::loseAudioDevice();
  EXPECT_FALSE(audioOn());
  scripted::audioAdvance(4800);
  EXPECT_TRUE(scripted::audioCapture().empty());
  EXPECT_FALSE(audioPlaying(shortSound));  // it ended in time, unheard
  EXPECT_TRUE(audioPlaying(loop));
  scripted::restoreAudioDevice();
  EXPECT_TRUE(audioOn());
  scripted::audioAdvance(4800);
  const std::vector<float>& heard = scripted::audioCapture();
  ASSERT_EQ(sound_measure::frameCount(heard), 4800);
  EXPECT_NEAR(sound_measure::frequency(heard, 0, {0, 4800}, 48000), 300, 1);
}

TEST_F(ScriptedAudio, ClosingStopsEverythingAndTheMasterVolumeStays) {
  ASSERT_TRUE(audioOpen());
  const AudioVoice voice = audioPlay(tone(440, 1.0), {.loop = true});
  audioSetMasterVolume(0.25f);
  audioClose();
  EXPECT_FALSE(audioPlaying(voice));
  ASSERT_TRUE(audioOpen());
  EXPECT_FALSE(audioPlaying(voice));
  EXPECT_EQ(audioMasterVolume(), 0.25f);
  audioPlay(soundFromSamples(std::vector<float>(100, 1.0f).data(), 100, 1, 48000));
  scripted::audioAdvance(10);
  EXPECT_EQ(scripted::audioCapture()[0], 0.25f);
}

}  // namespace

// Sound through SDL's audio, heard from the samples SDL itself wrote: its "disk" driver
// writes what the device is given, as raw stereo floats at the opened rate, as fast as the
// callback fills it (SDL_DISKAUDIODELAY=0), so a second of sound takes milliseconds and
// comes out the same every run. No device: nothing on standard error, every call does
// nothing. The window and the sound share SDL: either may close first. A program that
// never calls audio* starts no audio at all.
#include <gtest/gtest.h>

#include <SDL.h>

#include <dirent.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <engine/audio.h>
#include <engine/gfx.h>
#include <engine/sound_measure.h>

#include "platform/window/front_end_access.h"

namespace {

std::string captureFile() {
  const char* folder = std::getenv("TMPDIR");
  return std::string(folder != nullptr ? folder : "/tmp") + "/engine-audio-sdl-" +
         std::to_string(::getpid()) + ".raw";
}

// The disk driver writing to a file of this process's own, as fast as it can.
class SdlDiskAudio : public testing::Test {
 protected:
  void SetUp() override {
    file_ = captureFile();
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file_.c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "0", 1);
  }
  void TearDown() override {
    audioClose();
    eng::window_services::reset();
    std::remove(file_.c_str());
  }

  std::vector<float> captured() const {
    std::ifstream in(file_, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in),
                                  std::istreambuf_iterator<char>()};
    std::vector<float> samples(bytes.size() / sizeof(float));
    std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
    return samples;
  }

  // Waits until the device has written at least frames frames (it writes as fast as it
  // can, so this is milliseconds).
  void waitForFrames(int64_t frames) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
      std::ifstream in(file_, std::ios::binary | std::ios::ate);
      if (in && static_cast<int64_t>(in.tellg()) >= frames * 8) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ADD_FAILURE() << "the device wrote fewer than " << frames << " frames";
  }

  std::string file_;
};

Sound tone(double hertz, double seconds, int32_t rate) {
  const auto frames = static_cast<int64_t>(seconds * rate);
  const std::vector<float> samples = sound_measure::tone(hertz, frames, 1, rate);
  return soundFromSamples(samples.data(), frames, 1, rate);
}

// The threads of this process whose name starts with prefix.
int threadsNamed(const std::string& prefix) {
  int count = 0;
  DIR* tasks = opendir("/proc/self/task");
  if (tasks == nullptr) return -1;
  while (const dirent* entry = readdir(tasks)) {
    if (entry->d_name[0] == '.') continue;
    std::ifstream comm(std::string("/proc/self/task/") + entry->d_name + "/comm");
    std::string name;
    std::getline(comm, name);
    if (name.rfind(prefix, 0) == 0) ++count;
  }
  closedir(tasks);
  return count;
}

TEST_F(SdlDiskAudio, PlaysOneSecondOf440HertzExactly) {
  ASSERT_TRUE(audioOpen(48000));
  EXPECT_TRUE(audioOn());
  EXPECT_EQ(audioRate(), 48000);
  // Played at 44.1 kHz: resampled on the way.
  const AudioVoice voice = audioPlay(tone(440, 1.0, 44100));
  EXPECT_NE(voice, AudioVoice{});
  // The device was writing silence as fast as it could before the play: the tone has been
  // written once its voice is over.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (audioPlaying(voice) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_FALSE(audioPlaying(voice));
  audioClose();
  const std::vector<float> heard = captured();
  const sound_measure::Span span = sound_measure::soundSpan(heard);
  EXPECT_NEAR(static_cast<double>(span.frames()), 48000, 2);
  EXPECT_NEAR(sound_measure::frequency(heard, 0, span, 48000), 440, 0.1);
  EXPECT_NEAR(sound_measure::frequency(heard, 1, span, 48000), 440, 0.1);
  EXPECT_LE(sound_measure::longestGap(heard, span), 2);
  EXPECT_NEAR(sound_measure::rms(heard, 0, span), 0.5 / std::sqrt(2.0), 0.005);
}

TEST_F(SdlDiskAudio, TheSoundOutlivesTheWindowAndTheWindowTheSound) {
  // In real time, so that the window closes while the sound plays.
  unsetenv("SDL_DISKAUDIODELAY");
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  ASSERT_EQ(gfxOpenWindow(64, 48, 32, 1, 0, 0), 0);
  ASSERT_TRUE(audioOpen(48000));
  const AudioVoice voice = audioPlay(tone(440, 0.4, 48000));
  waitForFrames(4800);
  // The window's end stops SDL's video, not its audio.
  eng::window_services::reset();
  EXPECT_NE(SDL_WasInit(SDL_INIT_AUDIO), 0u);
  EXPECT_TRUE(audioPlaying(voice));
  waitForFrames(24000);
  EXPECT_TRUE(audioOn());
  // ... and a window opened meanwhile, then the sound's end, leave the window working.
  ASSERT_EQ(gfxOpenWindow(64, 48, 32, 1, 0, 0), 0);
  audioClose();
  EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
  EXPECT_NE(SDL_WasInit(SDL_INIT_VIDEO), 0u);
  EXPECT_NE(gfxScreenBuffer(), nullptr);
  const std::vector<float> heard = captured();
  const sound_measure::Span span = sound_measure::soundSpan(heard);
  EXPECT_NEAR(static_cast<double>(span.frames()), 19200, 2);
  EXPECT_LE(sound_measure::longestGap(heard, span), 2);
  EXPECT_NEAR(sound_measure::frequency(heard, 0, span, 48000), 440, 0.1);
}

TEST(SdlAudio, WithNoDeviceEveryCallDoesNothingAndNothingReachesStandardError) {
  // No sound server to reach and no sound card (none here; ALSA says so on standard error
  // when asked, which must not show).
  setenv("PULSE_SERVER", "unix:/nonexistent/pulse", 1);
  setenv("PIPEWIRE_REMOTE", "/nonexistent/pipewire", 1);
  unsetenv("SDL_AUDIODRIVER");
  testing::internal::CaptureStderr();
  EXPECT_FALSE(audioOpen());
  EXPECT_FALSE(audioOn());
  EXPECT_EQ(audioPlay(tone(440, 0.1, 48000)), AudioVoice{});
  audioClose();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
  EXPECT_EQ(threadsNamed("SDLAudio"), 0);
}

TEST(SdlAudio, AProgramThatNeverCallsItStartsNoAudio) {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  ASSERT_EQ(gfxOpenWindow(64, 48, 32, 1, 0, 0), 0);
  EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
  EXPECT_EQ(threadsNamed("SDLAudio"), 0);
  // What the sound would start, for contrast: SDL's audio thread.
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
  ASSERT_TRUE(audioOpen());
  // The thread names itself once it runs.
  for (int i = 0; i < 1000 && threadsNamed("SDLAudio") == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(threadsNamed("SDLAudio"), 1);
  audioClose();
  eng::window_services::reset();
}

}  // namespace

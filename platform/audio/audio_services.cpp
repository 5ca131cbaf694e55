// <engine/audio.h>'s calls, once for every driver: the mixer (mixer.h) behind one lock,
// the output opened through the driver (audio_driver.h), and with no device every call
// doing nothing.
//
// Threads: every audio* call on the engine's thread, with or without the frame lock; the
// driver's output side pulls (AudioSource) under the same lock and takes nothing else.
// What a call frees (the samples of ended sounds, a music stream) is freed after the
// lock is let go, so the output side never waits for a free.
#include <engine/audio.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <mutex>

#include "platform/audio/audio_driver.h"
#include "platform/audio/audio_services.h"
#include "platform/audio/mixer.h"
#include "platform/audio/music_stream.h"
#include "platform/window/immortal.h"

namespace {

using eng::Mixer;

// Frames mixed at a time while sounds move on unheard (a device gone).
constexpr int32_t kSkipPiece = 1024;

class Services final : public eng::AudioSource {
 public:
  void pull(float* stereo, int32_t frames) override {
    const std::lock_guard hold(lock);
    if (mixer != nullptr) {
      mixer->mix(stereo, frames);
    } else {
      std::fill(stereo, stereo + 2 * static_cast<size_t>(frames), 0.0f);
    }
  }

  void skip(int32_t frames) override {
    const std::lock_guard hold(lock);
    if (mixer == nullptr) return;
    while (frames > 0) {
      const int32_t piece = std::min(frames, kSkipPiece);
      mixer->mix(scratch, piece);
      frames -= piece;
    }
  }

  // Engine's thread: runs change on the mixer under the lock, then frees what ended.
  // Nothing without one.
  template <typename Change>
  auto withMixer(const Change& change, decltype(change(std::declval<Mixer&>())) otherwise = {}) {
    Mixer::Released released;
    decltype(otherwise) result = otherwise;
    {
      const std::lock_guard hold(lock);
      if (mixer == nullptr) return result;
      result = change(*mixer);
      mixer->release(released);
    }
    return result;
  }
  template <typename Change>
  void withMixerDo(const Change& change) {
    withMixer([&](Mixer& m) {
      change(m);
      return true;
    });
  }

  void close() {
    eng::activeAudioDriver().close();
    std::unique_ptr<Mixer> closed;
    {
      const std::lock_guard hold(lock);
      closed = std::move(mixer);
    }
    opened = {};
  }

  std::mutex lock;
  std::unique_ptr<Mixer> mixer;        // while open with a device; guarded by lock
  float scratch[2 * kSkipPiece] = {};  // the output side's, under lock
  // The engine's thread's own.
  eng::AudioOpened opened;
  float master = 1.0f;
};

// Never destroyed (immortal.h): audio* calls from static destructors find it closed.
Services& services() {
  static eng::Immortal<Services> instance;
  return instance.get();
}

// The output must stop pulling before the process's memory goes away under it.
void closeAtExit() {
  services().close();
}

float clampedVolume(float volume) {
  return volume == volume ? std::clamp(volume, 0.0f, kMaxVolume) : 0.0f;
}

}  // namespace

namespace eng::audio_services {

void reset() {
  services().close();
  services().master = 1.0f;
}

int32_t voicesPlaying() {
  return services().withMixer([](Mixer& m) { return m.voicesPlaying(); }, 0);
}

}  // namespace eng::audio_services

bool audioOpen(int32_t rate, int32_t blockFrames) {
  Services& s = services();
  if (s.mixer != nullptr) return audioOn();
  if (rate != 0 && (rate < kMinAudioRate || rate > kMaxAudioRate)) return false;
  if (blockFrames == 0) blockFrames = kDefaultAudioBlockFrames;
  if (blockFrames < kMinAudioBlockFrames || blockFrames > kMaxAudioBlockFrames) return false;
  static std::once_flag registered;
  std::call_once(registered, [] { std::atexit(closeAtExit); });
  eng::AudioOpened opened;
  if (!eng::activeAudioDriver().open({rate, blockFrames}, s, opened)) return false;
  auto mixer = std::make_unique<Mixer>(opened.rate);
  mixer->setMasterVolume(s.master);
  {
    const std::lock_guard hold(s.lock);
    s.mixer = std::move(mixer);
  }
  s.opened = opened;
  return true;
}

void audioClose() {
  services().close();
}

bool audioOn() {
  return services().mixer != nullptr && eng::activeAudioDriver().on();
}

int32_t audioRate() {
  return services().mixer != nullptr ? services().opened.rate : 0;
}

void audioSetMasterVolume(float volume) {
  Services& s = services();
  s.master = clampedVolume(volume);
  s.withMixerDo([&](Mixer& m) { m.setMasterVolume(s.master); });
}

float audioMasterVolume() {
  return services().master;
}

AudioVoice audioPlay(const Sound& sound, const PlayOptions& options) {
  return services().withMixer([&](Mixer& m) { return m.play(sound, options); }, AudioVoice{});
}

void audioStop(AudioVoice voice) {
  services().withMixerDo([&](Mixer& m) { m.stop(voice); });
}

void audioStopAll() {
  services().withMixerDo([](Mixer& m) { m.stopAll(); });
}

void audioSetVolume(AudioVoice voice, float volume) {
  services().withMixerDo([&](Mixer& m) { m.setVolume(voice, volume); });
}

void audioSetPan(AudioVoice voice, float pan) {
  services().withMixerDo([&](Mixer& m) { m.setPan(voice, pan); });
}

bool audioPlaying(AudioVoice voice) {
  return services().withMixer([&](Mixer& m) { return m.playing(voice); }, false);
}

void audioPlayMusic(const Music& music, const MusicOptions& options) {
  Services& s = services();
  if (s.mixer == nullptr || music.empty()) return;
  // The decoder is made here, outside the lock: opening a stream allocates and reads.
  std::unique_ptr<eng::MusicStream> stream = eng::MusicStream::open(music.data, options);
  if (stream == nullptr) return;
  s.withMixerDo([&](Mixer& m) { m.playMusic(std::move(stream), options.volume); });
}

void audioStopMusic() {
  services().withMixerDo([](Mixer& m) { m.playMusic(nullptr, 1.0f); });
}

void audioSetMusicVolume(float volume) {
  services().withMixerDo([&](Mixer& m) { m.setMusicVolume(volume); });
}

bool audioMusicPlaying() {
  return services().withMixer([](Mixer& m) { return m.musicPlaying(); }, false);
}

int32_t audioQueueSamples(const float* samples, int32_t frames, int32_t channels, int32_t rate) {
  return services().withMixer([&](Mixer& m) { return m.queue(samples, frames, channels, rate); },
                              0);
}

int32_t audioQueuedFrames() {
  return services().withMixer([](Mixer& m) { return m.queuedFrames(); }, 0);
}

void audioClearQueue() {
  services().withMixerDo([](Mixer& m) { m.clearQueue(); });
}

// The one mixer: every voice, the music and the queue of generated samples, resampled to
// the output's rate and added into stereo frames. A pure function of its state: mix()
// makes the same samples from the same calls, with no device and no clock, so the tests
// check it directly and every driver plays what it makes.
//
// Thread rule: none of its own. The audio services (audio_services.cpp) guard it with
// their lock: the engine's thread changes it, the output's side calls mix().
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <engine/audio.h>

#include "platform/audio/music_stream.h"
#include "platform/audio/stream_resampler.h"

namespace eng {

class Mixer {
 public:
  explicit Mixer(int32_t outputRate);
  Mixer(const Mixer&) = delete;
  Mixer& operator=(const Mixer&) = delete;

  int32_t outputRate() const { return outputRate_; }

  AudioVoice play(const Sound& sound, const PlayOptions& options);
  void stop(AudioVoice voice);
  void stopAll();
  void setVolume(AudioVoice voice, float volume);
  void setPan(AudioVoice voice, float pan);
  bool playing(AudioVoice voice) const;
  // Voices playing now.
  int32_t voicesPlaying() const;

  // Takes over stream (null stops the music).
  void playMusic(std::unique_ptr<MusicStream> stream, float volume);
  void setMusicVolume(float volume);
  bool musicPlaying() const;

  int32_t queue(const float* samples, int32_t frames, int32_t channels, int32_t rate);
  int32_t queuedFrames() const;
  void clearQueue();

  void setMasterVolume(float volume);
  float masterVolume() const { return master_; }

  // Writes frames stereo frames (left, right), each sample clamped to -1 ... 1, and moves
  // every voice, the music and the queue on by that much.
  void mix(float* out, int32_t frames);

  // What ended sounds and music held, moved out for the caller to free outside the lock
  // (freeing a long sound's samples takes time).
  struct Released {
    std::vector<std::shared_ptr<const float[]>> samples;
    std::unique_ptr<MusicStream> music;
    bool empty() const { return samples.empty() && music == nullptr; }
  };
  void release(Released& into);

 private:
  struct Voice {
    std::shared_ptr<const float[]> samples;  // kept after the end until released
    int64_t frames = 0;
    int32_t channels = 1;
    uint64_t step = 0;
    uint64_t position = 0;  // source frames, 32.32 fixed point
    float volume = 1.0f;
    float pan = 0.0f;
    bool loop = false;
    bool active = false;
    uint32_t generation = 1;
    uint64_t started = 0;  // play order, for taking the oldest
  };

  // The queue's samples as a stream, read in order from a ring.
  class QueueStream final : public FrameStream {
   public:
    int32_t read(float* out, int32_t frames) override;
    void reset(int32_t channels, int32_t rate);
    int32_t push(const float* samples, int32_t frames);
    int32_t frames() const { return count_; }
    int32_t channels = 0;
    int32_t rate = 0;

   private:
    std::vector<float> ring_;
    int32_t first_ = 0;  // frame index of the oldest
    int32_t count_ = 0;
  };

  Voice* find(AudioVoice voice);
  const Voice* find(AudioVoice voice) const;
  void end(Voice& voice);
  void mixVoice(Voice& voice, float* out, int32_t frames);

  int32_t outputRate_;
  float master_ = 1.0f;
  std::vector<Voice> voices_;
  uint64_t plays_ = 0;

  std::unique_ptr<MusicStream> music_;
  std::unique_ptr<MusicStream> endedMusic_;
  StreamResampler musicResampler_;
  float musicVolume_ = 1.0f;

  QueueStream queue_;
  StreamResampler queueResampler_;
};

// A voice's handle: its slot in the low bits, the slot's generation above.
inline constexpr int kVoiceSlotBits = 6;
static_assert(kMaxVoices <= (1 << kVoiceSlotBits));

}  // namespace eng

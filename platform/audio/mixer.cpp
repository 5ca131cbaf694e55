/*
 * Sums the active voices, one music stream and one queue into a block of stereo floats, then
 * applies the master volume and limits the result. Voices step through their samples in fixed
 * point, while music and queue each go through a resampler. What ends during mix() is only marked
 * or set aside; release() later hands it to the caller to free. Nothing here takes a lock, so the
 * caller must hold one around each call when mixing runs on another thread.
 */
#include "platform/audio/mixer.h"

#include <algorithm>
#include <cstring>

namespace eng {

namespace {

// One whole source frame in a voice's position: the bits above kPositionFractionBits count frames,
// those below are the fraction.
constexpr uint64_t kOne = uint64_t{1} << kPositionFractionBits;
constexpr float kFractionScale = 1.0f / static_cast<float>(kOne);
constexpr uint32_t kSlotMask = (1u << kVoiceSlotBits) - 1;
// Generations wrap within the bits above the slot; 0 is never one, so no handle is 0.
constexpr uint32_t kMaxGeneration = (1u << (32 - kVoiceSlotBits)) - 1;

float volumeOf(float volume) {
  // NaN is the one value unequal to itself; clamping would not bound it, so it becomes silence.
  return volume == volume ? std::clamp(volume, 0.0f, kMaxVolume) : 0.0f;
}

float panOf(float pan) {
  return pan == pan ? std::clamp(pan, -1.0f, 1.0f) : 0.0f;
}

// Balance: the far side falls linearly to 0 at the end, the near side keeps its loudness.
float leftGain(float volume, float pan) {
  // At pan 0.25 the left side gets 0.75 of the volume and the right side all of it; at 0 both get
  // all.
  return volume * std::min(1.0f, 1.0f - pan);
}
float rightGain(float volume, float pan) {
  return volume * std::min(1.0f, 1.0f + pan);
}

}  // namespace

Mixer::Mixer(int32_t outputRate) : outputRate_(outputRate), voices_(kMaxVoices) {}

Mixer::Voice* Mixer::find(AudioVoice voice) {
  const uint32_t slot = voice.id & kSlotMask;
  if (voice.id == 0 || slot >= voices_.size()) return nullptr;
  Voice& v = voices_[slot];
  // The generation must match too: end() has moved it on, so an old handle finds nothing even when
  // its slot plays another sound.
  return v.active && v.generation == (voice.id >> kVoiceSlotBits) ? &v : nullptr;
}

const Mixer::Voice* Mixer::find(AudioVoice voice) const {
  // The other find only looks, so dropping const here changes nothing in the mixer.
  return const_cast<Mixer*>(this)->find(voice);
}

// Makes every handle to the voice stale at once but leaves its samples in place, so mix() can end
// a voice without freeing anything.
void Mixer::end(Voice& voice) {
  voice.active = false;
  voice.generation = voice.generation == kMaxGeneration ? 1 : voice.generation + 1;
}

AudioVoice Mixer::play(const Sound& sound, const PlayOptions& options) {
  if (sound.empty() || sound.channels < 1 || sound.channels > kMaxSoundChannels) return {};
  // A free voice, else the oldest one that does not loop.
  Voice* chosen = nullptr;
  for (Voice& v : voices_) {
    if (!v.active) {
      chosen = &v;
      break;
    }
  }
  if (chosen == nullptr) {
    for (Voice& v : voices_) {
      if (!v.loop && (chosen == nullptr || v.started < chosen->started)) chosen = &v;
    }
    // With every voice looping there is none to take over: the new sound is not played and the
    // caller gets an empty handle.
    if (chosen == nullptr) return {};
    end(*chosen);
  }
  Voice& v = *chosen;
  v.samples = sound.samples;
  v.frames = sound.frames;
  v.channels = sound.channels;
  v.step = resampleStep(sound.rate, outputRate_);
  v.position = 0;
  v.volume = volumeOf(options.volume);
  v.pan = panOf(options.pan);
  v.loop = options.loop;
  v.active = true;
  // A running count of plays, so the smallest value among the voices marks the oldest.
  v.started = plays_++;
  const auto slot = static_cast<uint32_t>(chosen - voices_.data());
  return AudioVoice{(v.generation << kVoiceSlotBits) | slot};
}

void Mixer::stop(AudioVoice voice) {
  if (Voice* v = find(voice)) end(*v);
}

void Mixer::stopAll() {
  for (Voice& v : voices_) {
    if (v.active) end(v);
  }
}

void Mixer::setVolume(AudioVoice voice, float volume) {
  if (Voice* v = find(voice)) v->volume = volumeOf(volume);
}

void Mixer::setPan(AudioVoice voice, float pan) {
  if (Voice* v = find(voice)) v->pan = panOf(pan);
}

bool Mixer::playing(AudioVoice voice) const {
  return find(voice) != nullptr;
}

int32_t Mixer::voicesPlaying() const {
  return static_cast<int32_t>(
      std::count_if(voices_.begin(), voices_.end(), [](const Voice& v) { return v.active; }));
}

void Mixer::playMusic(std::unique_ptr<MusicStream> stream, float volume) {
  // The old stream is freed by release(), outside the lock.
  if (music_ != nullptr) endedMusic_ = std::move(music_);
  music_ = std::move(stream);
  musicVolume_ = volumeOf(volume);
  // Set up anew for each stream, whose channels and rate may differ from the last one's. A null
  // stream just stops the music, and mix() then leaves the resampler alone.
  if (music_ != nullptr) musicResampler_.reset(music_->channels(), music_->rate(), outputRate_);
}

void Mixer::setMusicVolume(float volume) {
  musicVolume_ = volumeOf(volume);
}

bool Mixer::musicPlaying() const {
  return music_ != nullptr;
}

int32_t Mixer::queue(const float* samples, int32_t frames, int32_t channels, int32_t rate) {
  if (samples == nullptr || frames <= 0 || channels < 1 || channels > kMaxSoundChannels ||
      rate < kMinAudioRate || rate > kMaxAudioRate) {
    return 0;
  }
  // The ring holds a single format, so a change of channels or rate drops whatever still waits in
  // it.
  if (channels != queue_.channels || rate != queue_.rate) {
    queue_.reset(channels, rate);
    queueResampler_.reset(channels, rate, outputRate_);
  }
  return queue_.push(samples, frames);
}

int32_t Mixer::queuedFrames() const {
  return queue_.frames() + queueResampler_.held();
}

void Mixer::clearQueue() {
  queue_.reset(queue_.channels, queue_.rate);
  queueResampler_.reset(queue_.channels, queue_.rate, outputRate_);
}

void Mixer::setMasterVolume(float volume) {
  master_ = volumeOf(volume);
}

void Mixer::mixVoice(Voice& v, float* out, int32_t frames) {
  const float left = leftGain(v.volume, v.pan);
  const float right = rightGain(v.volume, v.pan);
  const float* samples = v.samples.get();
  const int32_t c = v.channels;
  const auto length = static_cast<uint64_t>(v.frames);
  for (int32_t i = 0; i < frames; ++i) {
    uint64_t index = v.position >> kPositionFractionBits;
    if (index >= length) {
      if (!v.loop) {
        end(v);
        return;
      }
      // Subtracting the length keeps the fraction, so the loop's seam stays in time: in a sound of
      // 100 frames, position 100.25 goes on at 0.25.
      v.position -= length << kPositionFractionBits;
      index = v.position >> kPositionFractionBits;
      if (index >= length) {  // a step longer than the whole sound
        // With 2 frames and position 5.5, the subtraction leaves 3.5, still past the end; the
        // remainder gives 1.5.
        v.position %= length << kPositionFractionBits;
        index = v.position >> kPositionFractionBits;
      }
    }
    // The frame after the last: the first again when looping, else the last held.
    const uint64_t next = index + 1 < length ? index + 1 : (v.loop ? 0 : index);
    const float f = static_cast<float>(v.position & (kOne - 1)) * kFractionScale;
    const float* a = samples + index * c;
    const float* b = samples + next * c;
    const float l = a[0] + (b[0] - a[0]) * f;
    // For a mono sound c - 1 is 0, so both sides read the same sample.
    const float r = a[c - 1] + (b[c - 1] - a[c - 1]) * f;
    out[2 * i] += l * left;
    out[2 * i + 1] += r * right;
    v.position += v.step;
  }
  // A sound that ended exactly with this block is over now, not one block later.
  if (!v.loop && (v.position >> kPositionFractionBits) >= length) end(v);
}

void Mixer::mix(float* out, int32_t frames) {
  if (frames <= 0) return;
  std::fill(out, out + 2 * static_cast<size_t>(frames), 0.0f);
  for (Voice& v : voices_) {
    if (v.active) mixVoice(v, out, frames);
  }
  if (music_ != nullptr) {
    const int32_t made = musicResampler_.mixInto(out, frames, musicVolume_, musicVolume_, *music_);
    // The resampler reads ahead: the stream's end is the music's once it has played out.
    if (made < frames && music_->ended()) endedMusic_ = std::move(music_);
  }
  if (queue_.channels != 0) queueResampler_.mixInto(out, frames, 1.0f, 1.0f, queue_);
  for (int32_t i = 0; i < 2 * frames; ++i) {
    // The master volume comes before the limit, so turning it down also relieves clipping: a sum
    // of 1.5 is cut to 1 at master 1, but passes as 0.75 at master 0.5.
    out[i] = std::clamp(out[i] * master_, -1.0f, 1.0f);
  }
}

// Moving the pointer out leaves the voice's own null, so no samples are handed over twice. The
// caller should let into go only after unlocking.
void Mixer::release(Released& into) {
  for (Voice& v : voices_) {
    if (!v.active && v.samples != nullptr) into.samples.push_back(std::move(v.samples));
  }
  if (endedMusic_ != nullptr) into.music = std::move(endedMusic_);
}

// ---- The queue ----

void Mixer::QueueStream::reset(int32_t newChannels, int32_t newRate) {
  channels = newChannels;
  rate = newRate;
  first_ = 0;
  count_ = 0;
  // At least one channel's room is kept, so a reset with 0 channels still leaves a ring of valid
  // size.
  ring_.assign(static_cast<size_t>(kMaxQueuedFrames) * static_cast<size_t>(std::max(channels, 1)),
               0.0f);
}

int32_t Mixer::QueueStream::push(const float* samples, int32_t frames) {
  // Frames that do not fit are refused, never written over waiting ones; the caller learns from
  // the result how many were taken.
  const int32_t taken = std::min(frames, kMaxQueuedFrames - count_);
  for (int32_t i = 0; i < taken; ++i) {
    // Writing starts behind the last waiting frame and wraps: in a ring of 8 with first_ 6 and
    // count_ 1, new frames go to 7, 0, 1.
    const int32_t at = (first_ + count_ + i) % kMaxQueuedFrames;
    for (int32_t c = 0; c < channels; ++c) {
      const float value = samples[static_cast<size_t>(i) * channels + c];
      ring_[static_cast<size_t>(at) * channels + c] =
          value == value ? std::clamp(value, -1.0f, 1.0f) : 0.0f;
    }
  }
  count_ += taken;
  return taken;
}

// Hands out the oldest frames first. When fewer wait than asked for, the rest of out stays
// untouched and the result tells how many were written.
int32_t Mixer::QueueStream::read(float* out, int32_t frames) {
  const int32_t got = std::min(frames, count_);
  for (int32_t i = 0; i < got; ++i) {
    const int32_t at = (first_ + i) % kMaxQueuedFrames;
    std::memcpy(out + static_cast<size_t>(i) * channels,
                ring_.data() + static_cast<size_t>(at) * channels, sizeof(float) * channels);
  }
  first_ = (first_ + got) % kMaxQueuedFrames;
  count_ -= got;
  return got;
}

}  // namespace eng

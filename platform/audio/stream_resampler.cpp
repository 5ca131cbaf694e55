/*
 * Steps through a stream at a fixed-point rate and adds the interpolated frames into a stereo
 * buffer. mixInto asks fill for the source frames around each position; fill discards what was
 * passed and reads ahead. Position and buffered frames outlast a call, so a stream that runs dry
 * resumes where it stopped. reset must come before the first mixInto, as it sizes the buffer.
 */
#include "platform/audio/stream_resampler.h"

#include <algorithm>
#include <cstring>

namespace eng {

namespace {

// Frames the resampler reads ahead: one decoder packet's worth (Vorbis gives up to 2048
// frames a packet, read here in smaller pieces), small enough for the mixer's lock.
constexpr int32_t kBufferFrames = 1024;
constexpr uint64_t kOne = uint64_t{1} << kPositionFractionBits;
constexpr float kFractionScale = 1.0f / static_cast<float>(kOne);

}  // namespace

uint64_t resampleStep(int32_t sourceRate, int32_t outputRate) {
  if (sourceRate <= 0 || outputRate <= 0) return kOne;
  // Rounds down: 44100 to 48000 gives 0.91875 source frames per output frame, stored as
  // 3946001203.
  return (static_cast<uint64_t>(sourceRate) << kPositionFractionBits) /
         static_cast<uint64_t>(outputRate);
}

void StreamResampler::reset(int32_t channels, int32_t sourceRate, int32_t outputRate) {
  channels_ = channels == 2 ? 2 : 1;
  step_ = resampleStep(sourceRate, outputRate);
  position_ = 0;
  count_ = 0;
  buffer_.assign(static_cast<size_t>(kBufferFrames) * static_cast<size_t>(channels_), 0.0f);
}

bool StreamResampler::fill(uint64_t index, bool needNext, FrameStream& stream) {
  // Index 5 with a fraction needs 7 buffered frames (5 and 6 are blended), without one only 6.
  const uint64_t need = index + (needNext ? 2 : 1);
  if (need <= static_cast<uint64_t>(count_)) return true;
  // Drop the frames already played past; index becomes the buffer's first frame.
  const auto drop = static_cast<int32_t>(std::min<uint64_t>(index, static_cast<uint64_t>(count_)));
  if (drop > 0) {
    std::memmove(buffer_.data(), buffer_.data() + static_cast<size_t>(drop) * channels_,
                 static_cast<size_t>(count_ - drop) * channels_ * sizeof(float));
    count_ -= drop;
    // Whole frames come off, so the fraction is unchanged. When a large step jumped past the
    // buffer, the excess stays: index 5 with 3 held drops 3 and leaves index 2.
    position_ -= static_cast<uint64_t>(drop) << kPositionFractionBits;
    index -= static_cast<uint64_t>(drop);
  }
  // A stream may return fewer frames than asked, so reading goes on until the buffer is full or it
  // gives none.
  while (count_ < kBufferFrames) {
    const int32_t got = stream.read(buffer_.data() + static_cast<size_t>(count_) * channels_,
                                    kBufferFrames - count_);
    if (got <= 0) break;
    count_ += got;
  }
  return index + (needNext ? 2 : 1) <= static_cast<uint64_t>(count_);
}

int32_t StreamResampler::mixInto(float* out, int32_t frames, float left, float right,
                                 FrameStream& stream) {
  int32_t made = 0;
  while (made < frames) {
    const uint64_t index = position_ >> kPositionFractionBits;
    const uint64_t fraction = position_ & (kOne - 1);
    if (!fill(index, fraction != 0, stream)) break;
    // fill may have moved the buffer.
    const uint64_t at = position_ >> kPositionFractionBits;
    const float* frame = buffer_.data() + at * channels_;
    float l = frame[0];
    // For mono this is frame[0] again; below, the next frame's right sample is at 1 for mono, 3
    // for stereo.
    float r = frame[channels_ - 1];
    if (fraction != 0) {
      const float f = static_cast<float>(fraction) * kFractionScale;
      l += (frame[channels_] - l) * f;
      r += (frame[2 * channels_ - 1] - r) * f;
    }
    out[2 * made] += l * left;
    out[2 * made + 1] += r * right;
    position_ += step_;
    ++made;
  }
  return made;
}

}  // namespace eng

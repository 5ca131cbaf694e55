// Resampling a stream of frames that comes in pieces (the music's decoder, the queue of
// generated samples) to the output's rate, by linear interpolation, added into stereo.
//
// Thread rule: none of its own; the mixer's lock guards it.
#pragma once

#include <cstdint>
#include <vector>

namespace eng {

// Frames in play order, channels floats each.
class FrameStream {
 public:
  virtual ~FrameStream() = default;
  // Copies up to frames frames into out; returns how many. 0: none now (the stream ended,
  // or has nothing yet).
  virtual int32_t read(float* out, int32_t frames) = 0;
};

// Source positions in 32.32 fixed point: a step is exact to 2^-32 of a frame, so a track
// drifts by less than a frame in a day.
inline constexpr int kPositionFractionBits = 32;

// Step between output frames in source frames, in that fixed point.
uint64_t resampleStep(int32_t sourceRate, int32_t outputRate);

class StreamResampler {
 public:
  // A new stream of channels (1 or 2) at sourceRate, played at outputRate.
  void reset(int32_t channels, int32_t sourceRate, int32_t outputRate);

  // Adds up to frames output frames into out (stereo, interleaved), the stream's left and
  // right (a mono stream's one channel for both) scaled by left and right. Returns the
  // frames made: fewer when the stream gives no more now; the rest follows its next
  // frames seamlessly.
  int32_t mixInto(float* out, int32_t frames, float left, float right, FrameStream& stream);

  // Frames read from the stream and not yet played past.
  int32_t held() const { return count_; }

 private:
  // Makes frame index and index + 1 (when needed) available; false when the stream has
  // none now.
  bool fill(uint64_t index, bool needNext, FrameStream& stream);

  int32_t channels_ = 1;
  uint64_t step_ = uint64_t{1} << kPositionFractionBits;
  uint64_t position_ = 0;  // from the buffer's first frame
  std::vector<float> buffer_;
  int32_t count_ = 0;  // frames in the buffer
};

}  // namespace eng

/// @file
/// What a test hears in captured samples (stereo, interleaved floats, as the mixer makes
/// them and scripted::audioCapture gives them back): where sound starts and ends, its
/// frequency by zero crossings, loudness per side, and gaps inside it. For games' tests of
/// their own sound, as for the engine's; not part of the game API.
///
/// Thread rule: none; plain functions of the samples given.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numbers>
#include <vector>

namespace sound_measure {

/// Below this a sample counts as silence: far under any tone a test plays, far over what
/// resampling or a sound server's dithering leaves.
inline constexpr float kSilence = 1.0f / 1024;

/// Stereo frames in the samples.
inline int64_t frameCount(const std::vector<float>& stereo) {
  return static_cast<int64_t>(stereo.size() / 2);
}

/// Whether the frame has sound on either side.
inline bool audible(const std::vector<float>& stereo, int64_t frame) {
  return std::fabs(stereo[2 * frame]) > kSilence || std::fabs(stereo[2 * frame + 1]) > kSilence;
}

/// First and one past the last frame with sound on either side; first == end when silent.
struct Span {
  int64_t first = 0;  ///< the first frame with sound
  int64_t end = 0;    ///< one past the last
  /// Frames from first to end.
  int64_t frames() const { return end - first; }
};
/// Where sound is, from frame from on.
inline Span soundSpan(const std::vector<float>& stereo, int64_t from = 0) {
  Span span{frameCount(stereo), frameCount(stereo)};
  for (int64_t i = from; i < frameCount(stereo); ++i) {
    if (audible(stereo, i)) {
      if (span.first == frameCount(stereo)) span.first = i;
      span.end = i + 1;
    }
  }
  if (span.first == frameCount(stereo)) span.end = span.first;
  return span;
}

/// Frequency of one side (0 left, 1 right) over span, from the rising zero crossings: exact
/// to a fraction of a percent for a tone of a few hundred periods.
inline double frequency(const std::vector<float>& stereo, int side, Span span, int32_t rate) {
  double firstCrossing = -1;
  double lastCrossing = -1;
  int64_t crossings = 0;
  for (int64_t i = span.first + 1; i < span.end; ++i) {
    const float a = stereo[2 * (i - 1) + side];
    const float b = stereo[2 * i + side];
    if (a < 0 && b >= 0) {
      const double at = static_cast<double>(i - 1) + a / (a - b);
      if (firstCrossing < 0) firstCrossing = at;
      lastCrossing = at;
      ++crossings;
    }
  }
  if (crossings < 2) return 0;
  return static_cast<double>(crossings - 1) * rate / (lastCrossing - firstCrossing);
}

/// Root mean square of one side over span.
inline double rms(const std::vector<float>& stereo, int side, Span span) {
  double sum = 0;
  for (int64_t i = span.first; i < span.end; ++i) {
    const double v = stereo[2 * i + side];
    sum += v * v;
  }
  return span.frames() > 0 ? std::sqrt(sum / static_cast<double>(span.frames())) : 0.0;
}

/// The longest run of silent frames inside span (a tone's zero crossings are single frames;
/// a dropout is many).
inline int64_t longestGap(const std::vector<float>& stereo, Span span) {
  int64_t longest = 0;
  int64_t run = 0;
  for (int64_t i = span.first; i < span.end; ++i) {
    run = audible(stereo, i) ? 0 : run + 1;
    if (run > longest) longest = run;
  }
  return longest;
}

/// A sine tone: frames x channels interleaved, every channel the same.
inline std::vector<float> tone(double hertz, int64_t frames, int32_t channels, int32_t rate,
                               float amplitude = 0.5f) {
  std::vector<float> samples(static_cast<size_t>(frames * channels));
  for (int64_t i = 0; i < frames; ++i) {
    const auto value = static_cast<float>(
        amplitude * std::sin(2 * std::numbers::pi * hertz * static_cast<double>(i) / rate));
    for (int32_t c = 0; c < channels; ++c) samples[static_cast<size_t>(i * channels + c)] = value;
  }
  return samples;
}

}  // namespace sound_measure

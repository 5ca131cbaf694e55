// WAV files: the RIFF container's format and data chunks, and their samples as floats.
// Plain PCM (8-bit unsigned, 16, 24 and 32-bit signed, little-endian) and 32-bit float, in
// the plain and the extensible format header, mono or stereo.
//
// Thread rule: any thread; nothing here keeps state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include <engine/audio.h>

namespace eng {

enum class WavEncoding : int32_t { Pcm, Float };

struct WavInfo {
  WavEncoding encoding = WavEncoding::Pcm;
  int32_t bits = 0;  // 8, 16, 24, 32
  int32_t channels = 0;
  int32_t rate = 0;
  int64_t frames = 0;
  const unsigned char* samples = nullptr;  // the data chunk's first frame
};

struct WavParse {
  WavInfo info;
  AudioError error = AudioError::None;
  std::string message;  // the failure's one line
};

// Whether bytes start as a RIFF WAVE file does.
bool looksLikeWav(const unsigned char* bytes, std::size_t size);

// Reads the chunks of a WAV file in memory (looksLikeWav true); info.samples points into
// bytes. Every chunk it reads must lie inside the data.
WavParse parseWav(const unsigned char* bytes, std::size_t size);

// frames frames from first on, as floats from -1 to 1, interleaved as in the file.
void wavToFloat(const WavInfo& info, int64_t first, int64_t frames, float* out);

}  // namespace eng

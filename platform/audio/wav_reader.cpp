/*
 * Turns a WAV file held in memory into a description of its samples, then converts stretches of
 * them to floats on request. parseWav walks the chunks, gathers the format and stops at the first
 * data chunk; the WavInfo it returns points into the caller's bytes, so those must outlive it.
 * wavToFloat relies on the checks made there and repeats none of them. Both go through little for
 * multi-byte values, so neither alignment nor the host's byte order matters.
 */
#include "platform/audio/wav_reader.h"

#include <cstring>

namespace eng {

namespace {

// A RIFF chunk: a 4-byte type and a 4-byte length, then the data, padded to an even size.
constexpr std::size_t kChunkHeader = 8;
// "RIFF", its length, "WAVE".
constexpr std::size_t kRiffHeader = 12;
// The format chunk's fields: tag, channels, rate, bytes a second, block align, bits.
constexpr std::size_t kFormatBytes = 16;
// The extensible header adds its size, valid bits, channel mask and a 16-byte subformat
// whose first two bytes are the plain tag.
constexpr std::size_t kExtensibleBytes = 40;
// The 16 plain bytes, then size (2), valid bits (2) and channel mask (4): 16 + 2 + 2 + 4 = 24.
constexpr std::size_t kSubformatAt = 24;
constexpr uint32_t kTagPcm = 1;
constexpr uint32_t kTagFloat = 3;
constexpr uint32_t kTagExtensible = 0xFFFE;

// Starts from the highest byte, so bytes 34 12 give 0x1234. count is at most 4, or the first bytes
// would be shifted out.
uint32_t little(const unsigned char* bytes, int count) {
  uint32_t value = 0;
  for (int i = count - 1; i >= 0; --i) value = (value << 8) | bytes[i];
  return value;
}

// info keeps its defaults, so a failed parse has null samples and no frames, whatever was read
// before.
WavParse failed(AudioError error, std::string message) {
  WavParse parse;
  parse.error = error;
  parse.message = std::move(message);
  return parse;
}

}  // namespace

bool looksLikeWav(const unsigned char* bytes, std::size_t size) {
  // The size test comes first, so that short input is never compared past its end.
  return size >= kRiffHeader && std::memcmp(bytes, "RIFF", 4) == 0 &&
         std::memcmp(bytes + 8, "WAVE", 4) == 0;
}

WavParse parseWav(const unsigned char* bytes, std::size_t size) {
  WavInfo info;
  bool haveFormat = false;
  std::size_t at = kRiffHeader;
  // The RIFF length is often wrong in files written by streaming tools; the chunks are
  // what counts, each within the data.
  while (at + kChunkHeader <= size) {
    const unsigned char* chunk = bytes + at;
    const std::size_t length = little(chunk + 4, 4);
    // Cannot wrap: the loop condition guarantees a whole chunk header after at.
    const std::size_t left = size - at - kChunkHeader;
    const bool isData = std::memcmp(chunk, "data", 4) == 0;
    if (length > left) {
      return failed(AudioError::Corrupt,
                    isData ? "damaged or cut short (WAV samples past the data's end)"
                           : "damaged or cut short (a WAV chunk past the data's end)");
    }
    const unsigned char* body = chunk + kChunkHeader;
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      if (length < kFormatBytes)
        return failed(AudioError::Corrupt, "damaged (a WAV format chunk too short)");
      uint32_t tag = little(body, 2);
      if (tag == kTagExtensible) {
        if (length < kExtensibleBytes) {
          return failed(AudioError::Corrupt, "damaged (a WAV extensible format chunk too short)");
        }
        // From here on the subformat's tag decides, so extensible PCM and float take the same path
        // as plain ones.
        tag = little(body + kSubformatAt, 2);
      }
      info.channels = static_cast<int32_t>(little(body + 2, 2));
      const uint32_t rate = little(body + 4, 4);
      const uint32_t align = little(body + 12, 2);
      info.bits = static_cast<int32_t>(little(body + 14, 2));
      if (tag == kTagPcm &&
          (info.bits == 8 || info.bits == 16 || info.bits == 24 || info.bits == 32)) {
        info.encoding = WavEncoding::Pcm;
      } else if (tag == kTagFloat && info.bits == 32) {
        info.encoding = WavEncoding::Float;
      } else {
        return failed(AudioError::Unsupported, "a kind of WAV that is not read (format " +
                                                   std::to_string(tag) + ", " +
                                                   std::to_string(info.bits) + " bits)");
      }
      if (info.channels < 1) return failed(AudioError::Corrupt, "damaged (a WAV of no channels)");
      if (info.channels > kMaxSoundChannels) {
        return failed(AudioError::Unsupported, "a WAV of " + std::to_string(info.channels) +
                                                   " channels (mono and stereo are read)");
      }
      // Compared while unsigned: a rate above the int32 range would turn negative if cast first.
      if (rate < static_cast<uint32_t>(kMinAudioRate) ||
          rate > static_cast<uint32_t>(kMaxAudioRate)) {
        return failed(AudioError::Corrupt,
                      "damaged (a WAV at " + std::to_string(rate) + " frames a second)");
      }
      info.rate = static_cast<int32_t>(rate);
      // Stereo at 16 bits must give 2 * 16 / 8 = 4. wavToFloat steps by this computed size, so a
      // padded layout would be misread.
      if (align != static_cast<uint32_t>(info.channels * info.bits / 8)) {
        return failed(AudioError::Corrupt,
                      "damaged (a WAV whose frame size does not match its samples)");
      }
      haveFormat = true;
    } else if (isData) {
      if (!haveFormat)
        return failed(AudioError::Corrupt, "damaged (WAV samples before their format)");
      // Not zero, since the format branch accepts only one or more channels of at least 8 bits.
      const std::size_t frameBytes = static_cast<std::size_t>(info.channels * info.bits / 8);
      // Rounds down: 10 bytes of 4-byte frames make 2 frames, and the partial one is dropped. An
      // empty data chunk succeeds with 0 frames.
      info.frames = static_cast<int64_t>(length / frameBytes);
      info.samples = body;
      WavParse parse;
      parse.info = info;
      return parse;
    }
    // Skips the pad byte too: a length of 5 advances 8 + 5 + 1 = 14. If the final pad byte is
    // absent, at passes size by one and the loop ends.
    at += kChunkHeader + length + (length & 1);
  }
  return failed(AudioError::Corrupt, haveFormat ? "damaged or cut short (a WAV without samples)"
                                                : "damaged or cut short (a WAV without a format)");
}

void wavToFloat(const WavInfo& info, int64_t first, int64_t frames, float* out) {
  // Counts single samples, so out needs room for frames * channels floats.
  const int64_t count = frames * info.channels;
  const int32_t bytesPerSample = info.bits / 8;
  // first counts frames: frame 10 of 16-bit stereo starts 10 * 2 * 2 = 40 bytes in. The range
  // asked for must lie within info.frames.
  const unsigned char* in = info.samples + first * info.channels * bytesPerSample;
  for (int64_t i = 0; i < count; ++i, in += bytesPerSample) {
    float value = 0;
    switch (info.bits) {
      case 8:
        // Unsigned with silence at 128: 0 becomes -1, and 255 becomes 127/128.
        value = (static_cast<float>(in[0]) - 128.0f) / 128.0f;
        break;
      case 16:
        // The int16 cast restores the sign: 0x8000 becomes -32768, hence exactly -1.
        value = static_cast<float>(static_cast<int16_t>(little(in, 2))) / 32768.0f;
        break;
      case 24:
        // Into the top of an int32, so the sign comes along.
        value = static_cast<float>(static_cast<int32_t>(little(in, 3) << 8)) / 2147483648.0f;
        break;
      default:
        if (info.encoding == WavEncoding::Float) {
          const uint32_t word = little(in, 4);
          // Copies the bit pattern; a cast would convert the integer's value instead.
          std::memcpy(&value, &word, sizeof value);
          // Not-a-number and infinities would poison every mix they reach.
          if (!(value >= -1.0f && value <= 1.0f))
            value = value > 1.0f ? 1.0f : (value < -1.0f ? -1.0f : 0.0f);
        } else {
          value = static_cast<float>(static_cast<int32_t>(little(in, 4))) / 2147483648.0f;
        }
    }
    out[i] = value;
  }
}

}  // namespace eng

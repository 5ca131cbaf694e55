#include "platform/audio/vorbis_stream.h"

// The decoder's own includes first, outside the namespace; then the decoder inside it.
#if defined(__linux__) || defined(__EMSCRIPTEN__)
#include <alloca.h>
#else
#include <malloc.h>
#endif
#include <assert.h>
#include <limits.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

// Two channels at most: the decoder refuses more, and sizes its tables for no more.
#define STB_VORBIS_MAX_CHANNELS 2
#define STB_VORBIS_NO_STDIO
#define STB_VORBIS_NO_PUSHDATA_API
#define STB_VORBIS_NO_INTEGER_CONVERSION

// The decoder's functions are C names, which no namespace holds: they get the engine's prefix
// instead.
#define stb_vorbis_close engine_stb_vorbis_close
#define stb_vorbis_get_comment engine_stb_vorbis_get_comment
#define stb_vorbis_get_error engine_stb_vorbis_get_error
#define stb_vorbis_get_file_offset engine_stb_vorbis_get_file_offset
#define stb_vorbis_get_frame_float engine_stb_vorbis_get_frame_float
#define stb_vorbis_get_info engine_stb_vorbis_get_info
#define stb_vorbis_get_sample_offset engine_stb_vorbis_get_sample_offset
#define stb_vorbis_get_samples_float engine_stb_vorbis_get_samples_float
#define stb_vorbis_get_samples_float_interleaved engine_stb_vorbis_get_samples_float_interleaved
#define stb_vorbis_open_memory engine_stb_vorbis_open_memory
#define stb_vorbis_seek engine_stb_vorbis_seek
#define stb_vorbis_seek_frame engine_stb_vorbis_seek_frame
#define stb_vorbis_seek_start engine_stb_vorbis_seek_start
#define stb_vorbis_stream_length_in_samples engine_stb_vorbis_stream_length_in_samples
#define stb_vorbis_stream_length_in_seconds engine_stb_vorbis_stream_length_in_seconds

namespace eng::stb {
#include <stb/stb_vorbis.h>
}  // namespace eng::stb

#undef L
#undef C
#undef R

namespace eng {

namespace {

stb::stb_vorbis* decoderOf(void* decoder) {
  return static_cast<stb::stb_vorbis*>(decoder);
}

// The decoder's reasons sorted into the error kinds: too many channels is a kind of file
// not read, running out of memory too large, everything else damage.
AudioError errorFor(int code) {
  if (code == stb::VORBIS_too_many_channels) return AudioError::Unsupported;
  if (code == stb::VORBIS_outofmem) return AudioError::TooLarge;
  return AudioError::Corrupt;
}

std::string reasonFor(int code) {
  switch (code) {
    case stb::VORBIS_too_many_channels:
      return "an Ogg Vorbis stream of more than two channels (mono and stereo are read)";
    case stb::VORBIS_outofmem:
      return "too large (out of memory for the decoder)";
    case stb::VORBIS_unexpected_eof:
      return "damaged or cut short (an Ogg Vorbis stream cut short)";
    default:
      return "damaged (an Ogg Vorbis stream the decoder refused, code " + std::to_string(code) +
             ")";
  }
}

// An Ogg page: "OggS", version, flags, 8 bytes of position, serial, sequence, checksum,
// then the count of its segments and their sizes; a packet ends at a segment shorter
// than 255 bytes.
constexpr std::size_t kPageHeader = 27;
constexpr std::size_t kSegmentCountAt = 26;
constexpr std::size_t kLongestSegment = 255;
// The comment packet: its type and "vorbis", then the vendor's length.
constexpr std::size_t kCommentSignature = 7;

uint32_t little32(const unsigned char* bytes) {
  return uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 | uint32_t{bytes[2]} << 16 |
         uint32_t{bytes[3]} << 24;
}

// The second packet of the stream (the comment header), as far as the data holds it.
std::vector<unsigned char> commentPacket(const unsigned char* bytes, std::size_t size) {
  std::vector<unsigned char> packet;
  int32_t packets = 0;  // ended so far
  std::size_t at = 0;
  while (at + kPageHeader <= size && std::memcmp(bytes + at, "OggS", 4) == 0) {
    const std::size_t segments = bytes[at + kSegmentCountAt];
    if (at + kPageHeader + segments > size) break;
    const unsigned char* table = bytes + at + kPageHeader;
    std::size_t body = at + kPageHeader + segments;
    for (std::size_t i = 0; i < segments; ++i) {
      const std::size_t length = std::min<std::size_t>(table[i], size - std::min(body, size));
      if (packets == 1) packet.insert(packet.end(), bytes + body, bytes + body + length);
      body += table[i];
      if (table[i] < kLongestSegment && ++packets == 2) return packet;
    }
    at = body;
  }
  return packet;
}

// Whether the comment header's lengths and count fit in its packet. The decoder believes
// them: it allocates and fills as many as they say, and a count that its size arithmetic
// overflows, or a failed allocation, makes it write or read outside what it allocated.
bool commentsFit(const unsigned char* bytes, std::size_t size) {
  const std::vector<unsigned char> packet = commentPacket(bytes, size);
  std::size_t at = kCommentSignature;
  const auto take = [&](std::size_t count) {
    if (count > packet.size() - std::min(at, packet.size())) return false;
    at += count;
    return true;
  };
  if (!take(4)) return false;
  if (!take(little32(packet.data() + at - 4))) return false;  // the vendor
  if (!take(4)) return false;
  const uint32_t comments = little32(packet.data() + at - 4);
  if (comments > (packet.size() - at) / 4) return false;
  for (uint32_t i = 0; i < comments; ++i) {
    if (!take(4) || !take(little32(packet.data() + at - 4))) return false;
  }
  return true;
}

}  // namespace

bool looksLikeOgg(const unsigned char* bytes, std::size_t size) {
  return size >= 4 && std::memcmp(bytes, "OggS", 4) == 0;
}

VorbisStream::~VorbisStream() {
  if (decoder_ != nullptr) stb::stb_vorbis_close(decoderOf(decoder_));
}

bool VorbisStream::open(const unsigned char* bytes, std::size_t size) {
  if (size > static_cast<std::size_t>(INT_MAX)) {
    error_ = AudioError::TooLarge;
    message_ = "Ogg Vorbis data larger than 2 GiB";
    return false;
  }
  if (!commentsFit(bytes, size)) {
    error_ = AudioError::Corrupt;
    message_ = "damaged or cut short (an Ogg Vorbis comment header longer than its data)";
    return false;
  }
  memory_.reset(new (std::nothrow) char[kVorbisDecoderBytes]);
  if (memory_ == nullptr) {
    error_ = AudioError::TooLarge;
    message_ = reasonFor(stb::VORBIS_outofmem);
    return false;
  }
  const stb::stb_vorbis_alloc memory{memory_.get(), kVorbisDecoderBytes};
  int code = 0;
  decoder_ = stb::stb_vorbis_open_memory(bytes, static_cast<int>(size), &code, &memory);
  if (decoder_ == nullptr) {
    error_ = errorFor(code);
    message_ = reasonFor(code);
    return false;
  }
  const stb::stb_vorbis_info info = stb::stb_vorbis_get_info(decoderOf(decoder_));
  channels_ = info.channels;
  rate_ = static_cast<int32_t>(info.sample_rate);
  if (channels_ < 1 || channels_ > kMaxSoundChannels || info.sample_rate < kMinAudioRate ||
      info.sample_rate > kMaxAudioRate) {
    error_ = channels_ > kMaxSoundChannels ? AudioError::Unsupported : AudioError::Corrupt;
    message_ = channels_ > kMaxSoundChannels
                   ? reasonFor(stb::VORBIS_too_many_channels)
                   : "damaged (an Ogg Vorbis stream at " + std::to_string(info.sample_rate) +
                         " frames a second, " + std::to_string(channels_) + " channels)";
    stb::stb_vorbis_close(decoderOf(decoder_));
    decoder_ = nullptr;
    return false;
  }
  frames_ = stb::stb_vorbis_stream_length_in_samples(decoderOf(decoder_));
  // Finding the length moved the reader: back to the first sample.
  stb::stb_vorbis_seek_start(decoderOf(decoder_));
  return true;
}

int32_t VorbisStream::read(float* out, int32_t frames) {
  if (decoder_ == nullptr || damaged_ || frames <= 0) return 0;
  const int got = stb::stb_vorbis_get_samples_float_interleaved(decoderOf(decoder_), channels_, out,
                                                                frames * channels_);
  if (got <= 0) {
    const int code = stb::stb_vorbis_get_error(decoderOf(decoder_));
    damaged_ = code != stb::VORBIS__no_error && code != stb::VORBIS_need_more_data;
    return 0;
  }
  return got;
}

bool VorbisStream::seek(int64_t frame) {
  if (decoder_ == nullptr || frame < 0 || frame > UINT_MAX) return false;
  damaged_ = false;
  if (frame == 0) return stb::stb_vorbis_seek_start(decoderOf(decoder_)) != 0;
  return stb::stb_vorbis_seek(decoderOf(decoder_), static_cast<unsigned int>(frame)) != 0;
}

}  // namespace eng

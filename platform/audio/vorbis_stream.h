// Ogg Vorbis through the decoder of Debian's libstb-dev (stb_vorbis), compiled here alone,
// reading from memory only; its names stay inside this engine's namespace, so a game that
// compiles the same decoder itself links too.
//
// Thread rule: a VorbisStream belongs to one thread at a time; the functions keep no state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include <engine/audio.h>

namespace eng {

// Memory a decoder may use, all of it taken at once: the tables a real file's setup header
// asks for come to a few hundred KiB; a damaged one may ask for far more, and it gets an
// out-of-memory error instead. (The decoder's own allocations, when it makes them, leak on
// some damaged files; from this one block nothing can.)
inline constexpr int32_t kVorbisDecoderBytes = 2 << 20;

// Whether bytes start as an Ogg stream does.
bool looksLikeOgg(const unsigned char* bytes, std::size_t size);

class VorbisStream {
 public:
  VorbisStream() = default;
  ~VorbisStream();
  VorbisStream(const VorbisStream&) = delete;
  VorbisStream& operator=(const VorbisStream&) = delete;

  // Reads the stream's headers from bytes, which must outlive the stream. On failure the
  // error and its one line are set, and nothing else works.
  bool open(const unsigned char* bytes, std::size_t size);
  AudioError error() const { return error_; }
  const std::string& message() const { return message_; }

  int32_t channels() const { return channels_; }
  int32_t rate() const { return rate_; }
  // Length in frames, from the last page's position; 0 when the file does not say.
  int64_t frames() const { return frames_; }

  // Up to frames frames into out, interleaved; 0 at the end or on damage (damaged() then).
  int32_t read(float* out, int32_t frames);
  bool damaged() const { return damaged_; }
  // Makes read go on from frame (exact); false when the file cannot seek there.
  bool seek(int64_t frame);

 private:
  std::unique_ptr<char[]> memory_;  // the decoder's, kVorbisDecoderBytes
  void* decoder_ = nullptr;
  AudioError error_ = AudioError::None;
  std::string message_;
  int32_t channels_ = 0;
  int32_t rate_ = 0;
  int64_t frames_ = 0;
  bool damaged_ = false;
};

}  // namespace eng

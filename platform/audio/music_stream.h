// Music as it plays: the file's bytes (Music::data), decoded piece by piece in play order,
// from the loop point again after the end.
//
// Thread rule: a MusicData never changes once made (any thread reads it); a MusicStream
// belongs to whoever holds it, made on the engine's thread and read under the mixer's lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include <engine/audio.h>

#include "platform/audio/stream_resampler.h"
#include "platform/audio/vorbis_stream.h"
#include "platform/audio/wav_reader.h"

namespace eng {

enum class MusicKind : int32_t { Wav, Vorbis };

// What Music::data points to.
struct MusicData {
  MusicKind kind = MusicKind::Wav;
  std::string bytes;
  WavInfo wav;  // Wav: the samples inside bytes

  const unsigned char* data() const { return reinterpret_cast<const unsigned char*>(bytes.data()); }
};

class MusicStream final : public FrameStream {
 public:
  // Null when the data cannot be decoded (it was checked at load, so only on a failure to
  // allocate the decoder).
  static std::unique_ptr<MusicStream> open(std::shared_ptr<const void> data,
                                           const MusicOptions& options);

  int32_t channels() const { return channels_; }
  int32_t rate() const { return rate_; }
  // Whether read has given its last frame (the end without a loop, or damage); the
  // resampler may still hold some.
  bool ended() const { return ended_; }

  int32_t read(float* out, int32_t frames) override;

 private:
  MusicStream() = default;
  int32_t readOnce(float* out, int32_t frames);
  bool rewind();

  std::shared_ptr<const void> keep_;  // the bytes the decoder reads
  const MusicData* data_ = nullptr;
  VorbisStream vorbis_;
  int64_t wavAt_ = 0;
  int32_t channels_ = 0;
  int32_t rate_ = 0;
  int64_t frames_ = 0;
  bool loop_ = true;
  int64_t loopStart_ = 0;
  bool ended_ = false;
};

}  // namespace eng

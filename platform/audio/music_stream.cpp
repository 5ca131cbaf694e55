/*
 * Opens music data as a stream of decoded frames, from WAV samples or an Ogg Vorbis decoder. Each
 * read continues from where the last one stopped; when the source gives nothing, a looping stream
 * rewinds and tries again. Once that fails too, the stream stays ended.
 */
#include "platform/audio/music_stream.h"

#include <algorithm>

namespace eng {

std::unique_ptr<MusicStream> MusicStream::open(std::shared_ptr<const void> data,
                                               const MusicOptions& options) {
  if (data == nullptr) return nullptr;
  std::unique_ptr<MusicStream> stream(new MusicStream);
  stream->data_ = static_cast<const MusicData*>(data.get());
  // Shares ownership of the bytes, since data_ and the Vorbis decoder only point into them.
  stream->keep_ = std::move(data);
  const MusicData& music = *stream->data_;
  if (music.kind == MusicKind::Vorbis) {
    if (!stream->vorbis_.open(music.data(), music.bytes.size())) return nullptr;
    stream->channels_ = stream->vorbis_.channels();
    stream->rate_ = stream->vorbis_.rate();
    stream->frames_ = stream->vorbis_.frames();
  } else {
    stream->channels_ = music.wav.channels;
    stream->rate_ = music.wav.rate;
    stream->frames_ = music.wav.frames;
  }
  stream->loop_ = options.loop;
  // A point past the end (or in a track whose length is not known) loops to the start.
  stream->loopStart_ =
      options.loopStart > 0 && options.loopStart < stream->frames_ ? options.loopStart : 0;
  return stream;
}

int32_t MusicStream::readOnce(float* out, int32_t frames) {
  if (data_->kind == MusicKind::Vorbis) return vorbis_.read(out, frames);
  const auto got = static_cast<int32_t>(std::min<int64_t>(frames, frames_ - wavAt_));
  if (got <= 0) return 0;
  wavToFloat(data_->wav, wavAt_, got, out);
  wavAt_ += got;
  return got;
}

bool MusicStream::rewind() {
  if (data_->kind == MusicKind::Vorbis) {
    // A failed seek to the loop point falls back to the start of the track.
    return vorbis_.seek(loopStart_) || (loopStart_ != 0 && vorbis_.seek(0));
  }
  wavAt_ = loopStart_;
  return true;
}

int32_t MusicStream::read(float* out, int32_t frames) {
  if (ended_) return 0;
  int32_t got = readOnce(out, frames);
  if (got > 0) return got;
  // Asked before rewind, because a seek clears the damaged flag and a broken track would loop over
  // its readable part.
  const bool damaged = data_->kind == MusicKind::Vorbis && vorbis_.damaged();
  // One retry only: a source still empty after rewinding ends instead of spinning here.
  if (loop_ && !damaged && rewind()) got = readOnce(out, frames);
  if (got <= 0) ended_ = true;
  return std::max(got, 0);
}

}  // namespace eng

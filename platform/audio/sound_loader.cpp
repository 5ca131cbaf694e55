// <engine/audio.h>'s loading: WAV through our own reader of the RIFF container (it holds
// raw samples), Ogg Vorbis through the decoder of Debian's libstb-dev (vorbis_stream.h).
// Both read from memory; files are read here, so a missing file has its own error.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include <engine/audio.h>

#include "platform/audio/music_stream.h"
#include "platform/audio/vorbis_stream.h"
#include "platform/audio/wav_reader.h"
#include "platform/runtime/file_bytes.h"

namespace {

using eng::MusicData;
using eng::MusicKind;

// Room in a sound file for what is not samples (headers, comments, a cover picture).
constexpr int64_t kSoundFileOverheadBytes = int64_t{1} << 20;
// Frames decoded at a time while a Vorbis sound is read whole.
constexpr int32_t kDecodePiece = 4096;

SoundLoad failedSound(AudioError error, std::string message) {
  SoundLoad load;
  load.error = error;
  load.message = std::move(message);
  return load;
}

MusicLoad failedMusic(AudioError error, std::string message) {
  MusicLoad load;
  load.error = error;
  load.message = std::move(message);
  return load;
}

const char* kNotSound = "not a WAV or Ogg Vorbis file";

std::string tooLong(int64_t samples) {
  return "too large (" + std::to_string(samples) + " samples)";
}

// A file's bytes: a regular file's, at most limit of them. Fails with NotFound or TooLarge
// and a message naming the path.
AudioError readFile(const std::string& path, int64_t limit, std::string& bytes,
                    std::string& message) {
  // A C path ends at its first NUL: the rest would name another file.
  if (path.find('\0') != std::string::npos) {
    message = "a path with a NUL byte names no file";
    return AudioError::NotFound;
  }
  eng::FileBytes file = eng::readRegularFile(path, limit);
  switch (file.outcome) {
    case eng::FileBytes::Read:
      bytes = std::move(file.bytes);
      return AudioError::None;
    case eng::FileBytes::NotOpened:
      message = path + ": cannot be opened";
      return AudioError::NotFound;
    case eng::FileBytes::NotRegular:
      message = path + ": not a regular file (a folder, a device or a pipe), not read";
      return AudioError::NotFound;
    case eng::FileBytes::NotRead:
      message = path + ": cannot be read";
      return AudioError::NotFound;
    case eng::FileBytes::OverTheLimit:
      break;
  }
  message = path + ": larger than " + std::to_string(limit) + " bytes";
  return AudioError::TooLarge;
}

// Allocates a sound's samples; false when memory does not allow.
bool allocate(Sound& sound, int64_t samples) {
  float* data = new (std::nothrow) float[static_cast<std::size_t>(samples > 0 ? samples : 1)];
  if (data == nullptr) return false;
  sound.samples = std::shared_ptr<const float[]>(data, std::default_delete<const float[]>());
  return true;
}

SoundLoad soundFromWav(const unsigned char* bytes, std::size_t size, int64_t maxSamples) {
  const eng::WavParse parse = eng::parseWav(bytes, size);
  if (parse.error != AudioError::None) return failedSound(parse.error, parse.message);
  const eng::WavInfo& info = parse.info;
  const int64_t samples = info.frames * info.channels;
  if (samples == 0) return failedSound(AudioError::Corrupt, "damaged (a WAV of no samples)");
  if (samples > maxSamples) return failedSound(AudioError::TooLarge, tooLong(samples));
  SoundLoad load;
  if (!allocate(load.sound, samples)) {
    return failedSound(AudioError::TooLarge, "out of memory for the sound's samples");
  }
  eng::wavToFloat(info, 0, info.frames, const_cast<float*>(load.sound.samples.get()));
  load.sound.rate = info.rate;
  load.sound.channels = info.channels;
  load.sound.frames = info.frames;
  return load;
}

SoundLoad soundFromVorbis(const unsigned char* bytes, std::size_t size, int64_t maxSamples) {
  eng::VorbisStream stream;
  if (!stream.open(bytes, size)) return failedSound(stream.error(), stream.message());
  const int32_t channels = stream.channels();
  // The length comes from the last page; a damaged one may claim hours, so it is checked
  // before anything is allocated, and the decoding below holds to the limit too.
  if (stream.frames() * channels > maxSamples) {
    return failedSound(AudioError::TooLarge, tooLong(stream.frames() * channels));
  }
  std::vector<float> samples;
  std::vector<float> piece(static_cast<std::size_t>(kDecodePiece) * channels);
  try {
    samples.reserve(static_cast<std::size_t>(stream.frames() * channels));
    for (;;) {
      const int32_t got = stream.read(piece.data(), kDecodePiece);
      if (got <= 0) break;
      const int64_t total = static_cast<int64_t>(samples.size()) + int64_t{got} * channels;
      if (total > maxSamples) return failedSound(AudioError::TooLarge, tooLong(total));
      samples.insert(samples.end(), piece.data(),
                     piece.data() + static_cast<std::size_t>(got) * channels);
    }
  } catch (const std::bad_alloc&) {
    return failedSound(AudioError::TooLarge, "out of memory for the sound's samples");
  }
  if (stream.damaged()) {
    return failedSound(AudioError::Corrupt,
                       "damaged (an Ogg Vorbis stream the decoder could not read on)");
  }
  if (samples.empty())
    return failedSound(AudioError::Corrupt, "damaged (an Ogg Vorbis stream of no samples)");
  SoundLoad load;
  if (!allocate(load.sound, static_cast<int64_t>(samples.size()))) {
    return failedSound(AudioError::TooLarge, "out of memory for the sound's samples");
  }
  std::copy(samples.begin(), samples.end(), const_cast<float*>(load.sound.samples.get()));
  load.sound.rate = stream.rate();
  load.sound.channels = channels;
  load.sound.frames = static_cast<int64_t>(samples.size()) / channels;
  return load;
}

}  // namespace

SoundLoad loadSoundMemory(const void* data, std::size_t size, int64_t maxSamples) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  if (bytes == nullptr || size == 0) return failedSound(AudioError::Unsupported, "no sound data");
  if (eng::looksLikeWav(bytes, size)) return soundFromWav(bytes, size, maxSamples);
  if (eng::looksLikeOgg(bytes, size)) return soundFromVorbis(bytes, size, maxSamples);
  return failedSound(AudioError::Unsupported, kNotSound);
}

SoundLoad loadSoundFile(const std::string& path, int64_t maxSamples) {
  std::string bytes;
  std::string message;
  // A file of encoded samples is no larger than its samples at four bytes each (float or
  // 32-bit WAV) and its other chunks: a larger one would be over the limit anyway.
  const int64_t most = std::min<int64_t>(std::max<int64_t>(maxSamples, 0), kMaxMusicBytes / 4) * 4 +
                       kSoundFileOverheadBytes;
  const AudioError error = readFile(path, most, bytes, message);
  if (error != AudioError::None) return failedSound(error, message);
  SoundLoad load = loadSoundMemory(bytes.data(), bytes.size(), maxSamples);
  if (!load.ok()) load.message = path + ": " + load.message;
  return load;
}

Sound soundFromSamples(const float* samples, int64_t frames, int32_t channels, int32_t rate) {
  Sound sound;
  if (samples == nullptr || frames <= 0 || channels < 1 || channels > kMaxSoundChannels ||
      rate < kMinAudioRate || rate > kMaxAudioRate || frames * channels > kMaxSoundSamples) {
    return sound;
  }
  if (!allocate(sound, frames * channels)) return sound;
  float* copy = const_cast<float*>(sound.samples.get());
  for (int64_t i = 0; i < frames * channels; ++i) {
    const float value = samples[i];
    // Not-a-number would poison every mix it reaches.
    copy[i] = value == value ? std::clamp(value, -1.0f, 1.0f) : 0.0f;
  }
  sound.rate = rate;
  sound.channels = channels;
  sound.frames = frames;
  return sound;
}

namespace {

// Music from the file's bytes, which it keeps.
MusicLoad musicFromBytes(std::string bytes) {
  if (bytes.empty()) return failedMusic(AudioError::Unsupported, "no music data");
  if (bytes.size() > kMaxMusicBytes) {
    return failedMusic(AudioError::TooLarge, "music data larger than 1 GiB");
  }
  const auto* start = reinterpret_cast<const unsigned char*>(bytes.data());
  const bool wav = eng::looksLikeWav(start, bytes.size());
  if (!wav && !eng::looksLikeOgg(start, bytes.size())) {
    return failedMusic(AudioError::Unsupported, kNotSound);
  }
  auto music = std::make_shared<MusicData>();
  music->bytes = std::move(bytes);
  MusicLoad load;
  if (wav) {
    const eng::WavParse parse = eng::parseWav(music->data(), music->bytes.size());
    if (parse.error != AudioError::None) return failedMusic(parse.error, parse.message);
    if (parse.info.frames == 0)
      return failedMusic(AudioError::Corrupt, "damaged (a WAV of no samples)");
    music->kind = MusicKind::Wav;
    music->wav = parse.info;
    load.music.rate = parse.info.rate;
    load.music.channels = parse.info.channels;
    load.music.frames = parse.info.frames;
  } else {
    eng::VorbisStream stream;
    if (!stream.open(music->data(), music->bytes.size())) {
      return failedMusic(stream.error(), stream.message());
    }
    // The first samples must decode: a stream whose setup reads but whose audio does not
    // would only play silence.
    std::vector<float> first(static_cast<std::size_t>(kDecodePiece) * stream.channels());
    if (stream.read(first.data(), kDecodePiece) <= 0) {
      return failedMusic(AudioError::Corrupt, "damaged (an Ogg Vorbis stream of no samples)");
    }
    music->kind = MusicKind::Vorbis;
    load.music.rate = stream.rate();
    load.music.channels = stream.channels();
    load.music.frames = stream.frames();
  }
  load.music.data = std::shared_ptr<const void>(std::move(music));
  return load;
}

}  // namespace

MusicLoad loadMusicMemory(const void* data, std::size_t size) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  if (bytes == nullptr || size == 0) return failedMusic(AudioError::Unsupported, "no music data");
  if (size > kMaxMusicBytes)
    return failedMusic(AudioError::TooLarge, "music data larger than 1 GiB");
  std::string copy;
  try {
    copy.assign(reinterpret_cast<const char*>(bytes), size);
  } catch (const std::bad_alloc&) {
    return failedMusic(AudioError::TooLarge, "out of memory for the music's bytes");
  }
  return musicFromBytes(std::move(copy));
}

MusicLoad loadMusicFile(const std::string& path) {
  std::string bytes;
  std::string message;
  const AudioError error = readFile(path, static_cast<int64_t>(kMaxMusicBytes), bytes, message);
  if (error != AudioError::None) return failedMusic(error, message);
  MusicLoad load = musicFromBytes(std::move(bytes));
  if (!load.ok()) load.message = path + ": " + load.message;
  return load;
}

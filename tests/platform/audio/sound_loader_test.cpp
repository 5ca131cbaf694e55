// The sound and music loaders on WAV files made here (every sample kind the reader takes),
// on the committed Ogg Vorbis tones (data/make_test_sounds.sh) and on damaged files: every
// damaged file fails with its error kind and a message, reads nothing past its bytes (each
// sits at the very end of its own allocation, for ASan), and never crashes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <engine/audio.h>
#include <engine/sound_measure.h>

namespace {

using Bytes = std::vector<unsigned char>;

// Appends the low count bytes of value, lowest first: 0x1234 in two bytes becomes 34 12. Higher
// bytes are dropped.
void put(Bytes& bytes, uint32_t value, int count) {
  for (int i = 0; i < count; ++i) bytes.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

// A WAV file: format tag, channels, rate, bits, the data chunk's bytes; extensible puts the
// tag in the extensible header's subformat.
Bytes wav(uint32_t tag, uint32_t channels, uint32_t rate, uint32_t bits, const Bytes& data,
          bool extensible = false) {
  Bytes bytes{'R', 'I', 'F', 'F'};
  put(bytes, 0, 4);  // filled in below
  bytes.insert(bytes.end(), {'W', 'A', 'V', 'E', 'L', 'I', 'S', 'T'});
  // The length says 3 but four bytes follow: chunks start at even offsets and the pad byte is not
  // counted. A reader that skips just 3 bytes would look for the format one byte too early.
  put(bytes, 3, 4);  // an odd chunk before the format, padded
  bytes.insert(bytes.end(), {'a', 'b', 'c', 0});
  bytes.insert(bytes.end(), {'f', 'm', 't', ' '});
  // The extensible body adds 24 bytes to the plain 16, and its tag 0xFFFE says that the real one
  // is in the subformat.
  put(bytes, extensible ? 40 : 16, 4);
  put(bytes, extensible ? 0xFFFE : tag, 2);
  put(bytes, channels, 2);
  put(bytes, rate, 4);
  // Bytes per second and then bytes per frame, both derived from the other fields: stereo 24-bit
  // at 22050 gives 132300 and 6.
  put(bytes, rate * channels * bits / 8, 4);
  put(bytes, channels * bits / 8, 2);
  put(bytes, bits, 2);
  if (extensible) {
    // The extension's own length, 22, counts the valid bits (2), the speaker mask (4) and the
    // subformat (16), but not this field.
    put(bytes, 22, 2);
    put(bytes, bits, 2);
    // Speaker mask: front left and front right (1 + 2) for stereo, front centre (4) for mono.
    put(bytes, channels == 2 ? 3 : 4, 4);
    // The subformat is a 16-byte identifier whose first two bytes are the format tag; the 14 bytes
    // after it are the same for PCM and float.
    put(bytes, tag, 2);
    bytes.insert(bytes.end(), {0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71});
  }
  bytes.insert(bytes.end(), {'d', 'a', 't', 'a'});
  put(bytes, static_cast<uint32_t>(data.size()), 4);
  bytes.insert(bytes.end(), data.begin(), data.end());
  // The RIFF size leaves out the first 8 bytes, the "RIFF" mark and the size itself, and is known
  // only now that the rest is written. It replaces the four zeros at offset 4.
  const auto riff = static_cast<uint32_t>(bytes.size() - 8);
  for (int i = 0; i < 4; ++i) bytes[4 + i] = static_cast<unsigned char>(riff >> (8 * i));
  return bytes;
}

// Loads bytes from the end of an allocation of exactly their size.
template <typename Load>
auto loadExact(const Bytes& bytes, const Load& load) {
  // Zero-length input still allocates a byte, but the loader is then given null with size 0. The
  // allocation is freed on return, so the load handed back must not point into it.
  std::unique_ptr<unsigned char[]> exact(new unsigned char[bytes.empty() ? 1 : bytes.size()]);
  if (!bytes.empty()) std::memcpy(exact.get(), bytes.data(), bytes.size());
  return load(bytes.empty() ? nullptr : exact.get(), bytes.size());
}

// maxSamples is passed on so that the limit can be tested with small files.
SoundLoad soundOf(const Bytes& bytes, int64_t maxSamples = kMaxSoundSamples) {
  return loadExact(bytes, [&](const void* data, std::size_t size) {
    return loadSoundMemory(data, size, maxSamples);
  });
}
MusicLoad musicOf(const Bytes& bytes) {
  return loadExact(bytes,
                   [](const void* data, std::size_t size) { return loadMusicMemory(data, size); });
}

// A file that cannot be opened gives an empty vector, not an error, so callers that need the file
// have to check for that.
Bytes fileBytes(const std::string& name) {
  std::ifstream file(std::string(TEST_SOUNDS) + "/" + name, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Two frames of stereo are four samples, so samples holds 4 x bits / 8 bytes and values holds four
// numbers, in the order left, right, left, right.
struct KindCase {
  std::string name;
  uint32_t tag;
  uint32_t bits;
  Bytes samples;              // two frames of stereo
  std::vector<float> values;  // what they read as
  bool extensible = false;
};

class WavKindTest : public ::testing::TestWithParam<KindCase> {};

// Runs the same bytes through both loaders. The sound is decoded at once and compared sample by
// sample; for music, which decodes as it plays, only the length and rate are checked.
TEST_P(WavKindTest, ReadsEverySampleKindExactly) {
  const KindCase& c = GetParam();
  for (const bool asMusic : {false, true}) {
    const Bytes bytes = wav(c.tag, 2, 22050, c.bits, c.samples, c.extensible);
    if (!asMusic) {
      const SoundLoad load = soundOf(bytes);
      ASSERT_TRUE(load.ok()) << load.message;
      EXPECT_EQ(load.sound.rate, 22050);
      EXPECT_EQ(load.sound.channels, 2);
      // Frames, not samples: the four values make two frames. Asserted before the loop because the
      // loop indexes the samples by the expected count.
      ASSERT_EQ(load.sound.frames, 2);
      for (size_t i = 0; i < c.values.size(); ++i) {
        EXPECT_FLOAT_EQ(load.sound.samples[i], c.values[i]) << i;
      }
    } else {
      const MusicLoad load = musicOf(bytes);
      ASSERT_TRUE(load.ok()) << load.message;
      EXPECT_EQ(load.music.frames, 2);
      EXPECT_EQ(load.music.rate, 22050);
    }
  }
}

// Integer kinds are divided by half their range: 8-bit is unsigned around 128, so 255 reads as
// 127/128 and 192 as 0.5, while the wider kinds are signed, lowest byte first, so FF 7F is
// 32767/32768. Full negative reads as exactly -1, full positive just under 1. The extensible rows
// give the same kinds through the longer header.
INSTANTIATE_TEST_SUITE_P(
    Kinds, WavKindTest,
    ::testing::Values(KindCase{"Pcm8", 1, 8, {0, 255, 128, 192}, {-1.0f, 127.0f / 128, 0.0f, 0.5f}},
                      KindCase{"Pcm16",
                               1,
                               16,
                               {0, 0x80, 0xFF, 0x7F, 0, 0, 0, 0x40},
                               {-1.0f, 32767.0f / 32768, 0.0f, 0.5f}},
                      KindCase{"Pcm24",
                               1,
                               24,
                               {0, 0, 0x80, 0xFF, 0xFF, 0x7F, 0, 0, 0, 0, 0, 0xC0},
                               {-1.0f, 8388607.0f / 8388608, 0.0f, -0.5f}},
                      KindCase{"Pcm32",
                               1,
                               32,
                               {0, 0, 0, 0x80, 0, 0, 0, 0x40, 0, 0, 0, 0, 0, 0, 0, 0xC0},
                               {-1.0f, 0.5f, 0.0f, -0.5f}},
                      KindCase{"Float32",
                               3,
                               32,
                               {0, 0, 0x80, 0x3F, 0, 0, 0, 0xBF, 0, 0, 0xC0, 0x7F, 0, 0, 0, 0x40},
                               {1.0f, -0.5f, 0.0f, 1.0f}},  // not-a-number silent, 2.0 held at 1
                      KindCase{"Extensible24",
                               1,
                               24,
                               {0, 0, 0x80, 0xFF, 0xFF, 0x7F, 0, 0, 0, 0, 0, 0x40},
                               {-1.0f, 8388607.0f / 8388608, 0.0f, 0.5f},
                               true},
                      KindCase{"ExtensibleFloat",
                               3,
                               32,
                               {0, 0, 0x80, 0x3E, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x80, 0xBE},
                               {0.25f, 0.0f, 0.0f, -0.25f},
                               true}),
    [](const auto& info) { return info.param.name; });

TEST(SoundLoader, ReadsTheOggVorbisTonesAtTheirRateChannelsLengthAndFrequency) {
  struct Case {
    const char* file;
    int32_t rate;
    int32_t channels;
    double left;
    double right;
  };
  for (const Case& c :
       {Case{"tone-mono.ogg", 22050, 1, 440, 440}, Case{"tone-stereo.ogg", 44100, 2, 440, 660}}) {
    SCOPED_TRACE(c.file);
    const Bytes bytes = fileBytes(c.file);
    // Stops here if the tone file is missing, rather than reporting a decoder failure.
    ASSERT_FALSE(bytes.empty());
    const SoundLoad load = soundOf(bytes);
    ASSERT_TRUE(load.ok()) << load.message;
    const Sound& s = load.sound;
    EXPECT_EQ(s.rate, c.rate);
    EXPECT_EQ(s.channels, c.channels);
    // Whole-number division: 22050 / 4 is 5512 frames, 44100 / 4 is 11025.
    EXPECT_EQ(s.frames, c.rate / 4);  // 0.25 s
    std::vector<float> stereo(static_cast<size_t>(2 * s.frames));
    for (int64_t i = 0; i < s.frames; ++i) {
      stereo[2 * i] = s.samples[i * s.channels];
      // The last channel of the frame: the right sample for stereo, and for mono, where channels -
      // 1 is 0, the same sample as the left. The measuring functions take stereo input.
      stereo[2 * i + 1] = s.samples[i * s.channels + s.channels - 1];
    }
    const sound_measure::Span span{0, s.frames};
    EXPECT_NEAR(sound_measure::frequency(stereo, 0, span, s.rate), c.left, 1.0);
    EXPECT_NEAR(sound_measure::frequency(stereo, 1, span, s.rate), c.right, 1.0);
    // Vorbis is lossy, so the loudness has a tolerance where the WAV values are compared closely.
    EXPECT_NEAR(sound_measure::rms(stereo, 0, span), 0.5 / std::sqrt(2.0), 0.02);

    const MusicLoad music = musicOf(bytes);
    ASSERT_TRUE(music.ok()) << music.message;
    EXPECT_EQ(music.music.frames, c.rate / 4);
    EXPECT_EQ(music.music.channels, c.channels);
  }
}

struct DamageCase {
  std::string name;
  Bytes bytes;
  AudioError error;
};

// 100 frames of silence, mono 16-bit: 56 bytes of headers and 200 of samples. The damage cases are
// made from it by cutting it or overwriting single fields.
Bytes plainWav() {
  return wav(1, 1, 8000, 16, Bytes(200, 0));
}

// Keeps the first size bytes. The lengths written in the headers stay as they were, so they
// promise more than is there.
Bytes cut(Bytes bytes, size_t size) {
  bytes.resize(size);
  return bytes;
}

// Overwrites bytes in a copy without changing its length. Nothing checks the position: at plus the
// number of values must stay inside the file.
Bytes patched(Bytes bytes, size_t at, std::initializer_list<unsigned char> values) {
  for (unsigned char v : values) bytes[at++] = v;
  return bytes;
}

// Where the plain WAV's fields are: "RIFF" size "WAVE", a LIST chunk of 3 bytes + pad,
// then "fmt " at 24.
constexpr size_t kFmt = 24;
// A chunk's id and length take 8 bytes and the format's body 16, so the body starts at 32, the
// data chunk at 48 and its samples at 56.
constexpr size_t kFmtBody = kFmt + 8;
constexpr size_t kData = kFmtBody + 16;

// The Ogg file with its comment header's count of comments replaced: the vendor's length
// follows "\x03vorbis", the count follows the vendor.
Bytes oggWithComments(const Bytes& ogg, uint32_t count) {
  // The packet type 3 marks the comment header; the codec's name follows it.
  const unsigned char signature[] = {3, 'v', 'o', 'r', 'b', 'i', 's'};
  const auto at = std::search(ogg.begin(), ogg.end(), std::begin(signature), std::end(signature));
  if (at == ogg.end()) return {};
  Bytes bytes = ogg;
  const size_t vendor = static_cast<size_t>(at - ogg.begin()) + 7;
  // Takes the low three bytes of the length, which is enough for vendor texts under 2^24 bytes.
  const uint32_t vendorLength = bytes[vendor] | bytes[vendor + 1] << 8 | bytes[vendor + 2] << 16;
  // Past the vendor's 4-byte length and the text itself. The count is overwritten in place, so the
  // file keeps its size and the comments it really has.
  const size_t countAt = vendor + 4 + vendorLength;
  for (int i = 0; i < 4; ++i) bytes[countAt + i] = static_cast<unsigned char>(count >> (8 * i));
  return bytes;
}

std::vector<DamageCase> damageCases() {
  const Bytes ogg = fileBytes("tone-mono.ogg");
  Bytes oggFlipped = ogg;
  // Inside the setup header's codebooks.
  for (size_t i = ogg.size() / 8; i < ogg.size() / 8 + 64 && i < ogg.size(); ++i)
    oggFlipped[i] ^= 0x5A;
  // Unsupported is for input that is no known sound or a kind that is not read, Corrupt for files
  // that contradict themselves or end early. Traced offsets: kFmt + 4 is the format chunk's
  // length, kFmtBody + 12 the bytes per frame (4 instead of 2), kFmtBody + 14 the bits, and 12 + 4
  // the LIST chunk's length. The rate bytes 0, 0, 0, 1 make 16777216. CutInsideTheSamples leaves
  // 100 of the 200 bytes that the header promises.
  return {
      {"Empty", {}, AudioError::Unsupported},
      {"NotASound", {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0, 0, 0}, AudioError::Unsupported},
      {"RiffHeaderOnly", cut(plainWav(), 12), AudioError::Corrupt},
      {"CutInsideTheFormatChunk", cut(plainWav(), kFmtBody + 6), AudioError::Corrupt},
      {"CutInsideTheSamples", cut(plainWav(), kData + 8 + 100), AudioError::Corrupt},
      {"FormatChunkTooShort", patched(plainWav(), kFmt + 4, {8}), AudioError::Corrupt},
      {"AdpcmIsNotRead", patched(plainWav(), kFmtBody, {2}), AudioError::Unsupported},
      {"TwelveBitsAreNotRead", patched(plainWav(), kFmtBody + 14, {12}), AudioError::Unsupported},
      {"ThreeChannels", patched(plainWav(), kFmtBody + 2, {3}), AudioError::Unsupported},
      {"NoChannels", patched(plainWav(), kFmtBody + 2, {0}), AudioError::Corrupt},
      {"RateZero", patched(plainWav(), kFmtBody + 4, {0, 0, 0, 0}), AudioError::Corrupt},
      {"RateAboveTheLimit", patched(plainWav(), kFmtBody + 4, {0, 0, 0, 1}), AudioError::Corrupt},
      {"FrameSizeWrong", patched(plainWav(), kFmtBody + 12, {4}), AudioError::Corrupt},
      {"SamplesBeforeTheFormat", patched(plainWav(), kFmt, {'f', 'm', 'x'}), AudioError::Corrupt},
      {"NoSamplesChunk", patched(plainWav(), kData, {'d', 'a', 't', 'x'}), AudioError::Corrupt},
      {"NoSamples", wav(1, 1, 8000, 16, {}), AudioError::Corrupt},
      {"ChunkLengthHuge", patched(plainWav(), 12 + 4, {0xFF, 0xFF, 0xFF, 0xFF}),
       AudioError::Corrupt},
      {"ExtensibleTooShort", patched(wav(1, 1, 8000, 16, Bytes(4, 0), true), kFmt + 4, {16}),
       AudioError::Corrupt},
      {"OggHeaderOnly", cut(ogg, 40), AudioError::Corrupt},
      {"OggCutInHalf", cut(ogg, ogg.size() / 2), AudioError::Corrupt},
      {"OggSetupDamaged", oggFlipped, AudioError::Corrupt},
      // The decoder would size the list in an int (8 bytes for 2^29 + 1) and fill it all.
      {"OggCommentCountOverflowsTheDecoder", oggWithComments(ogg, 0x20000001), AudioError::Corrupt},
      {"OggMoreCommentsThanBytes", oggWithComments(ogg, 100000), AudioError::Corrupt},
  };
}

// Both loaders have to agree on the error kind, and a failed load has to leave its sound or music
// empty, so that no half-read result can be played.
TEST(SoundLoader, DamagedFilesFailWithTheirKindAndAMessage) {
  for (const DamageCase& c : damageCases()) {
    SCOPED_TRACE(c.name);
    const SoundLoad sound = soundOf(c.bytes);
    EXPECT_EQ(sound.error, c.error) << sound.message;
    EXPECT_FALSE(sound.message.empty());
    EXPECT_TRUE(sound.sound.empty());
    const MusicLoad music = musicOf(c.bytes);
    // Music decodes as it plays: a Vorbis stream cut after its first samples loads.
    if (c.name != "OggCutInHalf") {
      EXPECT_EQ(music.error, c.error) << music.message;
      EXPECT_TRUE(music.music.empty());
    }
  }
}

// The limit counts samples over all channels, not frames, and is inclusive: 4000 bytes of 16-bit
// stereo are 1000 frames but 2000 samples, accepted at 2000 and refused at 1999.
TEST(SoundLoader, TheSampleLimitHoldsBeforeDecoding) {
  const Bytes bytes = wav(1, 2, 8000, 16, Bytes(4000, 0));  // 2000 samples
  EXPECT_TRUE(soundOf(bytes, 2000).ok());
  const SoundLoad over = soundOf(bytes, 1999);
  EXPECT_EQ(over.error, AudioError::TooLarge);
  EXPECT_NE(over.message.find("2000 samples"), std::string::npos) << over.message;
  // The stereo tone has 11025 frames, so 22050 samples, far above this limit.
  EXPECT_EQ(soundOf(fileBytes("tone-stereo.ogg"), 1000).error, AudioError::TooLarge);
}

TEST(SoundLoader, FilesSayWhereTheyFailed) {
  const SoundLoad missing = loadSoundFile("/no/such/sound.wav");
  EXPECT_EQ(missing.error, AudioError::NotFound);
  EXPECT_EQ(missing.message, "/no/such/sound.wav: cannot be opened");
  EXPECT_EQ(loadMusicFile("/no/such/music.ogg").error, AudioError::NotFound);
  const SoundLoad ogg = loadSoundFile(std::string(TEST_SOUNDS) + "/tone-mono.ogg");
  EXPECT_TRUE(ogg.ok()) << ogg.message;
  const SoundLoad folder = loadSoundFile(TEST_SOUNDS);
  // Which error a folder gives is left open, as systems differ in whether a folder can be opened
  // as a file. The message still has to begin with the path, which is what rfind at position 0
  // checks.
  EXPECT_NE(folder.error, AudioError::None);
  EXPECT_EQ(folder.message.rfind(TEST_SOUNDS, 0), 0u) << folder.message;
#if !defined(_WIN32)
  // An endless device is not read at all.
  EXPECT_EQ(loadMusicFile("/dev/zero").error, AudioError::NotFound);
  EXPECT_EQ(loadSoundFile("/dev/zero").error, AudioError::NotFound);
#endif
  // The explicit length keeps the zero byte inside the name. Passed on as a C string the name
  // would end at "a", and another file than the one asked for could be opened.
  EXPECT_EQ(loadSoundFile(std::string("a\0b", 3)).error, AudioError::NotFound);
}

// Generated samples are held to the same range as loaded ones: -2.0 becomes -1 and not-a-number
// becomes silence.
TEST(SoundLoader, GeneratedSamplesMakeASoundWithinTheLimits) {
  const float samples[] = {0.5f, -2.0f, std::nanf(""), 0.25f};
  const Sound sound = soundFromSamples(samples, 2, 2, 44100);
  ASSERT_FALSE(sound.empty());
  EXPECT_EQ(sound.frames, 2);
  EXPECT_FLOAT_EQ(sound.samples[1], -1.0f);
  EXPECT_EQ(sound.samples[2], 0.0f);
  // Input outside the limits gives an empty Sound. Here the refusal has to come before any
  // reading: two frames of three channels would be six samples, and the array has four.
  EXPECT_TRUE(soundFromSamples(samples, 2, 3, 44100).empty());
  EXPECT_TRUE(soundFromSamples(samples, 2, 2, 100).empty());
  EXPECT_TRUE(soundFromSamples(samples, 0, 2, 44100).empty());
  EXPECT_TRUE(soundFromSamples(nullptr, 2, 2, 44100).empty());
  // Seconds are frames over rate: 4 / 8000.
  EXPECT_DOUBLE_EQ(soundFromSamples(samples, 4, 1, 8000).seconds(), 0.0005);
}

}  // namespace

// The replay file, written by the recorder (replay_recorder.cpp) and read by the scripted
// driver's player: a header, then one record per main-loop pass, then an end record with a
// checksum. docs/replays.md describes every byte.
//
// Thread rule: an Encoder or a Decoder belongs to the thread that uses it; nothing here is
// shared.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <engine/gfx.h>

#include "platform/window/input_snapshot.h"

namespace eng::replay {

// The file's first eight bytes.
inline constexpr std::string_view kMagic{"ENGREPL\n", 8};
// Bumped whenever a field changes its meaning or its place; a reader takes only its own.
inline constexpr uint32_t kFormatVersion = 1;
// An event is kept whole, every word of the record, whatever its kind.
inline constexpr uint32_t kEventWords = sizeof(InputEvent) / sizeof(int32_t);
// Clock readings in one pass beyond which a file is taken as damaged: a game that reads the
// clock a million times in one pass is stuck, and a damaged count would ask for gigabytes.
inline constexpr uint64_t kMostReadingsPerPass = uint64_t{1} << 20;

struct EngineVersion {
  uint32_t major = 0;
  uint32_t minor = 0;
  uint32_t patch = 0;
  bool operator==(const EngineVersion&) const = default;
};
// The engine this code is.
EngineVersion thisEngine();
// "0.4.0".
std::string versionText(const EngineVersion& version);

struct Header {
  uint32_t format = kFormatVersion;
  EngineVersion engine;
  uint32_t eventWords = kEventWords;
  int32_t width = 0;  // the frame, as the game opened it
  int32_t height = 0;
  int32_t flags = 0;  // gfxOpenWindow's flags, Fullscreen included
  uint32_t seed = 0;  // the word engineStart seeded the generator with
};

// What the game read from the engine in one pass, from one poll to the next.
struct Pass {
  // Every clock reading since the previous pass's poll, in order; the main loop's own is
  // the last one.
  std::vector<double> readings;
  bool eventTaken = false;
  InputEvent event;
  bool heldChanged = false;  // held is what input.h gives from this pass on
  InputSnapshot::Held held;
  bool framesChanged = false;  // framesShown is gfxFramesShown from this pass on
  uint32_t framesShown = 0;
  // Recordings that ask for them: the frame as this pass found it (what the passes before
  // drew), at every pass where framesChanged.
  bool hasChecksum = false;
  uint64_t frameChecksum = 0;
};

// The checksum of a frame's pixels that a pass record holds.
uint64_t frameChecksum(const uint32_t* pixels, std::size_t count);

// Appends records to bytes(); the caller takes them away (flushes) whenever it likes.
class Encoder {
 public:
  void header(const Header& header);
  void pass(const Pass& pass);
  // The end record: the pass count, the clock readings after the last pass's poll (the
  // game's own, in its last pass) and the checksum of every byte before it.
  void end(const std::vector<double>& trailing);
  std::vector<uint8_t>& bytes() { return bytes_; }
  uint64_t passes() const { return passes_; }

 private:
  void put(uint8_t byte);
  void varint(uint64_t value);
  void signedVarint(int64_t value);
  void readings(const std::vector<double>& values);

  std::vector<uint8_t> bytes_;
  uint64_t lastReadingBits_ = 0;
  uint32_t lastFramesShown_ = 0;
  uint64_t passes_ = 0;
  uint32_t checksum_ = 0;
  bool started_ = false;
};

// Reads a whole file held in memory, record by record.
class Decoder {
 public:
  enum class Next { Pass, End, Damaged };

  explicit Decoder(std::string_view bytes) : bytes_(bytes) {}
  // The header, checked against this engine; false with error() saying why.
  bool header(Header& header);
  // The next pass into pass (reused, so a long file costs no allocation a pass), the end
  // record (checked: count, checksum, nothing after it; pass then holds only the readings
  // after the last poll), or damage with error() saying where.
  Next next(Pass& pass);
  const std::string& error() const { return error_; }
  uint64_t passes() const { return passes_; }

 private:
  bool byte(uint8_t& value);
  bool varint(uint64_t& value);
  bool signedVarint(int64_t& value);
  bool int32Varint(int32_t& value);
  bool readings(std::vector<double>& values, uint64_t count);
  bool held(InputSnapshot::Held& held);
  Next damaged(const std::string& what);

  std::string_view bytes_;
  std::size_t at_ = 0;
  uint64_t lastReadingBits_ = 0;
  uint32_t lastFramesShown_ = 0;
  uint64_t passes_ = 0;
  std::string error_;
};

// Reads the whole file: the header into *header, every pass, the end record. Empty when it
// replays on this engine, else what stands in the way, as one line.
std::string check(std::string_view bytes, Header* header);

}  // namespace eng::replay

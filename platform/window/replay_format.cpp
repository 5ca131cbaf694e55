// The replay file's records: varints, readings as differences of their bit patterns (exact,
// and four bytes for a millisecond), input and frame counts only where they changed.
#include "platform/window/replay_format.h"

#include <cstring>

namespace eng::replay {

namespace {

// Pass tag bits; the high four bits count the clock readings.
constexpr uint8_t kTagEvent = 0x01;
constexpr uint8_t kTagHeld = 0x02;
constexpr uint8_t kTagFrames = 0x04;
constexpr uint8_t kTagChecksum = 0x08;
// A pass with two readings and an event has the tag 0x21: 2 in the high bits, kTagEvent in the low
// ones.
constexpr int kCountShift = 4;
// Readings counted in the tag itself; kCountInVarint says a varint follows the tag instead.
constexpr uint64_t kCountInVarint = 14;
// The end record's tag: a count field of 15, which no pass has.
constexpr uint8_t kEndTag = 0xF0;
constexpr uint8_t kCountFieldEnd = 15;
// PointerState bits in a held record.
constexpr uint8_t kPointerKnown = 0x01;
constexpr uint8_t kPointerInside = 0x02;
// A varint of 64 bits takes at most ten bytes of seven.
constexpr int kMostVarintBytes = 10;
constexpr uint8_t kVarintMore = 0x80;
constexpr uint8_t kVarintBits = 0x7F;
// FNV-1a, 32 bits.
constexpr uint32_t kChecksumStart = 2166136261u;
constexpr uint32_t kChecksumPrime = 16777619u;
constexpr int kChecksumBytes = 4;
constexpr int kFrameChecksumBytes = 8;
// FNV-1a's 64-bit constants, two pixels a step: a fast checksum of a whole frame.
constexpr uint64_t kFrameChecksumStart = 14695981039346656037ull;
constexpr uint64_t kFrameChecksumPrime = 1099511628211ull;

uint32_t checksumStep(uint32_t sum, uint8_t byte) {
  return (sum ^ byte) * kChecksumPrime;
}

// A double's bits and back (std::bit_cast is missing from some of the standard libraries
// this builds with).
uint64_t bitsOf(double value) {
  uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof(bits));
  return bits;
}

double doubleOf(uint64_t bits) {
  double value = 0;
  std::memcpy(&value, &bits, sizeof(value));
  return value;
}

uint64_t zigzag(int64_t value) {
  // Folds the sign into the lowest bit so that small values of either sign stay short as varints:
  // 0, -1, 1, -2 become 0, 1, 2, 3. The shift by 63 gives all ones for a negative value, else 0.
  return (static_cast<uint64_t>(value) << 1) ^ static_cast<uint64_t>(value >> 63);
}

int64_t unzigzag(uint64_t value) {
  return static_cast<int64_t>(value >> 1) ^ -static_cast<int64_t>(value & 1);
}

}  // namespace

uint64_t frameChecksum(const uint32_t* pixels, std::size_t count) {
  // Two pixels a step: the multiplications chain, so fewer steps are what makes it fast.
  uint64_t sum = kFrameChecksumStart;
  std::size_t i = 0;
  // Written as i + 1 < count because count - 1 would wrap for an empty frame. Five pixels take
  // steps at 0 and 2, and the fifth is mixed in alone below.
  for (; i + 1 < count; i += 2) {
    uint64_t pair = 0;
    // Copied rather than read through a cast pointer: the pixels are only sure to be aligned for
    // 32 bits.
    std::memcpy(&pair, pixels + i, sizeof(pair));
    sum = (sum ^ pair) * kFrameChecksumPrime;
  }
  if (i < count) sum = (sum ^ pixels[i]) * kFrameChecksumPrime;
  return sum;
}

EngineVersion thisEngine() {
  return {ENGINE_VERSION_MAJOR, ENGINE_VERSION_MINOR, ENGINE_VERSION_PATCH};
}

std::string versionText(const EngineVersion& version) {
  return std::to_string(version.major) + "." + std::to_string(version.minor) + "." +
         std::to_string(version.patch);
}

void Encoder::put(uint8_t byte) {
  // The sum starts with the first byte put, so with header() called first it covers the magic too,
  // as the decoder's sum from byte 0 does.
  if (!started_) {
    checksum_ = kChecksumStart;
    started_ = true;
  }
  checksum_ = checksumStep(checksum_, byte);
  bytes_.push_back(byte);
}

void Encoder::varint(uint64_t value) {
  // Seven bits a byte, lowest first, with kVarintMore on all but the last: 300 becomes 0xAC 0x02.
  // This is the shortest form, the only one Decoder::varint() accepts.
  while (value > kVarintBits) {
    put(static_cast<uint8_t>((value & kVarintBits) | kVarintMore));
    value >>= 7;
  }
  put(static_cast<uint8_t>(value));
}

void Encoder::signedVarint(int64_t value) {
  varint(zigzag(value));
}

void Encoder::header(const Header& header) {
  // The order is the one Decoder::header() reads. The format comes right after the magic, so a
  // reader can refuse another format before it meets fields laid out differently.
  for (const char c : kMagic) put(static_cast<uint8_t>(c));
  varint(header.format);
  varint(header.engine.major);
  varint(header.engine.minor);
  varint(header.engine.patch);
  varint(header.eventWords);
  signedVarint(header.width);
  signedVarint(header.height);
  signedVarint(header.flags);
  varint(header.seed);
}

void Encoder::readings(const std::vector<double>& values) {
  for (const double reading : values) {
    const uint64_t bits = bitsOf(reading);
    // The subtraction is unsigned and wraps; the decoder's addition wraps back, so any two doubles
    // survive exactly. The last bits carry over from pass to pass and into the trailing readings,
    // so no pass can be decoded without those before it.
    signedVarint(static_cast<int64_t>(bits - lastReadingBits_));
    lastReadingBits_ = bits;
  }
}

void Encoder::pass(const Pass& pass) {
  const uint64_t count = pass.readings.size();
  // 13 readings fit in the tag; 14 and more all store 14 there, and the true count follows as a
  // varint.
  uint8_t tag =
      static_cast<uint8_t>((count < kCountInVarint ? count : kCountInVarint) << kCountShift);
  if (pass.eventTaken) tag |= kTagEvent;
  if (pass.heldChanged) tag |= kTagHeld;
  if (pass.framesChanged) tag |= kTagFrames;
  if (pass.hasChecksum) tag |= kTagChecksum;
  put(tag);
  if (count >= kCountInVarint) varint(count);
  readings(pass.readings);
  if (pass.eventTaken) {
    int32_t words[kEventWords];
    // Copies the event as raw 32-bit words, so InputEvent has to stay plain data of kEventWords
    // words; a changed layout changes what a recorded file means.
    std::memcpy(words, &pass.event, sizeof(words));
    for (const int32_t word : words) signedVarint(word);
  }
  if (pass.heldChanged) {
    uint64_t keys = 0;
    // Counts the keys, not the sum of their values: the decoder reads exactly this many code and
    // value pairs. They follow in ascending order of code, which it insists on.
    for (const uint8_t down : pass.held.keysDown) keys += down != 0 ? 1 : 0;
    varint(keys);
    for (int32_t code = 0; code < InputSnapshot::kScancodes; ++code) {
      if (pass.held.keysDown[code] == 0) continue;
      varint(static_cast<uint64_t>(code));
      put(pass.held.keysDown[code]);
    }
    signedVarint(pass.held.buttons);
    put(static_cast<uint8_t>((pass.held.pointer.known ? kPointerKnown : 0) |
                             (pass.held.pointer.inside ? kPointerInside : 0)));
    signedVarint(pass.held.pointer.x);
    signedVarint(pass.held.pointer.y);
  }
  if (pass.framesChanged) {
    // The difference is from the last count written, not from the previous pass: after 5, passes
    // without a change write nothing and a pass at 8 writes 3.
    varint(pass.framesShown - lastFramesShown_);
    lastFramesShown_ = pass.framesShown;
  }
  if (pass.hasChecksum) {
    // Fixed at eight bytes, lowest first: a hash uses its whole range, and as a varint it would
    // mostly take nine or ten.
    for (int i = 0; i < kFrameChecksumBytes; ++i)
      put(static_cast<uint8_t>(pass.frameChecksum >> (8 * i)));
  }
  ++passes_;
}

void Encoder::end(const std::vector<double>& trailing) {
  put(kEndTag);
  varint(passes_);
  varint(trailing.size());
  readings(trailing);
  // Copied first, since each put() below changes checksum_ itself. The stored sum therefore covers
  // everything up to the trailing readings but not its own bytes.
  const uint32_t sum = checksum_;
  for (int i = 0; i < kChecksumBytes; ++i) put(static_cast<uint8_t>(sum >> (8 * i)));
}

bool Decoder::byte(uint8_t& value) {
  // After the magic, at_ moves only here, so this one bounds check covers every reader built on
  // it.
  if (at_ >= bytes_.size()) return false;
  value = static_cast<uint8_t>(bytes_[at_++]);
  return true;
}

bool Decoder::varint(uint64_t& value) {
  value = 0;
  for (int i = 0; i < kMostVarintBytes; ++i) {
    uint8_t b = 0;
    if (!byte(b)) return false;
    // The tenth byte lands at shift 63, where one bit is left; that is why it may only be 1. The
    // bytes 0x80 0x00 would be a second spelling of 0 and are refused below.
    value |= static_cast<uint64_t>(b & kVarintBits) << (7 * i);
    // Only the shortest form: a file has one spelling of each record (and the tenth byte
    // carries the last bit).
    if ((b & kVarintMore) == 0) return (b != 0 || i == 0) && (i < kMostVarintBytes - 1 || b == 1);
  }
  return false;
}

bool Decoder::signedVarint(int64_t& value) {
  uint64_t raw = 0;
  if (!varint(raw)) return false;
  value = unzigzag(raw);
  return true;
}

bool Decoder::int32Varint(int32_t& value) {
  int64_t wide = 0;
  // Out of range is refused, not cut down to 32 bits, which could turn a damaged value into a
  // plausible one.
  if (!signedVarint(wide) || wide < INT32_MIN || wide > INT32_MAX) return false;
  value = static_cast<int32_t>(wide);
  return true;
}

Decoder::Next Decoder::damaged(const std::string& what) {
  error_ = "the replay file is damaged: " + what + " (pass " + std::to_string(passes_ + 1) +
           ", byte " + std::to_string(at_) + ")";
  return Next::Damaged;
}

bool Decoder::header(Header& header) {
  // On input shorter than the magic, substr gives what there is, which compares unequal, so an
  // empty file ends here too.
  if (bytes_.substr(0, kMagic.size()) != kMagic) {
    error_ = "not a replay file: it does not start with the replay mark";
    return false;
  }
  at_ = kMagic.size();
  uint64_t format = 0;
  if (!varint(format)) {
    error_ = "the replay file is damaged: cut short in its header";
    return false;
  }
  if (format != kFormatVersion) {
    error_ = "the replay file has format version " + std::to_string(format) +
             "; this engine reads version " + std::to_string(kFormatVersion);
    return false;
  }
  header.format = static_cast<uint32_t>(format);
  uint64_t major = 0, minor = 0, patch = 0, words = 0, seed = 0;
  int32_t width = 0, height = 0, flags = 0;
  if (!varint(major) || !varint(minor) || !varint(patch) || !varint(words) || !int32Varint(width) ||
      !int32Varint(height) || !int32Varint(flags) || !varint(seed)) {
    error_ = "the replay file is damaged: cut short in its header";
    return false;
  }
  header.engine = {static_cast<uint32_t>(major), static_cast<uint32_t>(minor),
                   static_cast<uint32_t>(patch)};
  // The casts above drop high bits: a major of 2^32 + 1 would read as 1 and could match. The range
  // tests on the uncut values refuse it.
  if (!(header.engine == thisEngine()) || major > UINT32_MAX || minor > UINT32_MAX ||
      patch > UINT32_MAX) {
    error_ = "the replay was recorded with engine " + versionText(header.engine) +
             "; this is engine " + versionText(thisEngine()) +
             ", whose passes may differ: record it again";
    return false;
  }
  if (words != kEventWords) {
    error_ = "the replay's events have " + std::to_string(words) + " words; this engine's have " +
             std::to_string(kEventWords);
    return false;
  }
  if (width <= 0 || height <= 0 || width > kMaxWindowSide || height > kMaxWindowSide ||
      (flags & ~kKnownWindowFlags) != 0 || seed > UINT32_MAX) {
    error_ = "the replay file is damaged: its header names no window this engine opens";
    return false;
  }
  // Set only once every check has passed; format and engine are filled in earlier, even for a
  // header that is then refused.
  header.eventWords = static_cast<uint32_t>(words);
  header.width = width;
  header.height = height;
  header.flags = flags;
  header.seed = static_cast<uint32_t>(seed);
  return true;
}

bool Decoder::readings(std::vector<double>& values, uint64_t count) {
  // Allocates before reading anything, so callers must first hold count to kMostReadingsPerPass; a
  // damaged count could otherwise ask for any amount of memory.
  values.resize(count);
  for (double& reading : values) {
    int64_t delta = 0;
    if (!signedVarint(delta)) return false;
    lastReadingBits_ += static_cast<uint64_t>(delta);
    reading = doubleOf(lastReadingBits_);
  }
  return true;
}

bool Decoder::held(InputSnapshot::Held& held) {
  held = {};
  uint64_t keys = 0;
  if (!varint(keys) || keys > static_cast<uint64_t>(InputSnapshot::kScancodes)) return false;
  uint64_t nextCode = 0;  // codes come in ascending order, each once
  for (uint64_t i = 0; i < keys; ++i) {
    uint64_t code = 0;
    uint8_t down = 0;
    if (!varint(code) || code < nextCode ||
        code >= static_cast<uint64_t>(InputSnapshot::kScancodes) || !byte(down) || down == 0) {
      return false;
    }
    held.keysDown[code] = down;
    // After code 30 the next must be at least 31, which refuses a repeated key as well as one out
    // of order.
    nextCode = code + 1;
  }
  uint8_t pointer = 0;
  if (!int32Varint(held.buttons) || !byte(pointer) ||
      (pointer & ~(kPointerKnown | kPointerInside)) != 0 || !int32Varint(held.pointer.x) ||
      !int32Varint(held.pointer.y)) {
    return false;
  }
  held.pointer.known = (pointer & kPointerKnown) != 0;
  held.pointer.inside = (pointer & kPointerInside) != 0;
  return true;
}

// Parts that a pass does not carry keep what pass held before the call, so a caller reusing one
// Pass must go by the flags. At the end record pass is cleared and holds just the trailing
// readings.
Decoder::Next Decoder::next(Pass& pass) {
  uint8_t tag = 0;
  if (!byte(tag)) {
    return damaged("it ends without its end record (cut short, or the recording never ended)");
  }
  if ((tag >> kCountShift) == kCountFieldEnd) {
    uint64_t count = 0;
    // The shifted test lets in 0xF0 to 0xFF; only the exact end tag is taken, so stray low bits
    // count as damage.
    if (tag != kEndTag || !varint(count)) return damaged("a broken end record");
    if (count != passes_)
      return damaged("its end record counts " + std::to_string(count) + " passes, not " +
                     std::to_string(passes_));
    uint64_t trailing = 0;
    if (!varint(trailing) || trailing > kMostReadingsPerPass) return damaged("a broken end record");
    pass = {};
    if (!readings(pass.readings, trailing)) return damaged("a clock reading is cut short");
    uint32_t sum = kChecksumStart;
    // Sums the bytes up to the stored checksum, the same span the encoder summed. Passes have been
    // handed out long before this point, so whoever needs the whole file verified first runs
    // check().
    for (std::size_t i = 0; i < at_; ++i) sum = checksumStep(sum, static_cast<uint8_t>(bytes_[i]));
    uint32_t stored = 0;
    for (int i = 0; i < kChecksumBytes; ++i) {
      uint8_t b = 0;
      if (!byte(b)) return damaged("its checksum is cut short");
      stored |= static_cast<uint32_t>(b) << (8 * i);
    }
    if (stored != sum) return damaged("its checksum does not match its contents");
    if (at_ != bytes_.size()) return damaged("bytes follow its end record");
    return Next::End;
  }
  uint64_t count = tag >> kCountShift;
  // The varint replaces the 14 from the tag. A count below 14 belongs in the tag itself, so here
  // it would be a second spelling and is refused.
  if (count == kCountInVarint && (!varint(count) || count < kCountInVarint)) {
    return damaged("a broken reading count");
  }
  if (count > kMostReadingsPerPass) return damaged("more clock readings than a pass can have");
  if (!readings(pass.readings, count)) return damaged("a clock reading is cut short");
  pass.eventTaken = (tag & kTagEvent) != 0;
  if (pass.eventTaken) {
    int32_t words[kEventWords];
    for (int32_t& word : words) {
      if (!int32Varint(word)) return damaged("an event is cut short");
    }
    std::memcpy(&pass.event, words, sizeof(words));
  }
  pass.heldChanged = (tag & kTagHeld) != 0;
  if (pass.heldChanged && !held(pass.held)) return damaged("a broken input record");
  pass.framesChanged = (tag & kTagFrames) != 0;
  if (pass.framesChanged) {
    uint64_t delta = 0;
    if (!varint(delta) || delta > UINT32_MAX) return damaged("a broken frame count");
    lastFramesShown_ += static_cast<uint32_t>(delta);
    pass.framesShown = lastFramesShown_;
  }
  pass.hasChecksum = (tag & kTagChecksum) != 0;
  if (pass.hasChecksum) {
    pass.frameChecksum = 0;
    for (int i = 0; i < kFrameChecksumBytes; ++i) {
      uint8_t b = 0;
      if (!byte(b)) return damaged("a frame checksum is cut short");
      pass.frameChecksum |= static_cast<uint64_t>(b) << (8 * i);
    }
  }
  // Counted once the whole pass is read, so damaged() names the pass being read and the end
  // record's count can be compared.
  ++passes_;
  return Next::Pass;
}

std::string check(std::string_view bytes, Header* header) {
  Decoder decoder(bytes);
  Header read;
  if (!decoder.header(read)) return decoder.error();
  if (header != nullptr) *header = read;
  Pass pass;
  // Ends on any input: each pass uses up at least its tag byte, and running out of bytes is
  // reported as damage. An empty string means that the file is whole.
  for (;;) {
    switch (decoder.next(pass)) {
      case Decoder::Next::Pass:
        break;
      case Decoder::Next::End:
        return {};
      case Decoder::Next::Damaged:
        return decoder.error();
    }
  }
}

}  // namespace eng::replay

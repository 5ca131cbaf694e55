// Random integers from a range, computed exactly in integer arithmetic so that every platform
// gives the same result for the same generator state.
#include <cstdint>

#include <engine/engine.h>

namespace {
constexpr double kTwoTo32 = 4294967296.0;  // rtRandom returns a 32-bit word * 2^-32
constexpr uint64_t kLow32 = 0xFFFFFFFFu;
constexpr int32_t kWordBits = 32;
constexpr float kDraw = 1.0f;    // rtRandom: draw the next value
constexpr float kRepeat = 0.0f;  // rtRandom: the last value again

// The word behind the next value; exact, since a 32-bit word fits a double's mantissa.
uint64_t drawWord() {
  return static_cast<uint64_t>(rtRandom(kDraw) * kTwoTo32);
}

// floor(w * n / 2^32) for one word; |w * n| < 2^63, and >> on a negative value rounds toward
// minus infinity, which is the floor.
int64_t scaleOneWord(uint64_t word, int64_t n) {
  return (static_cast<int64_t>(word) * n) >> kWordBits;
}

// floor(f * n) for the 64-bit fraction f = (high * 2^32 + low) / 2^64 and 0 < |n| <= 2^32.
// The 96-bit product is formed from two 64-bit partial products, neither of which can wrap.
int64_t scaleTwoWords(uint64_t high, uint64_t low, int64_t n) {
  const uint64_t magnitude = n < 0 ? static_cast<uint64_t>(-n) : static_cast<uint64_t>(n);
  const uint64_t lowPart = low * magnitude;
  const uint64_t upper = high * magnitude + (lowPart >> kWordBits);
  const auto whole = static_cast<int64_t>(upper >> kWordBits);
  if (n > 0) return whole;
  const bool exact = (upper & kLow32) == 0 && (lowPart & kLow32) == 0;
  return -(whole + (exact ? 0 : 1));
}
}  // namespace

int32_t randomInRange(int32_t low, int32_t high) {
  // Up to 2^32 in magnitude: int64, so no signed overflow.
  const int64_t n = static_cast<int64_t>(high) - low + 1;
  int64_t offset = 0;
  if (n >= INT32_MIN && n <= INT32_MAX) {
    offset = scaleOneWord(drawWord(), n);
  } else {
    // One word cannot spread evenly over more than 2^31 values (some would get two words,
    // others one), so a wide range takes 64 bits.
    const uint64_t highWord = drawWord();
    offset = scaleTwoWords(highWord, drawWord(), n);
  }
  // Within low .. high, or high + 1 .. low for reversed ranges: always an int32.
  return static_cast<int32_t>(low + offset);
}

int32_t lastRandomRounded() {
  return rtRoundToInt(rtRandom(kRepeat));
}

// The MT19937 generator with the runtime's own seeding.
#include <array>
#include <cmath>

#include <engine/rt.h>
#include "platform/runtime/replay_hooks.h"
#include "platform/runtime/rt_testing.h"

namespace {

// Parameters of MT19937.
constexpr int kStateWords = 624;
constexpr int kShift = 397;
constexpr uint32_t kMatrix = 0x9908B0DFu;
constexpr uint32_t kUpperMask = 0x80000000u;
constexpr uint32_t kLowerMask = 0x7FFFFFFFu;

// The seeding recurrence (a linear congruential step), not the generator's own.
constexpr uint32_t kSeedMultiplier = 1664525u;
constexpr uint32_t kSeedIncrement = 1013904223u;

// 2^32 and 2^-32 as doubles.
constexpr double kTwoTo32 = 4294967296.0;
constexpr double kTwoToMinus32 = 1.0 / kTwoTo32;

struct Generator {
  std::array<uint32_t, kStateWords> words{};
  int next = kStateWords;  // kStateWords: the next draw rebuilds the whole state
  double last = 0.0;
};

// Zero-initialised before any code runs; the runtime's start-up seeds it.
constinit Generator generator;
// >= 0: the seed a test gave for the next rtRandomize (rtSetTestSeed).
constinit int64_t testSeed = -1;
// The word of the last seeding, which a recording keeps.
constinit uint32_t lastSeedWord = 0;

// Low 32 bits of the seed truncated toward zero. fmod is exact, so huge seeds keep their
// true low bits; NaN and infinities have none and count as 0.
uint32_t seedWord(double seed) {
  if (!std::isfinite(seed)) return 0;
  double low = std::fmod(std::trunc(seed), kTwoTo32);
  if (low < 0) low += kTwoTo32;
  return static_cast<uint32_t>(low);
}

void seed(uint32_t word0) {
  lastSeedWord = word0;
  generator.words[0] = word0;
  for (int i = 1; i < kStateWords; ++i) {
    generator.words[i] = generator.words[i - 1] * kSeedMultiplier + kSeedIncrement;
  }
  generator.next = kStateWords;
}

void twist() {
  auto& w = generator.words;
  for (int i = 0; i < kStateWords; ++i) {
    const uint32_t y = (w[i] & kUpperMask) | (w[(i + 1) % kStateWords] & kLowerMask);
    w[i] = w[(i + kShift) % kStateWords] ^ (y >> 1) ^ ((y & 1u) != 0 ? kMatrix : 0u);
  }
  generator.next = 0;
}

uint32_t nextWord() {
  if (generator.next >= kStateWords) twist();
  uint32_t y = generator.words[generator.next++];
  y ^= y >> 11;
  y ^= (y << 7) & 0x9D2C5680u;
  y ^= (y << 15) & 0xEFC60000u;
  y ^= y >> 18;
  return y;
}

}  // namespace

void rtRandomize(double seedValue, int32_t /*algorithm*/) {
  if (testSeed >= 0) {
    seed(static_cast<uint32_t>(testSeed));  // the low 32 bits, as of any seed
    testSeed = -1;
    return;
  }
  seed(seedWord(seedValue));
}

double rtRandom(float n) {
  if (n != 0.0f) generator.last = nextWord() * kTwoToMinus32;
  return generator.last;
}

namespace eng {

void rtSetTestSeed(int64_t seed) {
  testSeed = seed;
}

uint32_t rtLastSeed() {
  return lastSeedWord;
}

void rtResetRandom() {
  testSeed = -1;
  seed(0);
  generator.last = 0.0;
}

}  // namespace eng

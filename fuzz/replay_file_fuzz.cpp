// Fuzzes the replay file's reader with whole files. Whatever the bytes:
//   - decoding reads only inside them and ends with a pass count and a verdict;
//   - a file that check() takes decodes to records that the encoder writes back to exactly
//     the same bytes (each record has one spelling), and check() agrees with the decoder.
// The first input byte chooses whether the harness first mends the checksum in the last
// four bytes, so that inputs reach the end record's other checks and the round trip.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "platform/window/replay_format.h"

namespace {

// FNV-1a, 32 bits, as the file's checksum.
constexpr uint32_t kChecksumStart = 2166136261u;
constexpr uint32_t kChecksumPrime = 16777619u;
constexpr std::size_t kChecksumBytes = 4;

void mendChecksum(std::string& bytes) {
  if (bytes.size() < kChecksumBytes) return;
  uint32_t sum = kChecksumStart;
  const std::size_t covered = bytes.size() - kChecksumBytes;
  for (std::size_t i = 0; i < covered; ++i)
    sum = (sum ^ static_cast<uint8_t>(bytes[i])) * kChecksumPrime;
  for (std::size_t i = 0; i < kChecksumBytes; ++i) {
    bytes[covered + i] = static_cast<char>(sum >> (8 * i));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  if ((data[0] & 1) != 0) mendChecksum(bytes);

  eng::replay::Decoder decoder(bytes);
  eng::replay::Header header;
  const std::string verdict = eng::replay::check(bytes, nullptr);
  if (!decoder.header(header)) {
    FUZZ_CHECK(!verdict.empty());
    return 0;
  }
  eng::replay::Encoder encoder;
  encoder.header(header);
  eng::replay::Pass pass;
  for (;;) {
    const eng::replay::Decoder::Next next = decoder.next(pass);
    if (next == eng::replay::Decoder::Next::Damaged) {
      FUZZ_CHECK(verdict == decoder.error());
      return 0;
    }
    if (next == eng::replay::Decoder::Next::End) break;
    encoder.pass(pass);
  }
  FUZZ_CHECK(verdict.empty());
  encoder.end(pass.readings);
  FUZZ_CHECK(std::string_view(reinterpret_cast<const char*>(encoder.bytes().data()),
                              encoder.bytes().size()) == bytes);
  FUZZ_CHECK(encoder.passes() == decoder.passes());
  return 0;
}

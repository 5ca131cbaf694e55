/*
 * Turns pixels back into characters: each cell becomes one ink bit per pixel, packed into a 64-bit
 * key and looked up in a hash index of the font. decodeText calls decodeTextRow for each text row,
 * which calls matchGlyph for each cell. That index is the only shared state and is not modified
 * once built.
 */
#include "platform/text/text_decode.h"

#include <array>
#include <unordered_map>

#include "platform/text/glyphs_cp437.h"

namespace eng {

namespace {

constexpr uint8_t kFirstPrintableAscii = 0x20;
constexpr uint8_t kLastPrintableAscii = 0x7E;
constexpr uint32_t kColourBits = 0x00FFFFFF;

// Eight rows of eight bits fill the key exactly, row 0 in the top byte, so equal keys mean
// identical shapes.
uint64_t glyphKey(const uint8_t rows[kGlyphSize]) {
  uint64_t key = 0;
  for (int32_t y = 0; y < kGlyphSize; ++y) {
    key = (key << 8) | rows[y];
  }
  return key;
}

// Built once on first use; function-local statics initialise thread-safely.
const std::unordered_map<uint64_t, uint8_t>& glyphIndex() {
  static const std::unordered_map<uint64_t, uint8_t> index = [] {
    std::unordered_map<uint64_t, uint8_t> built;
    // emplace keeps the first code seen for a shape, so insert in order of preference.
    for (int32_t code = kFirstPrintableAscii; code <= kLastPrintableAscii; ++code) {
      built.emplace(glyphKey(kGlyphsCp437[code]), static_cast<uint8_t>(code));
    }
    // Ascending order makes the lowest code win among the rest; printable codes come round again,
    // but emplace leaves their entries alone.
    for (int32_t code = 0; code < kGlyphCount; ++code) {
      built.emplace(glyphKey(kGlyphsCp437[code]), static_cast<uint8_t>(code));
    }
    return built;
  }();
  return index;
}

}  // namespace

int32_t matchGlyph(const uint8_t rows[8]) {
  const auto& index = glyphIndex();
  const auto found = index.find(glyphKey(rows));
  return found == index.end() ? -1 : found->second;
}

std::string decodeTextRow(const uint32_t* pixels, int32_t width, int32_t height, int32_t pitch,
                          int32_t row, char unmatched, uint32_t paper) {
  std::string text;
  // Only whole cells count: height 20 has rows 0 and 1, so row 2 returns empty.
  if (pixels == nullptr || width < kGlyphSize || pitch < width || row < 0 ||
      row >= height / kGlyphSize) {
    return text;
  }
  const int32_t columns = width / kGlyphSize;
  text.reserve(static_cast<size_t>(columns));
  for (int32_t column = 0; column < columns; ++column) {
    std::array<uint8_t, kGlyphSize> rows{};
    for (int32_t y = 0; y < kGlyphSize; ++y) {
      const uint32_t* line =
          pixels + static_cast<size_t>(row * kGlyphSize + y) * static_cast<size_t>(pitch) +
          static_cast<size_t>(column) * kGlyphSize;
      for (int32_t x = 0; x < kGlyphSize; ++x) {
        if ((line[x] & kColourBits) != (paper & kColourBits)) {
          // x = 0 sets 0x80 and x = 7 sets 0x01, matching the font's bit order.
          rows[y] |= static_cast<uint8_t>(0x80u >> x);
        }
      }
    }
    const int32_t code = matchGlyph(rows.data());
    text.push_back(code < 0 ? unmatched : static_cast<char>(code));
  }
  // For an all-space row the search gives npos, and npos + 1 wraps to 0, so everything is erased.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

std::vector<std::string> decodeText(const uint32_t* pixels, int32_t width, int32_t height,
                                    int32_t pitch, char unmatched, uint32_t paper) {
  std::vector<std::string> rows;
  // A negative height must stop here: -8 would give count -1, a huge size_t for reserve.
  if (pixels == nullptr || height <= 0) {
    return rows;
  }
  const int32_t count = height / kGlyphSize;
  rows.reserve(static_cast<size_t>(count));
  for (int32_t row = 0; row < count; ++row) {
    rows.push_back(decodeTextRow(pixels, width, height, pitch, row, unmatched, paper));
  }
  return rows;
}

}  // namespace eng

#include "platform/text/text_decode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/text/text_layer.h"

namespace eng {

namespace {

// Paints a glyph's bits into cell (column, row) of a buffer with the given pitch.
void paint(std::vector<uint32_t>& pixels, int32_t pitch, int32_t column, int32_t row,
           const uint8_t bits[8], uint32_t ink) {
  for (int32_t y = 0; y < 8; ++y) {
    for (int32_t x = 0; x < 8; ++x) {
      pixels[static_cast<size_t>(row * 8 + y) * pitch + column * 8 + x] =
          (bits[y] & (0x80 >> x)) != 0 ? ink : kTextPaper;
    }
  }
}

// The glyph of a character; a plain char may be signed, so it is not an index.
const uint8_t* glyph(char c) {
  return kGlyphsCp437[static_cast<unsigned char>(c)];
}

TEST(TextDecode, EveryGlyphReadsBackAsItsOwnCodeExceptTheBlanks) {
  // Only 0x00, space and 0xFF share a shape, so screenshots decode without ambiguity.
  for (int32_t code = 0; code < kGlyphCount; ++code) {
    const int32_t expected = code == 0x00 || code == 0xFF ? ' ' : code;
    EXPECT_EQ(matchGlyph(kGlyphsCp437[code]), expected) << code;
  }
}

TEST(TextDecode, PrintableAsciiRoundTripsThroughTheLayer) {
  std::string ascii;
  for (char c = 0x21; c <= 0x7E; ++c) {
    ascii.push_back(c);
  }
  std::vector<uint32_t> pixels(640 * 480, kTextPaper);
  TextLayer layer(pixels.data(), 640, 480);
  layer.write(ascii + "\r\n  two  spaces  \r\n\r\nlast");
  const std::vector<std::string> rows = decodeText(pixels.data(), 640, 480);
  ASSERT_EQ(rows.size(), 60u);
  EXPECT_EQ(rows[0], ascii.substr(0, 80));
  EXPECT_EQ(rows[1], ascii.substr(80));
  EXPECT_EQ(rows[2], "  two  spaces");
  EXPECT_EQ(rows[3], "");
  EXPECT_EQ(rows[4], "last");
  EXPECT_EQ(rows[59], "");
}

TEST(TextDecode, ReadsHighCodesAsBytes) {
  std::vector<uint32_t> pixels(16 * 8, kTextPaper);
  TextLayer layer(pixels.data(), 16, 8);
  layer.write("\xC9\xDB");
  EXPECT_EQ(decodeTextRow(pixels.data(), 16, 8, 16, 0), "\xC9\xDB");
}

TEST(TextDecode, AnyNonBlackColourIsInkAndAlphaIsIgnored) {
  std::vector<uint32_t> pixels(24 * 8, 0xFF000000);  // opaque black
  paint(pixels, 24, 0, 0, glyph('H'), 0x00010000);
  paint(pixels, 24, 1, 0, glyph('i'), 0xFF0000FF);
  EXPECT_EQ(decodeTextRow(pixels.data(), 24, 8, 24, 0), "Hi");
}

TEST(TextDecode, UnmatchedCellsAreMarkedAndNotTrimmed) {
  std::vector<uint32_t> pixels(32 * 8, kTextPaper);
  const uint8_t noise[8] = {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x80};
  ASSERT_EQ(matchGlyph(noise), -1);
  paint(pixels, 32, 0, 0, glyph('o'), kTextInk);
  paint(pixels, 32, 2, 0, noise, kTextInk);
  EXPECT_EQ(decodeTextRow(pixels.data(), 32, 8, 32, 0), "o ?");
  EXPECT_EQ(decodeTextRow(pixels.data(), 32, 8, 32, 0, '#'), "o #");
}

TEST(TextDecode, HonoursPitchAndIgnoresPaddingAndPartialCells) {
  // 2 whole columns plus 3 stray pixels, padded to a pitch of 24; 1 row plus 5 stray rows.
  constexpr int32_t kWidth = 19, kHeight = 13, kPitch = 24;
  std::vector<uint32_t> pixels(static_cast<size_t>(kPitch) * kHeight, kTextInk);
  paint(pixels, kPitch, 0, 0, glyph('o'), kTextInk);
  paint(pixels, kPitch, 1, 0, glyph('k'), kTextInk);
  EXPECT_EQ(decodeText(pixels.data(), kWidth, kHeight, kPitch), (std::vector<std::string>{"ok"}));
  EXPECT_EQ(decodeTextRow(pixels.data(), kWidth, kHeight, kPitch, 1), "");
  EXPECT_EQ(decodeTextRow(pixels.data(), kWidth, kHeight, kPitch, -1), "");
  EXPECT_EQ(decodeTextRow(pixels.data(), kWidth, kHeight, kWidth - 1, 0), "");  // bad pitch
  EXPECT_TRUE(decodeText(nullptr, 640, 480).empty());
}

}  // namespace

}  // namespace eng

// The PNG writer, read back by a decoder of its own: chunk CRCs, the stored zlib stream with
// its Adler-32, and the packed rows unpacked to pixels that must match exactly.
#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/demo_tour/png_writer.h"

namespace {

// Reads four bytes, most significant first, as PNG stores its lengths, sizes and CRCs: 00 00 01 2C
// gives 300. The index is not checked, so bytes must hold at least at + 4 characters.
uint32_t bigEndian(const std::string& bytes, size_t at) {
  uint32_t value = 0;
  for (size_t i = 0; i < 4; ++i) {
    // Plain char may be signed; without the cast a byte such as 0xFF would widen to all ones and
    // overwrite the bytes already gathered.
    value = (value << 8) | static_cast<uint8_t>(bytes[at + i]);
  }
  return value;
}

// Gives a byte as 0 to 255 whatever the sign of char, so that shifts and comparisons work on its
// real value. Like bigEndian it does not check the index.
uint8_t byteAt(const std::string& bytes, size_t at) {
  return static_cast<uint8_t>(bytes[at]);
}

// Bit by bit with a mask, no table, so it shares no mistake with the writer's.
uint32_t crc32Bitwise(const std::string& bytes) {
  // Starting from all ones, and not zero, makes leading zero bytes change the result.
  uint32_t crc = ~0U;
  for (const char byte : bytes) {
    crc ^= static_cast<uint8_t>(byte);
    for (int bit = 0; bit < 8; ++bit) {
      // 0U - (crc & 1) is all ones when the bit shifted out is 1 and zero otherwise, so the
      // polynomial is mixed in only for a 1.
      crc = (crc >> 1) ^ (0xEDB88320U & (0U - (crc & 1)));
    }
  }
  return ~crc;
}

// The low half is 1 plus the sum of the bytes, the high half the sum of all the values the low
// half took. "a" (0x61) gives 98 in both, 0x00620062; no bytes give 1.
uint32_t adler32(const std::string& bytes) {
  uint64_t a = 1;
  uint64_t b = 0;
  for (const char byte : bytes) {
    a += static_cast<uint8_t>(byte);
    b += a;
    a %= 65521;
    b %= 65521;
  }
  return static_cast<uint32_t>((b << 16) | a);
}

// What decode finds in a file. After a failure that ends decoding early, the fields not reached
// keep their zeros. Pixels are 0xRRGGBB for both colour types, and paletteSize counts entries, not
// bytes.
struct Decoded {
  uint8_t depth = 0;
  uint8_t colourType = 0;
  size_t paletteSize = 0;
  size_t storedBlocks = 0;
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint32_t> pixels;
};

// Inflates a zlib stream that holds only stored blocks; fails the test on anything else.
std::string inflateStored(const std::string& stream, size_t& blocks) {
  std::string raw;
  // Two header bytes and four of checksum are the least a stream can have. The header read as one
  // big-endian number must divide by 31: 0x7801 is 30721, or 31 * 991.
  if (stream.size() < 6 || byteAt(stream, 0) != 0x78 ||
      (byteAt(stream, 0) * 256 + byteAt(stream, 1)) % 31 != 0) {
    ADD_FAILURE() << "no zlib header";
    return raw;
  }
  size_t at = 2;
  bool last = false;
  while (!last) {
    // A stored block's header is five bytes: one of flags, two of LEN and two of NLEN.
    if (at + 5 > stream.size()) {
      ADD_FAILURE() << "stream ends inside a block header";
      return raw;
    }
    // The lowest bit marks the final block. The bits above it are the block type, 0 for stored,
    // and padding up to the byte boundary, so the next line wants all of them zero.
    last = (byteAt(stream, at) & 1) != 0;
    EXPECT_EQ(byteAt(stream, at) >> 1, 0) << "not a stored block";
    // Low byte first, unlike the numbers in PNG chunks. Sixteen bits limit a block to 65535 bytes,
    // which is why larger pictures need a second one.
    const size_t len = byteAt(stream, at + 1) | byteAt(stream, at + 2) << 8;
    const size_t nlen = byteAt(stream, at + 3) | byteAt(stream, at + 4) << 8;
    EXPECT_EQ(len ^ nlen, 0xFFFFu) << "NLEN is not the complement of LEN";
    at += 5;
    if (at + len > stream.size()) {
      ADD_FAILURE() << "block runs past the stream";
      return raw;
    }
    raw.append(stream, at, len);
    at += len;
    ++blocks;
  }
  // Just the checksum may follow the final block. It covers the unpacked data, not the stream, and
  // is stored high byte first.
  EXPECT_EQ(at + 4, stream.size()) << "bytes around the Adler-32";
  EXPECT_EQ(bigEndian(stream, at), adler32(raw));
  return raw;
}

// Walks the chunks, joins the image data, inflates it and turns each row into pixels. Most
// mismatches are recorded and decoding goes on; where going on would read out of range it returns
// what it has so far.
Decoded decode(const std::string& file) {
  Decoded image;
  EXPECT_EQ(file.substr(0, 8), std::string("\x89PNG\r\n\x1a\n"));
  std::vector<std::string> types;
  std::string palette;
  std::string stream;
  size_t at = 8;
  // Length, type and CRC take 12 bytes around the data. A shorter remainder ends the loop and is
  // reported by the size check after it.
  while (at + 12 <= file.size()) {
    const uint32_t length = bigEndian(file, at);
    if (at + 12 + length > file.size()) {
      ADD_FAILURE() << "chunk runs past the end";
      return image;
    }
    const std::string typed = file.substr(at + 4, 4 + length);
    // The CRC covers the type and the data but not the length field.
    EXPECT_EQ(bigEndian(file, at + 8 + length), crc32Bitwise(typed)) << typed.substr(0, 4);
    const std::string type = typed.substr(0, 4);
    const std::string data = typed.substr(4);
    types.push_back(type);
    if (type == "IHDR" && data.size() == 13) {
      image.width = static_cast<int32_t>(bigEndian(data, 0));
      image.height = static_cast<int32_t>(bigEndian(data, 4));
      image.depth = byteAt(data, 8);
      image.colourType = byteAt(data, 9);
      EXPECT_EQ(data.substr(10), std::string(3, '\0')) << "compression, filter, interlace";
    } else if (type == "PLTE") {
      palette = data;
    } else if (type == "IDAT") {
      stream += data;
    }
    at += 12 + length;
  }
  EXPECT_EQ(at, file.size()) << "bytes after the last chunk";
  const bool indexed = image.colourType == 3;
  // The whole list is compared, so a missing palette, a palette in an RGB picture or a second IDAT
  // fails.
  const std::vector<std::string> order =
      indexed ? std::vector<std::string>{"IHDR", "PLTE", "IDAT", "IEND"}
              : std::vector<std::string>{"IHDR", "IDAT", "IEND"};
  EXPECT_EQ(types, order);
  EXPECT_EQ(palette.size() % 3, 0u);
  image.paletteSize = palette.size() / 3;

  const std::string raw = inflateStored(stream, image.storedBlocks);
  const size_t w = static_cast<size_t>(image.width);
  // Indexed rows are rounded up to whole bytes: 13 pixels of 1 bit take (13 + 7) / 8 = 2.
  const size_t rowBytes = indexed ? (w * image.depth + 7) / 8 : w * 3;
  // Each row has a filter byte in front. This check also keeps the unchecked byteAt calls below
  // inside raw.
  if (raw.size() != static_cast<size_t>(image.height) * (1 + rowBytes)) {
    ADD_FAILURE() << "image data is " << raw.size() << " bytes";
    return image;
  }
  for (size_t y = 0; y < static_cast<size_t>(image.height); ++y) {
    const size_t row = y * (1 + rowBytes);
    EXPECT_EQ(byteAt(raw, row), 0) << "filter of row " << y;
    for (size_t x = 0; x < w; ++x) {
      if (!indexed) {
        const size_t p = row + 1 + x * 3;
        image.pixels.push_back(byteAt(raw, p) << 16 | byteAt(raw, p + 1) << 8 | byteAt(raw, p + 2));
        continue;
      }
      const size_t bit = x * image.depth;
      // The leftmost pixel sits in the highest bits. At depth 2, pixel 1 starts at bit 2, so the
      // byte is shifted right by 8 - 2 - 2 = 4 and masked with 3.
      const size_t entry = (byteAt(raw, row + 1 + bit / 8) >> (8 - image.depth - bit % 8)) &
                           ((1u << image.depth) - 1);
      // The depth can allow more indices than there are colours: three colours at 2 bits leave
      // index 3 without an entry.
      if (entry >= image.paletteSize) {
        ADD_FAILURE() << "index " << entry << " outside the palette";
        return image;
      }
      image.pixels.push_back(byteAt(palette, entry * 3) << 16 |
                             byteAt(palette, entry * 3 + 1) << 8 | byteAt(palette, entry * 3 + 2));
    }
  }
  return image;
}

// A file that cannot be opened reads as "", which the refusal test uses to see that none was left.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The process id in the name keeps test processes running side by side off each other's file.
class PngWriterTest : public ::testing::Test {
 protected:
  void TearDown() override { std::remove(path.c_str()); }
  const std::string path =
      ::testing::TempDir() + "png_writer_test_" + std::to_string(::getpid()) + ".png";
};

// One picture to write and the format the writer must choose for it.
struct Case {
  const char* what;
  int32_t width;
  int32_t height;
  uint32_t colours;  // distinct colours, laid out in turn along the rows
  uint8_t depth;
  uint8_t colourType;
  size_t storedBlocks;
};

TEST_F(PngWriterTest, PixelsReadBackExactly) {
  // The colour counts sit on both sides of each change of format: 2 to 3, 4 to 5, 16 to 17 and 256
  // to 257. The sizes do the same for blocks: 255 rows of 1 + 256 bytes are exactly 65535, while
  // 200 rows of 1 + 360 are 72200 and need two.
  const Case cases[] = {
      {"one colour", 3, 2, 1, 1, 3, 1},
      {"black and white, 13-pixel rows end mid-byte", 13, 4, 2, 1, 3, 1},
      {"three colours", 6, 3, 3, 2, 3, 1},
      {"four colours, 5-pixel rows end mid-byte", 5, 4, 4, 2, 3, 1},
      {"five colours", 8, 2, 5, 4, 3, 1},
      {"sixteen colours, 7-pixel rows end mid-byte", 7, 3, 16, 4, 3, 1},
      {"seventeen colours", 9, 2, 17, 8, 3, 1},
      {"256 colours", 16, 16, 256, 8, 3, 1},
      {"257 colours", 17, 16, 257, 8, 2, 1},
      {"rows of exactly one full stored block", 256, 255, 17, 8, 3, 1},
      {"RGB over two stored blocks", 120, 200, 1000, 8, 2, 2},
      {"indexed over two stored blocks", 300, 300, 200, 8, 3, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint32_t> pixels;
    // A picture needs at least as many pixels as colours, or the expected palette size would be
    // wrong: 17 x 16 gives 272 for 257 colours.
    for (int32_t i = 0; i < c.width * c.height; ++i) {
      // An odd multiplier keeps the low 24 bits distinct and spreads them over all channels.
      pixels.push_back((static_cast<uint32_t>(i) % c.colours * 2654435761U) & 0xFFFFFF);
    }
    // Stops here on failure, because the path is shared by all cases and the previous picture
    // would be decoded instead.
    ASSERT_EQ(writePng(path, pixels, c.width, c.height), "");
    const Decoded image = decode(readFile(path));
    EXPECT_EQ(image.width, c.width);
    EXPECT_EQ(image.height, c.height);
    EXPECT_EQ(image.depth, c.depth);
    EXPECT_EQ(image.colourType, c.colourType);
    EXPECT_EQ(image.paletteSize, c.colourType == 3 ? c.colours : 0u);
    EXPECT_EQ(image.storedBlocks, c.storedBlocks);
    EXPECT_EQ(image.pixels, pixels);
  }
}

TEST_F(PngWriterTest, RefusesWhatItCannotWrite) {
  EXPECT_NE(writePng(path, {1, 2, 3}, 2, 2), "") << "pixel count does not match the size";
  // Here the pixel count does match the size, so it is the empty picture itself that must be
  // refused.
  EXPECT_NE(writePng(path, {}, 0, 0), "");
  EXPECT_TRUE(readFile(path).empty()) << "a refused picture left a file";
  const std::string unwritable = writePng("/nonexistent-dir/picture.png", {0}, 1, 1);
  EXPECT_NE(unwritable.find("/nonexistent-dir/picture.png"), std::string::npos) << unwritable;
}

}  // namespace

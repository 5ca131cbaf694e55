// The PNG writer, read back chunk by chunk: CRCs, header and the inflated rows.
#include <gtest/gtest.h>
#include <zlib.h>

#include <unistd.h>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "png_writer.h"

namespace {

struct Chunk {
  std::string type;
  std::string data;
};

uint32_t bigEndian(const std::string& bytes, size_t at) {
  uint32_t value = 0;
  for (size_t i = 0; i < 4; ++i) {
    value = (value << 8) | static_cast<uint8_t>(bytes[at + i]);
  }
  return value;
}

// The file's chunks after the signature; fails the test on a bad length or CRC.
std::vector<Chunk> readChunks(const std::string& file) {
  std::vector<Chunk> chunks;
  EXPECT_EQ(file.substr(0, 8), std::string("\x89PNG\r\n\x1a\n"));
  size_t at = 8;
  while (at + 12 <= file.size()) {
    const uint32_t length = bigEndian(file, at);
    if (at + 12 + length > file.size()) {
      ADD_FAILURE() << "chunk runs past the end";
      break;
    }
    const std::string typed = file.substr(at + 4, 4 + length);
    const uint32_t crc = static_cast<uint32_t>(
        crc32(0L, reinterpret_cast<const Bytef*>(typed.data()), static_cast<uInt>(typed.size())));
    EXPECT_EQ(bigEndian(file, at + 8 + length), crc) << "CRC of " << typed.substr(0, 4);
    chunks.push_back({typed.substr(0, 4), typed.substr(4)});
    at += 12 + length;
  }
  EXPECT_EQ(at, file.size()) << "bytes after the last chunk";
  return chunks;
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class PngWriterTest : public ::testing::Test {
 protected:
  void TearDown() override { std::remove(path.c_str()); }
  const std::string path =
      ::testing::TempDir() + "png_writer_test_" + std::to_string(::getpid()) + ".png";
};

TEST_F(PngWriterTest, WritesRgbRowsThatInflateBack) {
  // 3 x 2: channels in distinct bytes, so a swapped order or a lost row shows.
  const std::vector<uint32_t> pixels = {0x00FF0000, 0x0000FF00, 0x000000FF,
                                        0x00123456, 0x00000000, 0x00FFFFFF};
  ASSERT_EQ(writePng(path, pixels, 3, 2), "");

  const std::vector<Chunk> chunks = readChunks(readFile(path));
  ASSERT_EQ(chunks.size(), 3u);
  EXPECT_EQ(chunks[0].type, "IHDR");
  EXPECT_EQ(chunks[0].data, std::string("\0\0\0\3\0\0\0\2\x08\x02\0\0\0", 13));
  EXPECT_EQ(chunks[1].type, "IDAT");
  EXPECT_EQ(chunks[2].type, "IEND");
  EXPECT_EQ(chunks[2].data, "");

  std::string raw(64, '\0');
  uLongf rawSize = raw.size();
  ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(raw.data()), &rawSize,
                       reinterpret_cast<const Bytef*>(chunks[1].data.data()),
                       static_cast<uLong>(chunks[1].data.size())),
            Z_OK);
  raw.resize(rawSize);
  EXPECT_EQ(raw, std::string("\0\xFF\0\0\0\xFF\0\0\0\xFF"
                             "\0\x12\x34\x56\0\0\0\xFF\xFF\xFF",
                             20));
}

TEST_F(PngWriterTest, RefusesWhatItCannotWrite) {
  EXPECT_NE(writePng(path, {1, 2, 3}, 2, 2), "") << "pixel count does not match the size";
  EXPECT_NE(writePng(path, {}, 0, 0), "");
  EXPECT_NE(writePng("/nonexistent-dir/picture.png", {0}, 1, 1), "");
  EXPECT_TRUE(readFile(path).empty()) << "a refused picture left a file";
}

}  // namespace

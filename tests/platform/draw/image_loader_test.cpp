// The image loader on files made here (PNG and BMP in the kinds the loader reads) and on
// damaged ones: every damaged file fails with its error value and a message, reads nothing
// past its bytes (each sits at the very end of its own allocation, for ASan), and never
// crashes.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <engine/image.h>

#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace {

using Bytes = std::vector<unsigned char>;

void append(void* context, void* data, int size) {
  auto* bytes = static_cast<Bytes*>(context);
  bytes->insert(bytes->end(), static_cast<unsigned char*>(data),
                static_cast<unsigned char*>(data) + size);
}

// A 3 x 2 picture with every channel different: red, green, blue / white, black, grey, and
// alpha 255, 128, 0 / 255, 255, 64 where the file keeps it.
const unsigned char kRgba[] = {255, 0,   0,   255, 0, 255, 0, 128, 0,   0,   255, 0,
                               255, 255, 255, 255, 0, 0,   0, 255, 128, 128, 128, 64};

Bytes png(int channels) {
  Bytes bytes;
  std::vector<unsigned char> pixels;
  for (int i = 0; i < 6; ++i) {
    for (int c = 0; c < channels; ++c) pixels.push_back(kRgba[i * 4 + c]);
  }
  stbi_write_png_to_func(append, &bytes, 3, 2, channels, pixels.data(), 3 * channels);
  return bytes;
}

Bytes bmp() {
  Bytes bytes;
  std::vector<unsigned char> pixels;
  for (int i = 0; i < 6; ++i) {
    for (int c = 0; c < 3; ++c) pixels.push_back(kRgba[i * 4 + c]);
  }
  stbi_write_bmp_to_func(append, &bytes, 3, 2, 3, pixels.data());
  return bytes;
}

// Loads bytes from the end of an allocation of exactly their size.
ImageLoad loadExact(const Bytes& bytes) {
  // A fresh block of exactly their size: one byte past the end is outside it.
  std::unique_ptr<unsigned char[]> exact(new unsigned char[bytes.empty() ? 1 : bytes.size()]);
  if (!bytes.empty()) std::memcpy(exact.get(), bytes.data(), bytes.size());
  return loadImageMemory(bytes.empty() ? nullptr : exact.get(), bytes.size());
}

uint32_t argb(int i, bool alpha) {
  const unsigned char* p = kRgba + i * 4;
  return (uint32_t{alpha ? p[3] : unsigned{255}} << 24) | (uint32_t{p[0]} << 16) |
         (uint32_t{p[1]} << 8) | p[2];
}

struct GoodCase {
  const char* name;
  Bytes bytes;
  bool alpha;
};

TEST(ImageLoader, ReadsPngAndBmpIntoArgbPixels) {
  const GoodCase cases[] = {
      {"PNG with alpha", png(4), true},
      {"PNG without alpha comes opaque", png(3), false},
      {"BMP", bmp(), false},
  };
  for (const GoodCase& c : cases) {
    SCOPED_TRACE(c.name);
    const ImageLoad load = loadExact(c.bytes);
    ASSERT_TRUE(load.ok()) << load.message;
    EXPECT_EQ(load.message, "");
    EXPECT_EQ(load.image.width, 3);
    EXPECT_EQ(load.image.height, 2);
    ASSERT_EQ(load.image.pixels.size(), 6u);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(load.image.pixels[i], argb(i, c.alpha)) << i;
    EXPECT_EQ(load.image.at(2, 1), argb(5, c.alpha));
  }
}

Bytes cut(Bytes bytes, size_t keep) {
  bytes.resize(keep);
  return bytes;
}

Bytes poked(Bytes bytes, size_t at, unsigned char value) {
  bytes[at] = value;
  return bytes;
}

// The four bytes at `at` set to value, lowest first or highest first. The bound is checked
// in plain sight: without it g++ -O3 warns of a write past the end of an inlined copy.
Bytes withWord(Bytes bytes, size_t at, uint32_t value, bool bigEndian) {
  if (at > bytes.size() || bytes.size() - at < 4) {
    ADD_FAILURE() << "a word at " << at << " of " << bytes.size() << " bytes";
    return bytes;
  }
  for (size_t i = 0; i < 4; ++i) {
    const size_t shift = 8 * (bigEndian ? 3 - i : i);
    bytes[at + i] = static_cast<unsigned char>(value >> shift);
  }
  return bytes;
}

// The little-endian word at `at` set to value.
Bytes word(Bytes bytes, size_t at, uint32_t value) {
  return withWord(bytes, at, value, false);
}

// The big-endian word at `at` set to value (PNG's order).
Bytes bigWord(Bytes bytes, size_t at, uint32_t value) {
  return withWord(bytes, at, value, true);
}

struct BadCase {
  const char* name;
  Bytes bytes;
  ImageError error;
};

TEST(ImageLoader, DamagedAndForeignDataFailsWithItsErrorAndReadsNothingPastIt) {
  const Bytes goodPng = png(4);
  const Bytes goodBmp = bmp();
  // PNG: 8-byte signature, IHDR chunk (length, "IHDR", width at 16, height at 20, ...).
  const BadCase cases[] = {
      {"no bytes", {}, ImageError::Unsupported},
      {"text", {'h', 'e', 'l', 'l', 'o'}, ImageError::Unsupported},
      {"a GIF header", {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0}, ImageError::Unsupported},
      {"PNG signature only", cut(goodPng, 8), ImageError::Corrupt},
      {"PNG cut inside IHDR", cut(goodPng, 20), ImageError::Corrupt},
      {"PNG cut before its image data", cut(goodPng, 33), ImageError::Corrupt},
      {"PNG cut inside its image data", cut(goodPng, goodPng.size() - 20), ImageError::Corrupt},
      {"PNG cut before its end chunk", cut(goodPng, goodPng.size() - 12), ImageError::Corrupt},
      {"PNG damaged signature", poked(goodPng, 1, 0x51), ImageError::Unsupported},
      {"PNG width 0", bigWord(goodPng, 16, 0), ImageError::Corrupt},
      {"PNG wider than the limit", bigWord(goodPng, 16, 1u << 20), ImageError::TooLarge},
      {"PNG 2^31 high", bigWord(goodPng, 20, 1u << 31), ImageError::TooLarge},
      {"PNG bad bit depth", poked(goodPng, 24, 3), ImageError::Corrupt},
      {"PNG bad colour type", poked(goodPng, 25, 7), ImageError::Corrupt},
      {"PNG compressed data damaged", poked(goodPng, 43, 0xFF), ImageError::Corrupt},
      {"PNG chunk length past the end", bigWord(goodPng, 33, 0x7FFFFFF0u), ImageError::Corrupt},
      {"PNG chunk length just past the end", bigWord(goodPng, 33, goodPng.size() - 33 - 11),
       ImageError::Corrupt},
      {"BMP header only", cut(goodBmp, 14), ImageError::Corrupt},
      {"BMP cut inside its pixels", cut(goodBmp, goodBmp.size() - 5), ImageError::Corrupt},
      {"BMP negative width", word(goodBmp, 18, 0xFFFFFFFDu), ImageError::Corrupt},
      {"BMP of height 0", word(goodBmp, 22, 0), ImageError::Corrupt},
      {"BMP huge height", word(goodBmp, 22, 0x00100000u), ImageError::TooLarge},
      {"BMP of height int32's lowest", word(goodBmp, 22, 0x80000000u), ImageError::TooLarge},
      {"BMP of height int32's highest", word(goodBmp, 22, 0x7FFFFFFFu), ImageError::TooLarge},
      {"BMP of width int32's lowest", word(goodBmp, 18, 0x80000000u), ImageError::Corrupt},
      {"BMP run-length coded, of height int32's lowest",
       word(word(goodBmp, 30, 1), 22, 0x80000000u), ImageError::TooLarge},
      {"BMP 5 bits per pixel", poked(goodBmp, 28, 5), ImageError::Corrupt},
      {"BMP pixels offset past the end", word(goodBmp, 10, 0x7FFFFFF0u), ImageError::Corrupt},
      // The decoder reads a negative compression value as raw rows.
      {"BMP cut short, compression negative",
       word(cut(goodBmp, goodBmp.size() - 5), 30, 0xFFFFFFF2u), ImageError::Corrupt},
  };
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.name);
    const ImageLoad load = loadExact(c.bytes);
    EXPECT_FALSE(load.ok());
    EXPECT_EQ(load.error, c.error) << load.message;
    EXPECT_NE(load.message, "");
    EXPECT_EQ(load.message.find('\n'), std::string::npos);
    EXPECT_TRUE(load.image.empty());
    EXPECT_EQ(load.image.width, 0);
  }
}

TEST(ImageLoader, ImagesOverThePixelLimitAreRefusedBeforeDecoding) {
  const Bytes bytes = png(4);
  EXPECT_TRUE(loadImageMemory(bytes.data(), bytes.size(), 6).ok());
  const ImageLoad over = loadImageMemory(bytes.data(), bytes.size(), 5);
  EXPECT_EQ(over.error, ImageError::TooLarge);
  EXPECT_EQ(over.message, "too large (3 x 2 pixels)");
  // A top-down BMP's header gives its height as negative.
  const Bytes topDown = word(bmp(), 22, static_cast<uint32_t>(-2));
  EXPECT_TRUE(loadImageMemory(topDown.data(), topDown.size(), 6).ok());
  EXPECT_EQ(loadImageMemory(topDown.data(), topDown.size(), 5).message, "too large (3 x 2 pixels)");
  // Sides past the limit are said as the file claims them, int32's lowest height included.
  EXPECT_EQ(loadExact(word(bmp(), 22, 0x80000000u)).message, "too large (3 x 2147483648 pixels)");
  EXPECT_EQ(loadExact(word(bmp(), 18, 16385)).message, "too large (16385 x 2 pixels)");
  // A header claiming 16384 x 16384 with no data behind it allocates nothing of that size.
  const ImageLoad claimed = loadExact(bigWord(bigWord(bytes, 16, 16384), 20, 16384));
  EXPECT_EQ(claimed.error, ImageError::TooLarge);
}

TEST(ImageLoader, FilesLoadAsTheirBytesDoAndAMissingOneSaysSo) {
  const std::string path = ::testing::TempDir() + "image_loader_test.png";
  const Bytes bytes = png(4);
  std::FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
  std::fclose(file);
  const ImageLoad load = loadImageFile(path);
  ASSERT_TRUE(load.ok()) << load.message;
  EXPECT_EQ(load.image.pixels, loadExact(bytes).image.pixels);
  std::remove(path.c_str());

  const ImageLoad missing = loadImageFile(path);
  EXPECT_EQ(missing.error, ImageError::NotFound);
  EXPECT_EQ(missing.message, path + ": cannot be opened");
  const ImageLoad folder = loadImageFile(::testing::TempDir());
  EXPECT_EQ(folder.error, ImageError::NotFound) << folder.message;
}

std::string writeFile(const std::string& name, const Bytes& bytes) {
  const std::string path = ::testing::TempDir() + name;
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) throw std::runtime_error(path + ": cannot be written");
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
  return path;
}

// Every argument image.h takes, at its extremes, gets the answer the header gives for it.
TEST(ImageLoader, ExtremeArgumentsGetTheirDefinedAnswers) {
  const Bytes good = png(4);
  const unsigned char oneByte = 'B';
  const std::string path = writeFile("image_loader_extremes.png", good);
  struct Case {
    const char* name;
    std::function<ImageLoad()> load;
    ImageError error;
    const char* message;  // null: not compared
  };
  const Case cases[] = {
      {"no data, no size", [] { return loadImageMemory(nullptr, 0); }, ImageError::Unsupported,
       "no image data"},
      {"no data, the largest size", [] { return loadImageMemory(nullptr, SIZE_MAX); },
       ImageError::Unsupported, "no image data"},
      {"a size no image data has, read not at all",
       [&] { return loadImageMemory(&oneByte, SIZE_MAX); }, ImageError::TooLarge,
       "image data larger than 2 GiB"},
      {"no pixels allowed", [&] { return loadImageMemory(good.data(), good.size(), 0); },
       ImageError::TooLarge, "too large (3 x 2 pixels)"},
      {"int64's lowest pixel limit",
       [&] { return loadImageMemory(good.data(), good.size(), INT64_MIN); }, ImageError::TooLarge,
       "too large (3 x 2 pixels)"},
      {"int64's highest pixel limit",
       [&] { return loadImageMemory(good.data(), good.size(), INT64_MAX); }, ImageError::None, ""},
      {"an empty path", [] { return loadImageFile(""); }, ImageError::NotFound,
       ": cannot be opened"},
      {"a path with a NUL byte, naming the file before it",
       [&] { return loadImageFile(path + std::string(1, '\0') + "x"); }, ImageError::NotFound,
       "a path with a NUL byte names no file"},
      {"a file with int64's lowest pixel limit", [&] { return loadImageFile(path, INT64_MIN); },
       ImageError::TooLarge, nullptr},
      {"a file with int64's highest pixel limit", [&] { return loadImageFile(path, INT64_MAX); },
       ImageError::None, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ImageLoad load = c.load();
    EXPECT_EQ(load.error, c.error) << load.message;
    if (c.message != nullptr) {
      EXPECT_EQ(load.message, c.message);
    }
    EXPECT_EQ(load.image.empty(), c.error != ImageError::None);
  }
  std::remove(path.c_str());
}

// A file is read only when it is a regular one, and only up to what an image of the pixel
// limit can take: it says so by its size, before a byte is read.
TEST(ImageLoader, FilesAreReadOnlyWhenRegularAndWithinTheLimit) {
#if defined(_WIN32)
  const std::string device = "NUL";
#else
  const std::string device = "/dev/zero";
#endif
  const ImageLoad endless = loadImageFile(device);
  EXPECT_EQ(endless.error, ImageError::NotFound);
  EXPECT_EQ(endless.message,
            device + ": not a regular file (a folder, a device or a pipe), not read");

  const std::string path = writeFile("image_loader_sparse.png", png(4));
#if !defined(_WIN32)
  // A claimed size past the limit: a sparse file of 64 GiB, which would take long to read.
  std::filesystem::resize_file(path, std::uintmax_t{1} << 36);
  const ImageLoad huge = loadImageFile(path);
  EXPECT_EQ(huge.error, ImageError::TooLarge);
  EXPECT_EQ(huge.message,
            path + ": larger than an image of 67108864 pixels can be (672137216 bytes)");
#endif
  // The limit follows the pixel limit: 10 bytes a pixel and 1 MiB.
  std::filesystem::resize_file(path, 10 * 100 + (1 << 20) + 1);
  EXPECT_EQ(loadImageFile(path, 100).message,
            path + ": larger than an image of 100 pixels can be (1049576 bytes)");
  std::filesystem::resize_file(path, 10 * 100 + (1 << 20));
  EXPECT_EQ(loadImageFile(path, 100).error, ImageError::None) << "read, zeros after the PNG";
  std::remove(path.c_str());
}

#if !defined(_WIN32)
// A pipe that starts like a PNG and whose writer keeps it open: the load does not wait for
// the writer. The writer gives up after a while, so a load that waits still ends, and fails.
TEST(ImageLoader, APipeIsNotReadAndItsWriterCannotHoldTheLoad) {
  const std::string path = ::testing::TempDir() + "image_loader_fifo";
  std::remove(path.c_str());
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  // Read and write: opening it so does not wait for a reader, and no write can fail.
  const int writer = ::open(path.c_str(), O_RDWR);
  ASSERT_GE(writer, 0);
  const Bytes image = png(4);
  const Bytes signature(image.begin(), image.begin() + 8);
  ASSERT_EQ(::write(writer, signature.data(), signature.size()), 8);
  std::atomic<bool> loaded{false};
  std::atomic<bool> gaveUp{false};
  std::thread holder([&] {
    for (int i = 0; i < 1000 && !loaded.load(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    gaveUp = !loaded.load();
    ::close(writer);
  });
  const ImageLoad load = loadImageFile(path);
  loaded = true;
  holder.join();
  EXPECT_FALSE(gaveUp.load()) << "the load waited for the pipe's writer";
  EXPECT_EQ(load.error, ImageError::NotFound);
  EXPECT_EQ(load.message, path + ": not a regular file (a folder, a device or a pipe), not read");
  std::remove(path.c_str());
}
#endif

}  // namespace

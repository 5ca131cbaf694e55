#include "png_writer.h"

#include <zlib.h>

#include <cerrno>
#include <cstring>
#include <fstream>

namespace {

// Larger sides cannot come from an X window and would overflow the row arithmetic below.
constexpr int32_t kMaxSide = 1 << 15;
// Bytes per pixel of 8-bit RGB.
constexpr size_t kRgbBytes = 3;
// PNG filter type "none", the byte that starts every row.
constexpr uint8_t kFilterNone = 0;

void appendBigEndian(std::string& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) {
    out.push_back(static_cast<char>((value >> shift) & 0xFF));
  }
}

// Length, type, data and the CRC over type and data.
void appendChunk(std::string& out, const char type[4], const std::string& data) {
  appendBigEndian(out, static_cast<uint32_t>(data.size()));
  const std::string typed = std::string(type, 4) + data;
  out += typed;
  appendBigEndian(out, static_cast<uint32_t>(crc32(0L, reinterpret_cast<const Bytef*>(typed.data()),
                                                   static_cast<uInt>(typed.size()))));
}

}  // namespace

std::string writePng(const std::string& path, const std::vector<uint32_t>& pixels, int32_t width,
                     int32_t height) {
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide ||
      pixels.size() != static_cast<size_t>(width) * static_cast<size_t>(height)) {
    return "no picture to write: " + std::to_string(width) + " x " + std::to_string(height) +
           " with " + std::to_string(pixels.size()) + " pixels";
  }
  std::string raw;
  raw.reserve(static_cast<size_t>(height) * (1 + static_cast<size_t>(width) * kRgbBytes));
  for (int32_t y = 0; y < height; ++y) {
    raw.push_back(static_cast<char>(kFilterNone));
    for (int32_t x = 0; x < width; ++x) {
      const uint32_t pixel =
          pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
      raw.push_back(static_cast<char>((pixel >> 16) & 0xFF));
      raw.push_back(static_cast<char>((pixel >> 8) & 0xFF));
      raw.push_back(static_cast<char>(pixel & 0xFF));
    }
  }
  uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
  std::string packed(packedSize, '\0');
  if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
                reinterpret_cast<const Bytef*>(raw.data()), static_cast<uLong>(raw.size()),
                Z_BEST_COMPRESSION) != Z_OK) {
    return "zlib could not compress the picture";
  }
  packed.resize(packedSize);

  std::string header;
  appendBigEndian(header, static_cast<uint32_t>(width));
  appendBigEndian(header, static_cast<uint32_t>(height));
  header += std::string{8, 2, 0, 0, 0};  // bit depth 8, RGB, deflate, no filter set, no interlace
  std::string file = "\x89PNG\r\n\x1a\n";
  appendChunk(file, "IHDR", header);
  appendChunk(file, "IDAT", packed);
  appendChunk(file, "IEND", "");

  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) {
    return "cannot write " + path + ": " + std::strerror(errno);
  }
  out.write(file.data(), static_cast<std::streamsize>(file.size()));
  out.close();
  if (!out) {
    return "cannot write " + path + ": " + std::strerror(errno);
  }
  return {};
}

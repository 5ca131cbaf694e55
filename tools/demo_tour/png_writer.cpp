#include "tools/demo_tour/png_writer.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <unordered_map>

namespace {

// Keeps the whole image stream inside one IDAT chunk: 8-bit RGB rows of this side come to
// about 805 MB, below a chunk's 2^31 - 1 byte length limit.
constexpr int32_t kMaxSide = 1 << 14;
// A palette holds at most this many entries.
constexpr size_t kMaxPaletteColours = 256;
// Bytes per pixel of 8-bit RGB, and per palette entry.
constexpr size_t kRgbBytes = 3;
// PNG filter type "none", the byte that starts every row.
constexpr uint8_t kFilterNone = 0;
// PNG colour types.
constexpr uint8_t kColourRgb = 2;
constexpr uint8_t kColourIndexed = 3;
// A stored deflate block's length field is 16 bits.
constexpr size_t kMaxStoredBlock = 65535;
// Adler-32 sums are taken modulo the largest prime below 2^16.
constexpr uint32_t kAdlerModulus = 65521;

constexpr uint64_t kMaxRaw = static_cast<uint64_t>(kMaxSide) * (1 + kMaxSide * kRgbBytes);
static_assert(kMaxRaw + (kMaxRaw / kMaxStoredBlock + 1) * 5 + 6 < (1ULL << 31),
              "the stored stream of the largest picture must fit one chunk");

// CRC-32 as PNG chunks use it (reflected polynomial 0xEDB88320), one table lookup per byte.
constexpr std::array<uint32_t, 256> kCrcTable = [] {
  std::array<uint32_t, 256> table{};
  for (uint32_t n = 0; n < table.size(); ++n) {
    uint32_t c = n;
    for (int bit = 0; bit < 8; ++bit) {
      c = (c & 1) != 0 ? 0xEDB88320U ^ (c >> 1) : c >> 1;
    }
    table[n] = c;
  }
  return table;
}();

// Runs the register over more bytes; start at 0xFFFFFFFF and invert the end result.
uint32_t crcUpdate(uint32_t crc, const std::string& bytes) {
  for (const char byte : bytes) {
    crc = kCrcTable[(crc ^ static_cast<uint8_t>(byte)) & 0xFF] ^ (crc >> 8);
  }
  return crc;
}

uint32_t adler32(const std::string& bytes) {
  uint32_t a = 1;
  uint32_t b = 0;
  for (const char byte : bytes) {
    a = (a + static_cast<uint8_t>(byte)) % kAdlerModulus;
    b = (b + a) % kAdlerModulus;
  }
  return (b << 16) | a;
}

void appendBigEndian(std::string& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) {
    out.push_back(static_cast<char>((value >> shift) & 0xFF));
  }
}

// A zlib stream of stored blocks: header (deflate, 32 KiB window, no dictionary, check bits),
// blocks of LEN, its complement NLEN and the bytes, then the Adler-32 of the raw bytes.
std::string storedZlib(const std::string& raw) {
  std::string out = "\x78\x01";
  out.reserve(raw.size() + raw.size() / kMaxStoredBlock * 5 + 16);
  size_t at = 0;
  do {
    const size_t length = std::min(kMaxStoredBlock, raw.size() - at);
    const bool last = at + length == raw.size();
    out.push_back(last ? '\x01' : '\x00');  // BFINAL, then BTYPE 00 (stored), byte aligned
    const uint16_t len = static_cast<uint16_t>(length);
    const uint16_t nlen = static_cast<uint16_t>(~len);
    out += {static_cast<char>(len & 0xFF), static_cast<char>(len >> 8),
            static_cast<char>(nlen & 0xFF), static_cast<char>(nlen >> 8)};
    out.append(raw, at, length);
    at += length;
  } while (at < raw.size());
  appendBigEndian(out, adler32(raw));
  return out;
}

// Length, type, data and the CRC over type and data.
void appendChunk(std::string& out, const char type[4], const std::string& data) {
  const std::string typeText(type, 4);
  appendBigEndian(out, static_cast<uint32_t>(data.size()));
  out += typeText;
  out += data;
  appendBigEndian(out, crcUpdate(crcUpdate(0xFFFFFFFFU, typeText), data) ^ 0xFFFFFFFFU);
}

// Each distinct colour's palette index in order of first appearance; empty once the picture
// has more colours than a palette holds.
std::unordered_map<uint32_t, uint8_t> paletteOf(const std::vector<uint32_t>& pixels,
                                                std::vector<uint32_t>& colours) {
  std::unordered_map<uint32_t, uint8_t> index;
  for (const uint32_t pixel : pixels) {
    const uint32_t colour = pixel & 0xFFFFFF;
    if (index.count(colour) != 0) {
      continue;
    }
    if (colours.size() == kMaxPaletteColours) {
      colours.clear();
      return {};
    }
    index.emplace(colour, static_cast<uint8_t>(colours.size()));
    colours.push_back(colour);
  }
  return index;
}

uint8_t bitDepthFor(size_t colours) {
  if (colours <= 2) {
    return 1;
  }
  if (colours <= 4) {
    return 2;
  }
  return colours <= 16 ? 4 : 8;
}

}  // namespace

std::string writePng(const std::string& path, const std::vector<uint32_t>& pixels, int32_t width,
                     int32_t height) {
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide ||
      pixels.size() != static_cast<size_t>(width) * static_cast<size_t>(height)) {
    return "no picture to write: " + std::to_string(width) + " x " + std::to_string(height) +
           " with " + std::to_string(pixels.size()) + " pixels";
  }
  const size_t w = static_cast<size_t>(width);
  std::vector<uint32_t> colours;
  const std::unordered_map<uint32_t, uint8_t> index = paletteOf(pixels, colours);
  const bool indexed = !colours.empty();
  const uint8_t depth = indexed ? bitDepthFor(colours.size()) : 8;
  const size_t rowBytes = indexed ? (w * depth + 7) / 8 : w * kRgbBytes;

  std::string raw(static_cast<size_t>(height) * (1 + rowBytes), '\0');
  for (size_t y = 0; y < static_cast<size_t>(height); ++y) {
    char* row = raw.data() + y * (1 + rowBytes);
    row[0] = static_cast<char>(kFilterNone);
    uint8_t* out = reinterpret_cast<uint8_t*>(row + 1);
    for (size_t x = 0; x < w; ++x) {
      const uint32_t colour = pixels[y * w + x] & 0xFFFFFF;
      if (indexed) {
        // Pixels fill each byte from its most significant bit down.
        const size_t bit = x * depth;
        out[bit / 8] |= static_cast<uint8_t>(index.at(colour) << (8 - depth - bit % 8));
      } else {
        out[x * kRgbBytes] = static_cast<uint8_t>(colour >> 16);
        out[x * kRgbBytes + 1] = static_cast<uint8_t>(colour >> 8);
        out[x * kRgbBytes + 2] = static_cast<uint8_t>(colour);
      }
    }
  }

  std::string header;
  appendBigEndian(header, static_cast<uint32_t>(width));
  appendBigEndian(header, static_cast<uint32_t>(height));
  // Bit depth, colour type, then deflate, adaptive filtering and no interlace.
  header +=
      {static_cast<char>(depth), static_cast<char>(indexed ? kColourIndexed : kColourRgb), 0, 0, 0};
  std::string file = "\x89PNG\r\n\x1a\n";
  appendChunk(file, "IHDR", header);
  if (indexed) {
    std::string palette;
    for (const uint32_t colour : colours) {
      palette += {static_cast<char>(colour >> 16), static_cast<char>(colour >> 8),
                  static_cast<char>(colour)};
    }
    appendChunk(file, "PLTE", palette);
  }
  appendChunk(file, "IDAT", storedZlib(raw));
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

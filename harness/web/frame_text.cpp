// Reads the text rows out of a canvas's pixels with the engine's own glyph table, for the web
// tests written in Python.
//
//   frame_text WIDTH HEIGHT < pixels.rgba
//
// Standard input: WIDTH x HEIGHT pixels of 4 bytes (R, G, B, A), row after row, as a canvas
// gives them. Standard output: each text row on a line of its own, trailing spaces removed;
// bytes outside printable ASCII and the backslash as \xNN, so every line is plain ASCII.
// Exit status 2 on bad arguments or short input.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/text/text_decode.h"

namespace {

// Printable ASCII, the range written as it is.
constexpr unsigned char kFirstPrintable = 0x20;
constexpr unsigned char kLastPrintable = 0x7E;

std::string escaped(const std::string& row) {
  std::string out;
  for (const char c : row) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= kFirstPrintable && byte <= kLastPrintable && byte != '\\') {
      out += c;
    } else {
      char code[5];
      std::snprintf(code, sizeof code, "\\x%02X", byte);
      out += code;
    }
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  const int32_t width = argc == 3 ? std::atoi(argv[1]) : 0;
  const int32_t height = argc == 3 ? std::atoi(argv[2]) : 0;
  if (width <= 0 || height <= 0) {
    std::fprintf(stderr, "usage: %s WIDTH HEIGHT < pixels.rgba\n", argv[0]);
    return 2;
  }
  const std::string bytes{std::istreambuf_iterator<char>(std::cin), {}};
  const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
  if (bytes.size() < count * 4) {
    std::fprintf(stderr, "frame_text: %zu bytes, %zu needed\n", bytes.size(), count * 4);
    return 2;
  }
  std::vector<uint32_t> pixels(count);
  for (size_t i = 0; i < count; ++i) {
    const auto channel = [&](size_t k) { return static_cast<uint8_t>(bytes[i * 4 + k]); };
    pixels[i] = (uint32_t{channel(0)} << 16) | (uint32_t{channel(1)} << 8) | channel(2);
  }
  for (const std::string& row : eng::decodeText(pixels.data(), width, height)) {
    std::cout << escaped(row) << '\n';
  }
  return 0;
}

// Writes a picture as a PNG file without a compression library: the image data goes into
// stored (uncompressed) deflate blocks, so the file stays small only through its pixel format.
// Up to 256 distinct colours make an indexed-colour file with the smallest bit depth that
// holds them (a black and white picture packs eight pixels into a byte); more make 8-bit RGB.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// pixels are 0x00RRGGBB (the top byte is ignored), width x height of them row after row.
// Returns an empty text on success, else why the file could not be written. Thread-safe.
std::string writePng(const std::string& path, const std::vector<uint32_t>& pixels, int32_t width,
                     int32_t height);

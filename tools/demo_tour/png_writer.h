// Writes a picture as a PNG file: 8-bit RGB, one IDAT chunk compressed with zlib.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// pixels are 0x00RRGGBB, width x height of them row after row. Returns an empty text on
// success, else why the file could not be written. Thread-safe.
std::string writePng(const std::string& path, const std::vector<uint32_t>& pixels, int32_t width,
                     int32_t height);

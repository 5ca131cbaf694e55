// The gfxOpenWindow cases every driver must answer alike. Each case starts with no window
// open, except where it says a window is open already.
#pragma once

#include <cstdint>

#include <engine/gfx.h>

struct OpenCase {
  const char* name;
  int32_t width;
  int32_t height;
  int32_t depth;
  int32_t pages;
  bool alreadyOpen;  // a window of 64 x 48 is open before the call
  int32_t result;
};

inline constexpr OpenCase kOpenCases[] = {
    {"the engine's own call", 640, 480, 32, 1, false, GfxResult::Ok},
    {"smallest", 1, 1, 32, 1, false, GfxResult::Ok},
    {"wide", 9000, 48, 32, 1, false, GfxResult::Ok},
    {"zero width", 0, 480, 32, 1, false, GfxResult::BadArgument},
    {"zero height", 640, 0, 32, 1, false, GfxResult::BadArgument},
    {"negative width", -640, 480, 32, 1, false, GfxResult::BadArgument},
    {"negative height", 640, -1, 32, 1, false, GfxResult::BadArgument},
    {"too wide", kMaxWindowSide + 1, 480, 32, 1, false, GfxResult::BadArgument},
    {"too high", 640, kMaxWindowSide + 1, 32, 1, false, GfxResult::BadArgument},
    {"16 bits", 640, 480, 16, 1, false, GfxResult::BadArgument},
    {"24 bits", 640, 480, 24, 1, false, GfxResult::BadArgument},
    {"depth 0", 640, 480, 0, 1, false, GfxResult::BadArgument},
    {"no pages", 640, 480, 32, 0, false, GfxResult::BadArgument},
    {"two pages", 640, 480, 32, 2, false, GfxResult::BadArgument},
    {"a second window", 640, 480, 32, 1, true, GfxResult::AlreadyOpen},
    {"a bad second window", 0, 480, 32, 1, true, GfxResult::BadArgument},
};

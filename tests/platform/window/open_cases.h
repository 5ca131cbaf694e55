// The gfxOpenWindow cases every driver must answer alike. Each case starts with no window
// open, except where it says a window is open already.
#pragma once

#include <cstdint>

#include <engine/gfx.h>

// One call and its answer. The last argument of gfxOpenWindow has no field here; checkOpenCases
// passes 0 for it. That check also derives from the row whether a window is open afterwards and
// how many text columns it has, width / 8, so the smallest window has 0.
struct OpenCase {
  const char* name;
  int32_t width;
  int32_t height;
  int32_t depth;
  int32_t pages;
  int32_t flags;
  // The first window must survive the refused call and keep its 64 / 8 = 8 text columns, so a row
  // with this set should not expect Ok.
  bool alreadyOpen;  // a window of 64 x 48 is open before the call
  int32_t result;
};

// When several things are wrong at once, the rows fix which answer wins: a bad size comes before
// unknown flags, and both come before AlreadyOpen. A zero width therefore gives BadArgument with
// flags of -1 and also with a window open, while flags of -1 on a second window give UnknownFlags.
// A known bit does not excuse an unknown one beside it.
inline constexpr OpenCase kOpenCases[] = {
    {"the engine's own call", 640, 480, 32, 1, WindowFlags::NoSwitch, false, GfxResult::Ok},
    {"smallest", 1, 1, 32, 1, WindowFlags::NoSwitch, false, GfxResult::Ok},
    {"wide", 9000, 48, 32, 1, WindowFlags::NoSwitch, false, GfxResult::Ok},
    {"zero width", 0, 480, 32, 1, WindowFlags::NoSwitch, false, GfxResult::BadArgument},
    {"zero height", 640, 0, 32, 1, WindowFlags::NoSwitch, false, GfxResult::BadArgument},
    {"negative width", -640, 480, 32, 1, WindowFlags::NoSwitch, false, GfxResult::BadArgument},
    {"negative height", 640, -1, 32, 1, WindowFlags::NoSwitch, false, GfxResult::BadArgument},
    {"too wide", kMaxWindowSide + 1, 480, 32, 1, WindowFlags::NoSwitch, false,
     GfxResult::BadArgument},
    {"too high", 640, kMaxWindowSide + 1, 32, 1, WindowFlags::NoSwitch, false,
     GfxResult::BadArgument},
    {"16 bits", 640, 480, 16, 1, WindowFlags::NoSwitch, false, GfxResult::BadArgument},
    {"24 bits", 640, 480, 24, 1, WindowFlags::NoSwitch, false, GfxResult::BadArgument},
    {"depth 0", 640, 480, 0, 1, WindowFlags::NoSwitch, false, GfxResult::BadArgument},
    {"no pages", 640, 480, 32, 0, WindowFlags::NoSwitch, false, GfxResult::BadArgument},
    {"two pages", 640, 480, 32, 2, WindowFlags::NoSwitch, false, GfxResult::BadArgument},
    {"a second window", 640, 480, 32, 1, WindowFlags::NoSwitch, true, GfxResult::AlreadyOpen},
    {"a bad second window", 0, 480, 32, 1, WindowFlags::NoSwitch, true, GfxResult::BadArgument},
    // Flags: every known bit together, none, and each kind of bit that names nothing.
    {"every known flag but full screen", 640, 480, 32, 1,
     WindowFlags::NoSwitch | WindowFlags::VSync | WindowFlags::FramePaced, false, GfxResult::Ok},
    {"no flags", 640, 480, 32, 1, 0, false, GfxResult::Ok},
    {"flags -1", 640, 480, 32, 1, -1, false, GfxResult::UnknownFlags},
    {"flag bit 2", 640, 480, 32, 1, 2 | WindowFlags::NoSwitch, false, GfxResult::UnknownFlags},
    {"flag bit 64", 640, 480, 32, 1, 64, false, GfxResult::UnknownFlags},
    {"the sign bit", 640, 480, 32, 1, INT32_MIN, false, GfxResult::UnknownFlags},
    {"int32's highest", 640, 480, 32, 1, INT32_MAX, false, GfxResult::UnknownFlags},
    {"unknown flags on a second window", 640, 480, 32, 1, -1, true, GfxResult::UnknownFlags},
    {"unknown flags and a bad size", 0, 480, 32, 1, -1, false, GfxResult::BadArgument},
};

// Input latency to the picture, for a 640 x 480 program that prints the demo's row for every
// mouse move (the demo, and the bare references in their printing mode, demo_row.h): an XTest
// move, then the window's picture read back from the X server until the row naming the
// move's position is on it. Wine's windows are X windows, so the same probe times the
// Windows programs under Wine.
//
// Two spacings between one move's row showing and the next move: 5 ms, as a steady stream
// of input spaced about one refresh period apart comes, and a period or more (10 to 20 ms,
// at random phases), as input comes to a window whose last frame went out a period ago.
//
// Thread rule: the caller's thread, with its own X connection and XTest injector.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "bench/probe_record.h"
#include "harness/x11/x_connection.h"
#include "harness/x11/xtest_input.h"
#include "platform/text/text_decode.h"

namespace bench {

inline constexpr int32_t kRowProgramWidth = 640;
inline constexpr int32_t kRowProgramHeight = 480;
inline constexpr int32_t kRowGlyph = 8;

// Between one move's row showing and the next move.
struct Spacing {
  std::chrono::milliseconds after;       // at least this long
  std::chrono::milliseconds randomUpTo;  // plus up to this much more, at random
  const char* name;                      // for the figure's text
};
inline constexpr Spacing kSpacedRightAfter{std::chrono::milliseconds(5),
                                           std::chrono::milliseconds(0), "moves 5 ms apart"};
inline constexpr Spacing kSpacedAPeriodApart{
    std::chrono::milliseconds(10), std::chrono::milliseconds(10), "moves 10 to 20 ms apart"};

// Text row `top` (pixel row) of the window as the X server shows it; "" when unreadable.
inline std::string textRowAt(x11::XConnection& x, ::Window window, int32_t top) {
  XImage* image =
      XGetImage(x.display(), window, 0, top, kRowProgramWidth, kRowGlyph, AllPlanes, ZPixmap);
  if (image == nullptr) return "";
  std::vector<uint32_t> pixels(static_cast<size_t>(kRowProgramWidth) * kRowGlyph);
  for (int y = 0; y < kRowGlyph; ++y) {
    const auto* line = reinterpret_cast<const uint32_t*>(image->data + y * image->bytes_per_line);
    for (int xx = 0; xx < kRowProgramWidth; ++xx) {
      pixels[static_cast<size_t>(y) * kRowProgramWidth + xx] = line[xx] & 0x00FFFFFFu;
    }
  }
  XDestroyImage(image);
  return eng::decodeTextRow(pixels.data(), kRowProgramWidth, kRowGlyph, kRowProgramWidth, 0);
}

// The first two numbers of a printed row.
inline std::optional<std::pair<int32_t, int32_t>> rowPosition(const std::string& row) {
  std::istringstream in(row);
  int32_t px = 0;
  int32_t py = 0;
  if (!(in >> px >> py)) return std::nullopt;
  return std::make_pair(px, py);
}

struct RowLatencies {
  std::vector<double> ms;  // one per move whose row showed
  int32_t lost = 0;        // moves whose row did not show in time
};

// Moves the pointer over the window (inside at box, on the screen) and times each move to its
// row on the screen. The first moves fill the 60 text rows, after which each new row is one
// of the last two (the demo's print scrolls at the line end, a bare text layer at the next
// byte); only the moves after them are timed.
inline RowLatencies rowLatencies(x11::XConnection& x, x11::XTestInput& input, ::Window window,
                                 const x11::Rect& box, const Spacing& spacing, int32_t moves,
                                 const char* name) {
  using Clock = std::chrono::steady_clock;
  // Moves that fill the text rows.
  constexpr int32_t kWarmUpMoves = 64;
  // Between warm-up moves: time for each to be printed.
  constexpr auto kWarmUpSpacing = std::chrono::milliseconds(15);
  // A move whose row has not shown by then counts as lost.
  constexpr auto kRowTimeout = std::chrono::milliseconds(500);
  constexpr int32_t kLastRowTop = kRowProgramHeight - kRowGlyph;
  constexpr int32_t kNextToLastRowTop = kRowProgramHeight - 2 * kRowGlyph;
  // The same phases in every run, for every program.
  std::mt19937 phases(1);
  std::uniform_int_distribution<int64_t> extraUs(0, spacing.randomUpTo.count() * 1000);
  RowLatencies out;
  x.focus(window);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  for (int32_t i = 0; i < kWarmUpMoves + moves; ++i) {
    // Distinct positions along a line inside the window, away from its edges.
    const int32_t px = 20 + (i * 7) % 600;
    const int32_t py = 40 + (i % 2) * 200;
    const int64_t sent = monotonicNs();
    input.moveTo(box.x + px, box.y + py);
    if (i < kWarmUpMoves - 1) {
      // Until the screen is full a new row is not yet among the last two: no wait for it.
      std::this_thread::sleep_for(kWarmUpSpacing);
      continue;
    }
    bool seen = false;
    std::string row;
    const auto until = Clock::now() + kRowTimeout;
    while (!seen && Clock::now() < until) {
      for (const int32_t top : {kLastRowTop, kNextToLastRowTop}) {
        row = textRowAt(x, window, top);
        const auto at = rowPosition(row);
        seen = at && at->first == px && at->second == py;
        if (seen) break;
      }
    }
    const double ms = static_cast<double>(monotonicNs() - sent) / 1e6;
    if (i == kWarmUpMoves - 1 && !seen) {
      std::fprintf(stderr, "%s: after the warm-up the last row reads \"%s\"\n", name, row.c_str());
    }
    if (i >= kWarmUpMoves) {
      if (seen) {
        out.ms.push_back(ms);
      } else if (++out.lost == 1) {
        std::fprintf(stderr, "%s: move %d to %d, %d not shown; the last row reads \"%s\"\n", name,
                     i, px, py, row.c_str());
      }
    }
    std::this_thread::sleep_for(spacing.after + std::chrono::microseconds(extraUs(phases)));
  }
  return out;
}

}  // namespace bench

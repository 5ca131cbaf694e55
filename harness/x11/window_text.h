// A window that runs the engine, read back from the X server as text: its pixels decoded
// cell by cell with the glyph table, the way a user reads the screen.
//
// Thread rule: that of the connection used.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "harness/x11/x_connection.h"

// Every text row of the window (height / 8), trailing blanks removed; empty when the
// window cannot be read.
std::vector<std::string> windowText(x11::XConnection& x, ::Window window);

// Every text row of a frameWidth x frameHeight frame shown scaled in picture, a part of the
// screen (a full-screen window), read back at the frame's own size; empty when unreadable.
std::vector<std::string> frameText(x11::XConnection& x, x11::Rect picture, int32_t frameWidth,
                                   int32_t frameHeight);

// Reads the window's text until done accepts it or timeout passes; returns the last text
// read either way, so a caller that times out can show what the window held.
std::vector<std::string> waitForText(
    x11::XConnection& x, ::Window window,
    const std::function<bool(const std::vector<std::string>&)>& done,
    std::chrono::milliseconds timeout);

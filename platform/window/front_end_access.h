// The front end seen from inside, for drivers and tests that need more than the game's gfx*
// calls give (the scripted driver reads the frame back for tests). Games never include it.
//
// Thread rule: the engine's thread.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/draw/canvas.h"
#include "platform/text/text_layer.h"
#include "platform/window/driver.h"
#include "platform/window/frame_buffer.h"

namespace eng::window_services {

// The frame, whether or not a window is open (no pixels then). Reading it does not count as
// handing the buffer to game code, so change tracking stays exact.
const FrameBuffer& frame();

// The front end as drivers see it; a driver with no window side (scripted) posts through
// it at any time, window open or not.
WindowHost& host();

// Back to the state at process start: the window closed as the exit step closes it (driver
// closed, frame freed), no events waiting, no display-mode list being walked.
void reset();

// Events waiting now.
int32_t pendingEvents();

// The text layer of the open window, null without one.
const TextLayer* textLayer();

// The window's title from now on (windowSetTitle); before a window opens, the title it
// opens with. Any thread: calls take turns, and the last one made is what the window shows.
void setTitle(std::string_view title);

// Whether the last gfxPollEvent took an event into *event.
bool tookIntoLastPoll(const InputEvent* event);

// gamepadRumble: the driver's rumble for pad number pad, strengths clamped to 0 to
// kPadAxisMax and the time to 0 or more; false without a window or that pad.
bool rumble(int32_t pad, int32_t lowFrequency, int32_t highFrequency, int32_t milliseconds);

// Drawing and text controls as printing does them: with a window open, runs paint over the
// frame and the text layer holding the frame lock (taken for the call unless the engine
// holds it already) and marks the rows it returns changed; without a window, nothing. The
// rows count even when the game has the raw buffer.
using PaintRoutine = PixelRows (*)(const Canvas& canvas, TextLayer& text, const void* context);
void paintFrame(PaintRoutine paint, const void* context);

template <typename Paint>
void paintFrame(const Paint& paint) {
  paintFrame(
      [](const Canvas& canvas, TextLayer& text, const void* context) {
        return (*static_cast<const Paint*>(context))(canvas, text);
      },
      &paint);
}

}  // namespace eng::window_services

// A replay's hold on the front end: the recorder (replay_recorder.cpp) watches what each
// pass takes, and a replay (the scripted driver's game_test::replay) gives it instead.
// replayRecord (<engine/replay.h>) starts whichever is installed.
//
// Thread rule: the engine's thread, as the gfx* operations; closing also on the thread that
// runs the exit sequence, once the engine's thread has stopped.
#pragma once

#include <cstdint>

#include <engine/gfx.h>

#include "platform/window/event_queue.h"
#include "platform/window/input_snapshot.h"

namespace eng {

class ReplayTap {
 public:
  ReplayTap() = default;
  virtual ~ReplayTap() = default;
  ReplayTap(const ReplayTap&) = delete;
  ReplayTap& operator=(const ReplayTap&) = delete;

  // replayRecord(path, flags) while this tap is installed: true when it starts (or had
  // started).
  virtual bool begin(const char* path, int32_t flags) = 0;
  // gfxPollEvent with a window open, in place of taking from the queue: true when an event
  // was put into *event. held is what input.h reads; framesShown the real count.
  virtual bool poll(EventQueue& queue, InputSnapshot& held, uint32_t framesShown,
                    InputEvent* event) = 0;
  // What gfxFramesShown gives, given the real count.
  virtual uint32_t framesShown(uint32_t real) = 0;
  // The window closes: at the end of the run or in the exit sequence.
  virtual void closing() = 0;
};

// Installs tap (null: none); the front end does not own it. Engine's thread.
void setReplayTap(ReplayTap* tap);
ReplayTap* replayTap();

// The flags the open window was opened with (gfxOpenWindow's, Fullscreen included).
int32_t openWindowFlags();

}  // namespace eng

// The scripted back-end's one state, shared by the gfx* operations and the scripted::
// controls. Engine's (test's) thread only, apart from the event queue's own lock.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "event_queue.h"
#include "scripted.h"
#include "text_layer.h"

namespace scripted {

struct State {
  State() = default;
  State(const State&) = delete;
  State& operator=(const State&) = delete;

  // The window: present exactly when frame is non-empty and text is engaged.
  bool open = false;
  int32_t width = 0;
  int32_t height = 0;
  // Never resized while open: gfxScreenBuffer's pointer and the text layer point into it.
  std::vector<uint32_t> frame;
  std::optional<TextLayer> text;
  bool locked = false;

  EventQueue events;
  std::function<void(int32_t poll)> pollHook;
  int32_t polls = 0;

  bool failNextOpen = false;
  std::vector<Mode> modes;
  std::vector<int32_t> listedModes;  // the list gfxListModes is walking, encoded
  size_t nextListedMode = 0;

  std::vector<OpenCall> openCalls;
  std::vector<PointerCall> pointerCalls;
  int32_t lockCalls = 0;
  std::vector<UnlockCall> unlockCalls;
};

// The process's state. It is never destroyed, so gfx* calls made by static destructors after
// the window closed at exit still find a valid state (with no window).
State& state();

// Drops the window: frame buffer freed, lock released. Events and records stay.
void closeWindow(State& s);

}  // namespace scripted

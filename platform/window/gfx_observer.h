// A watcher of the engine's gfx* calls, for the scripted driver's records (scripted.h). No
// other driver has one (Driver::observer); without one each call costs one null test.
//
// Thread rule: the engine's thread, as the gfx* operations themselves.
#pragma once

#include <cstdint>

namespace eng {

class GfxObserver {
 public:
  GfxObserver() = default;
  virtual ~GfxObserver() = default;
  GfxObserver(const GfxObserver&) = delete;
  GfxObserver& operator=(const GfxObserver&) = delete;

  // Every gfxOpenWindow call as passed, before any check.
  virtual void openCalled(int32_t width, int32_t height, int32_t depth, int32_t pages,
                          int32_t flags, int32_t refreshRate) = 0;
  // Every gfxSetPointer call as passed.
  virtual void pointerCalled(int32_t x, int32_t y, int32_t visibility, int32_t clip) = 0;
  // gfxLock took the lock (text output's own locking is not a call).
  virtual void lockTaken() = 0;
  // gfxUnlock released the lock; rows with the negative values resolved.
  virtual void unlockCalled(int32_t firstRow, int32_t lastRow) = 0;
  // At the start of every gfxPollEvent, before the queue is looked at.
  virtual void pollStarting() = 0;
};

}  // namespace eng

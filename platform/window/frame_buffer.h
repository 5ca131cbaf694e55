// The frame buffer and its lock, shared by the engine's thread and the driver's window side.
//
// The lock is a holder flag under a small mutex rather than a mutex itself: the engine's
// thread holds it across calls (gfxLock ... gfxUnlock), taking it again does nothing, and the
// exit step must be able to close the window while the engine's thread still holds it (the
// process ending inside a pass). The window thread never blocks the engine for longer than
// posting one batch of events plus one copy of changed rows: nothing it does under the lock
// waits on the display server.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/window/pixel_rows.h"

namespace eng {

class FrameBuffer {
 public:
  FrameBuffer() = default;
  FrameBuffer(const FrameBuffer&) = delete;
  FrameBuffer& operator=(const FrameBuffer&) = delete;

  // Engine's thread, while no window thread runs. Allocates width x height black pixels,
  // every row marked changed, lock free. False when out of memory (nothing allocated then).
  bool allocate(int32_t width, int32_t height);
  // Engine's thread, after the window thread has ended. Frees the pixels, lock free.
  void release();

  // Engine's thread. Null when nothing is allocated.
  uint32_t* pixels() { return pixels_.empty() ? nullptr : pixels_.data(); }
  const uint32_t* pixels() const { return pixels_.empty() ? nullptr : pixels_.data(); }
  int32_t width() const { return width_; }
  int32_t height() const { return height_; }

  // ---- Engine's thread ----

  // Takes the lock for the engine, waiting while the window side copies or posts. Does
  // nothing and returns false when the engine holds it already.
  bool lockForEngine();
  // Marks rows changed and releases the engine's hold; the rows are clamped into the buffer
  // and an empty range marks nothing. Does nothing when the engine does not hold the lock.
  // True when the window waits for changes (refreshDue) and now has some: the caller wakes
  // the window thread so they show at once. At most once per window tick, so never in the
  // steady state of a loop that marks rows on every pass.
  [[nodiscard]] bool unlockForEngine(PixelRows changed);
  // Marks rows changed without touching the lock; the caller holds it.
  void markChanged(PixelRows changed);
  bool heldByEngine() const;

  // ---- Window thread ----

  // Waits until the lock is free and takes it for the window side; returns false without
  // taking it as soon as interrupted() is true. interrupted() is called under the buffer's
  // small mutex, so it may only read atomics; whoever makes it true calls wake() afterwards.
  bool lockForWindow(const std::function<bool()>& interrupted);
  // Takes the lock for the window side only if it is free now: for a window side that must
  // never block (a browser's main thread).
  bool tryLockForWindow();
  // The window thread holds the lock. Returns the rows changed since the last call and
  // forgets them.
  PixelRows takeChangedRows();
  void unlockForWindow();
  // Whether the window should refresh now. At its tick (tick true): whether rows wait to be
  // copied; when none do, the window waits for changes and the engine's next release of
  // changed rows asks for a wake. Off the tick: true once after such a wake.
  bool refreshDue(bool tick);
  // Whether the window side waits for changes (the last tick found none): it may sleep until
  // a platform event or a wake, with no tick at all.
  bool waitingForChanges() const;

  // Any thread: re-checks the interruption of a waiting lockForWindow.
  void wake();

  // ---- The thread that ends the process, when it is not the engine's ----

  // Waits up to limit until the engine does not hold the lock (a window side that holds it
  // and calls this counts as not holding it), then holds it for good: the engine's thread
  // stops at its next lockForEngine, between passes, and the window side gets it no more.
  // False, holding nothing, when the engine still held it at the limit.
  bool holdForExit(std::chrono::milliseconds limit);

 private:
  enum class Holder { None, Engine, Window, Exit };
  // How the window learns of changes: at its next tick, or by a wake when it waits for them.
  enum class Refresh { AtTick, WaitingForChanges, Woken };

  PixelRows clamped(PixelRows rows) const;

  mutable std::mutex mutex_;  // guards holder_, changed_ and refresh_
  std::condition_variable released_;
  Holder holder_ = Holder::None;
  std::thread::id windowHolder_;  // the window side's thread while it holds the lock
  PixelRows changed_;
  Refresh refresh_ = Refresh::AtTick;

  // Written only while no window thread runs; the pixels themselves belong to the holder.
  std::vector<uint32_t> pixels_;
  int32_t width_ = 0;
  int32_t height_ = 0;
};

}  // namespace eng

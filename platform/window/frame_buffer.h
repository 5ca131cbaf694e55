// The frame buffer and its lock, shared by the engine's thread and the driver's window side.
//
// The lock is a holder flag under a small mutex rather than a mutex itself: the engine's
// thread holds it across calls (gfxLock ... gfxUnlock), taking it again does nothing, and the
// exit step must be able to close the window while the engine's thread still holds it (the
// process ending inside a pass). The window thread never blocks the engine for longer than
// posting one batch of events plus one band of changed rows (copyInBands): nothing it does
// under the lock waits on the display server.
//
// The refresh cadence is decided here, once for every driver: rows that change a refresh
// period or more after the last frame are shown at once (the engine's release wakes the
// window side), others at the cadence's next frame, a period after the last one was due, so
// the window takes (and compares) at most one frame per period however often the engine
// marks rows.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "platform/window/pixel_rows.h"

namespace eng {

class FrameBuffer {
 public:
  using Clock = std::chrono::steady_clock;

  // Bytes of frame rows copied under one hold of the lock: a band's compare and copy take a
  // few tens of microseconds, so the engine never waits longer than that for its next pass,
  // at any frame size.
  static constexpr size_t kBandBytes = 128 * 1024;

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
  // True when the window waits for changes (waitingForChanges) and now has some: the caller
  // wakes the window side so they show at once. At most once per refresh period, so never
  // in the steady state of a loop that marks rows on every pass.
  [[nodiscard]] bool unlockForEngine(PixelRows changed);
  // Marks rows changed without touching the lock; the caller holds it.
  void markChanged(PixelRows changed);
  bool heldByEngine() const;
  // Any thread: whether the engine's thread waits for the lock now.
  bool engineWaits() const;
  // When the window side next shows a frame or looks whether it has one to show, for a loop
  // that sleeps until then: with rows waiting, a period after their frame is due (a bound:
  // the frame shown ends such a sleep sooner); with none, the next refresh on the window's
  // cadence. `now` itself where no window side keeps a cadence (no period set).
  Clock::time_point nextFrameAt(Clock::time_point now) const;

  // ---- Window thread ----

  // Waits until the lock is free and takes it for the window side; returns false without
  // taking it as soon as interrupted() is true. interrupted() is called under the buffer's
  // small mutex, so it may only read atomics; whoever makes it true calls wake() afterwards.
  bool lockForWindow(const std::function<bool()>& interrupted);
  // Takes the lock for the window side only if it is free now: for a window side that must
  // never block (a browser's main thread).
  bool tryLockForWindow();
  // The window side holds the lock. Returns the rows changed since the last call and forgets
  // them; when there are any, they make a frame taken now, and the next is due a refresh
  // period after this one was due (a period from now after a still spell or a stall).
  PixelRows takeChangedRows();
  // Window side: rows taken but not copied after all (copyInBands was interrupted). They are
  // changed again, and due at once.
  void giveBackRows(PixelRows rows);
  void unlockForWindow();
  // Holding the window lock: calls copy(band) for bands of rows, in order, each of at most
  // kBandBytes, releasing the lock between bands for as long as the engine's thread waits
  // for it (it runs its pass meanwhile). True when every band was copied, holding the lock;
  // false when interrupted() ended a wait between bands (see lockForWindow): the lock is not
  // held then, and the rows not copied are given back (giveBackRows).
  bool copyInBands(PixelRows rows, const std::function<bool()>& interrupted,
                   const std::function<void(PixelRows)>& copy);

  // Window side, before its first refresh: how often it may show a frame (the 10 ms tick,
  // or the display's period). Until it is set, rows are due at once.
  void setRefreshPeriod(Clock::duration period);
  // Window side, after showing the window's first picture (before the engine drew anything):
  // that picture sets no cadence, and the engine's first change is shown at once.
  void waitForChanges();
  // Whether the window side should take a frame now: woken for changes, or rows changed and
  // a period has passed since the last frame was taken. When a period has passed and none
  // changed, the window side waits for changes from now on (the engine's next release of
  // changed rows wakes it).
  bool refreshDue();
  // When the window side should next call refreshDue: nullopt while it waits for changes
  // (it may sleep until a platform event or a wake, with no tick at all), now when woken.
  std::optional<Clock::time_point> nextRefresh() const;
  // Whether the window side waits for changes.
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
  // How the window learns of changes: at the due time of the next frame, or by a wake when
  // it waits for them.
  enum class Refresh { Scheduled, WaitingForChanges, Woken };

  PixelRows clamped(PixelRows rows) const;
  // Holding mutex_: rows were marked changed.
  bool noteChanged(PixelRows rows);

  mutable std::mutex mutex_;  // guards everything down to dueAt_
  std::condition_variable released_;
  Holder holder_ = Holder::None;
  std::thread::id windowHolder_;  // the window side's thread while it holds the lock
  int32_t engineWaiters_ = 0;     // the engine's thread waits in lockForEngine
  PixelRows changed_;
  Refresh refresh_ = Refresh::Scheduled;
  Clock::duration period_{};  // zero: no cadence, rows due at once
  Clock::time_point dueAt_;   // Scheduled: when the next frame may be taken

  // Written only while no window thread runs; the pixels themselves belong to the holder.
  std::vector<uint32_t> pixels_;
  int32_t width_ = 0;
  int32_t height_ = 0;
};

}  // namespace eng

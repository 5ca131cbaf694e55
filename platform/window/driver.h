// The driver kit: what a window driver implements, and the one header of the front end
// that a driver includes; everything it may use comes with it (below). The front end
// (window_services.cpp) implements every gfx* operation once: argument checks and result codes, the
// frame buffer with its lock and changed rows, the text layer, the event queue and its posting
// policy, the display-mode list, the close at process exit. A driver only translates and presents:
//
//   open        create the platform window and whatever serves it (a thread of its own, or
//               a loop that belongs to someone else, such as a browser's main thread)
//   close       end all of that again
//   setPointer  move, show or hide and confine the platform pointer
//   listModes   the platform's raw full-screen modes, in any order, duplicates allowed
//   wake        make the window side look at the frame and its requests now
//   setTitle    show a new title (optional: a platform without titles leaves it out)
//   rumble      a pad's motors (optional: a platform without rumble leaves it out)
//
// and, on its window side, waits for platform events and tells the front end what they
// mean (WindowHost::input, whose rules make the InputEvents), and copies changed rows to the
// platform window (WindowHost::frame). A program links exactly one driver, which defines
// activeDriver().
//
// Writing a driver: copy the minimal one, platform/drivers/scripted/ (no display, every
// call recorded; its host is all it knows of the front end), then give it a window side.
// What this header brings a driver, and all that it may use of the front end:
//   request_channel.h  hands engine-thread requests (pointer, modes) to a window thread
//   frame_placement.h  where the frame shows in a larger window, and positions both ways
//   input_state.h      the input rules; a driver only tells it facts (WindowHost::input)
//   pad_input.h        the gamepad rules, facts told likewise (WindowHost::input().pads())
//   frame_buffer.h     the frame, its lock, its changed rows (pixel_rows.h), the
//                      refresh cadence and the copy in bands
//   pace_signal.h      what ends a frame-paced loop's sleep (WindowHost::pace)
//   event_queue.h      the posting policy (WindowHost::post)
//   driver_guard.h     ENGINE_DRIVER_DEFINITION: one driver per program, checked at link
//   immortal.h         the driver object itself, alive through static destructors
//   platform/text/cp437_unicode.h      characters to code page 437
//   platform/runtime/process_end.h     ending the process from the window side, when the
//                                      platform gives up there
// scripts/build-check.sh keeps to it: a driver's files include nothing else of platform/.
// cmake/EngineTargets.cmake's engine_add_driver builds its library. Each driver's main
// file starts with what it implements and what its platform cannot do. A file for a part
// that drivers have in common is named after the driver and the part (<driver>_driver,
// _keys, _input, _presenter, _window_thread); a driver's other files, by their concern.
//
// Threads: the "window side" is whatever thread the driver serves its window from: SDL's
// window thread, a browser's main thread, or the engine's own thread for a driver with no
// display. It posts events and reads the frame only while it holds the frame's window lock
// (FrameBuffer::lockForWindow or tryLockForWindow), never calls engine code, and never
// blocks the engine's thread for longer than one batch of events and one copy of rows:
// nothing it does under the lock waits on the display server.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/runtime/process_end.h"
#include "platform/text/cp437_unicode.h"
#include "platform/window/driver_guard.h"
#include "platform/window/event_queue.h"
#include "platform/window/frame_buffer.h"
#include "platform/window/frame_placement.h"
#include "platform/window/gfx_observer.h"
#include "platform/window/immortal.h"
#include "platform/window/input_snapshot.h"
#include "platform/window/input_state.h"
#include "platform/window/pace_signal.h"
#include "platform/window/pad_input.h"
#include "platform/window/pixel_rows.h"
#include "platform/window/request_channel.h"

namespace eng {

// What gfxOpenWindow asks of a driver, after the front end has checked it.
struct WindowRequest {
  int32_t width = 0;  // drawing-area pixels, 1 to kMaxWindowSide
  int32_t height = 0;
  int32_t flags = 0;  // WindowFlags bits
  std::string title;  // the program file's name
};

// One raw display mode, as the platform lists it.
struct DisplayMode {
  int32_t width = 0;
  int32_t height = 0;
  int32_t depth = 0;  // bits per pixel as callers count them (32 for 8-bit RGB in 4 bytes)
};

// One gfxSetPointer call after the front end's checks: position clamped into the frame.
struct PointerRequest {
  bool move = false;  // x and y are meant
  int32_t x = 0;      // frame pixels, 0 to width - 1
  int32_t y = 0;      // frame pixels, 0 to height - 1
  bool visible = false;
  int32_t clip = -1;  // > 0 confine to the window, 0 free, < 0 leave as it is
};

// The front end as a driver's window side sees it. Outlives the window.
class WindowHost {
 public:
  WindowHost(FrameBuffer& frame, EventQueue& events)
      : frame_(frame), events_(events), input_([this](const InputEvent& e) { deliver(e); }) {
    input_.pads().setAnnounce(
        [this](int32_t pad, const PadIdentity& who) { held_.announced(pad, who); });
  }
  WindowHost(const WindowHost&) = delete;
  WindowHost& operator=(const WindowHost&) = delete;

  // The frame, its lock and its changed rows (frame_buffer.h gives the window side's part).
  FrameBuffer& frame() { return frame_; }

  // Window side, holding the frame's window lock (or keeping posts, below): the pointer,
  // focus, button, wheel and key rules (input_state.h), and the gamepad rules
  // (input().pads(), pad_input.h). Reset by the front end before each open, and the pads
  // enabled when the window asked for them (WindowFlags::Gamepads).
  InputState& input() { return input_; }

  // Window side, holding the frame's window lock (a driver with no window side: any time).
  // Queues one event under the front end's posting policy (event_queue.h: a close request
  // is never lost, a full queue folds its oldest move); every driver posts through here,
  // and the held keys, buttons and pointer position are kept from exactly these events.
  void post(const InputEvent& event) {
    held_.note(event);
    events_.post(event);
    pace_.notify();
  }

  // What is held now (input_snapshot.h has its own thread rule). Forgotten when the window
  // closes, as the events waiting are.
  InputSnapshot& held() { return held_; }

  // Window side. While keeping (on), what input() makes is kept, in order, instead of
  // posted, and input() may be told facts without the lock: a driver whose work for an
  // event may wait on the display server (or that may not wait for the lock at all, a
  // browser's main thread) does that work and tells the rules without the lock, then posts
  // what they made under it (postKept). What is kept follows the queue's own policy, so a
  // window side that keeps for a long busy pass holds no more than the queue would, and
  // passes on what the queue would have kept. Turning it off drops what is kept.
  void keepPosts(bool on) {
    keeping_ = on;
    kept_.clear();
  }
  // Window side, holding the frame's window lock: posts what input() made while keeping.
  void postKept() {
    kept_.moveInto(events_, [this](const InputEvent& event) { held_.note(event); });
  }
  // Window side: whether kept events wait for postKept.
  bool hasKept() const { return kept_.size() > 0; }

  // Window side, after the platform was handed a picture brought up to date with rows
  // marked changed (gfxFramesShown counts these; each driver says when it does this).
  void frameShown() {
    framesShown_.fetch_add(1, std::memory_order_relaxed);
    pace_.notify();
  }
  // Any thread: how many frames were shown since the last reset.
  uint32_t framesShown() const { return framesShown_.load(std::memory_order_relaxed); }
  // Engine's thread, while no window side runs (before each open).
  void resetFramesShown() { framesShown_.store(0, std::memory_order_relaxed); }

  // What ends a frame-paced loop's sleep early: every post and every frame shown notify it.
  PaceSignal& pace() { return pace_; }

 private:
  void deliver(const InputEvent& event) {
    if (keeping_) {
      kept_.post(event);
    } else {
      post(event);
    }
  }

  FrameBuffer& frame_;
  EventQueue& events_;
  InputSnapshot held_;
  InputState input_;
  bool keeping_ = false;  // the window side's
  EventQueue kept_;
  // Only a count for pacing: the frame's pixels are guarded by its lock, not by this.
  std::atomic<uint32_t> framesShown_{0};
  PaceSignal pace_;
};

class Driver {
 public:
  Driver() = default;
  virtual ~Driver() = default;
  Driver(const Driver&) = delete;
  Driver& operator=(const Driver&) = delete;

  // Engine's thread, no window open; the frame is allocated and black, every row marked
  // changed. Creates the window and returns once it exists and shows the frame: an empty
  // result. Otherwise the reason, in a few words with the platform's own; nothing may be left
  // running then. host outlives the window.
  virtual std::string open(const WindowRequest& request, WindowHost& host) = 0;

  // Engine's thread or the exit step. Closes the window and ends what open started; returns
  // when that is done. Must not need the frame lock: the engine's thread may hold it for good
  // (the process ending inside a pass). Nothing when closed. The exit step runs wherever the
  // platform runs exit: on the engine's thread, or on a window side that the platform itself
  // owns (a browser's main thread); a driver whose own thread ends the process says so with
  // onWindowThread() and is not closed.
  virtual void close() = 0;

  // Engine's thread, window open.
  virtual void setPointer(const PointerRequest& request) = 0;

  // Engine's thread, window open or not. The front end filters by depth, sorts and removes
  // duplicates. Empty when the platform has no display.
  virtual std::vector<DisplayMode> listModes() = 0;

  // Any thread, window open. The frame has rows to show that the window side was waiting
  // for (FrameBuffer::waitingForChanges): it should look now.
  virtual void wake() = 0;

  // Any thread (a game's own included), window open: shows title (UTF-8) as the window's
  // title from now on. The front end makes one call at a time, none while the window opens
  // or closes, but other engine-thread calls (setPointer, listModes) may run meanwhile.
  virtual void setTitle(const std::string& /*title*/) {}

  // Engine's thread, window open: runs the motors of the pad the driver knows by handle (as
  // it told the pad rules) at strengths 0 to kPadAxisMax for milliseconds (0: stop). Whether
  // the platform took it.
  virtual bool rumble(int32_t /*handle*/, int32_t /*low*/, int32_t /*high*/,
                      int32_t /*milliseconds*/) {
    return false;
  }

  // Whether the caller is the driver's own window thread (one the driver started). The exit
  // step uses it: a process ended from there must not wait for that thread.
  virtual bool onWindowThread() const { return false; }

  // The exit step, on a thread other than the engine's (the driver's window thread when its
  // platform gave up there, a game's own thread). Releases the engine's thread from any wait
  // on the window side, which may never serve it again, and gives back what the driver
  // holds of the process's (standard error). Does not close the window.
  virtual void endingElsewhere() {}

  // A watcher of the engine's gfx* calls, asked once; it lives as long as the driver.
  virtual GfxObserver* observer() { return nullptr; }
};

// The one driver of this program. Defined by the driver library the program links.
Driver& activeDriver();

}  // namespace eng

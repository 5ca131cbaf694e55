// The SDL driver's window thread: it makes every SDL call while a window exists (but for
// wake(), which only queues an event for it from another thread). Its event loop creates the
// window, turns SDL's events into InputEvents for the front end (sdl_input.h), has
// changed frame-buffer rows shown (sdl_presenter.h), switches full screen (fullscreen_switch.h)
// and runs the engine's requests (pointer, display modes), which the engine's thread hands
// over and waits for (request_channel.h). While nothing changes and no event comes it sleeps
// without a tick.
#pragma once

#include <SDL_stdinc.h>
#include <SDL_video.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <future>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>

#include "platform/drivers/sdl/sdl_pads.h"
#include "platform/window/driver.h"

namespace eng::sdl {

struct WindowSettings {
  int32_t width = 0;
  int32_t height = 0;
  int32_t flags = 0;  // WindowFlags bits
  std::string title;
};

class WindowThread {
 public:
  WindowThread() = default;
  ~WindowThread() { close(); }
  WindowThread(const WindowThread&) = delete;
  WindowThread& operator=(const WindowThread&) = delete;

  // Engine's thread, while no window thread runs. Starts the thread and returns once the
  // window is on screen (empty result) or has failed (the reason, with SDL's; the thread
  // has ended then, or could not be started). host outlives the thread; its frame is
  // allocated.
  std::string open(const WindowSettings& settings, WindowHost& host);

  // Any thread but the window thread. Ends the thread, which closes the window and shuts
  // SDL down; waits for it. Does not need the frame-buffer lock, so it finishes even when
  // the engine's thread holds it for good. Nothing when no thread runs.
  void close();

  // Engine's thread: whether a window thread runs (a window is open).
  bool running() const { return thread_.joinable(); }
  // Any thread: whether the caller is the window thread. Right from the thread's start,
  // before open() has its handle (the platform may end the process from there as it opens).
  bool isWindowThread() const { return windowThread_.load() == std::this_thread::get_id(); }

  // Engine's thread, or any thread while the engine's neither opens nor closes the window
  // (the title: the front end sees to that); callers take turns. Runs task on the window
  // thread with the window and waits until it has run; false, task not run, when no window
  // thread runs. The frame-buffer lock plays no part: tasks run whether or not the engine
  // holds it.
  bool call(const std::function<void(SDL_Window*)>& task);

  // Any thread. Releases the engine's thread from a call() and lets no later one wait: the
  // process is ending, and the window thread may never serve again.
  void abandonRequests() { requests_.abandon(); }

  // Any thread; nothing when no window thread runs. Breaks its wait on SDL's events, so it
  // serves a request or shows changes now rather than at its next tick. Posts no InputEvent.
  void wake();

  // Engine's thread: the motors of the pad with SDL instance id handle; whether SDL took it.
  bool rumble(int32_t handle, int32_t low, int32_t high, int32_t milliseconds);

  // Window thread (the tasks it runs for call()): where the frame shows in the window now,
  // for mapping frame pixels to window pixels.
  const FramePlacement& placement() const { return placement_; }

 private:
  class Loop;
  class WakeRegistration;

  void run(std::stop_token stop, WindowSettings settings, std::promise<std::string> opened);

  WindowHost* host_ = nullptr;  // set by open() before the thread starts
  RequestChannel requests_;
  SDL_Window* window_ = nullptr;   // the window thread's, for the tasks it serves
  FramePlacement placement_;       // the window thread's, kept by its loop
  PadTranslator* pads_ = nullptr;  // the window thread's: its loop's, with pads running
  // SDL event type that only wakes the window thread; the window thread sets it while SDL
  // runs (WakeRegistration).
  std::mutex wakeMutex_;  // guards wakeEvent_, so no wake reaches SDL as it shuts down
  Uint32 wakeEvent_ = 0;  // 0 while SDL's event queue is not there

  std::jthread thread_;
  // The window thread's own id, set by it for as long as it runs.
  std::atomic<std::thread::id> windowThread_{};
};

}  // namespace eng::sdl

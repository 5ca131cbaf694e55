// The Win32 driver's window thread. A Win32 window belongs to the thread that creates it,
// so this thread creates the window, pumps its messages, shows changed frame rows about
// every 10 ms (at once after a still spell) and runs the engine's requests (pointer, title),
// which the caller's thread hands over and waits for (request_channel.h): a window's calls
// made from another thread would wait on this one, which may itself wait for the frame lock
// that the caller holds. While nothing changes
// and no message comes it sleeps without a tick.
#pragma once

#include <windows.h>

#include <atomic>
#include <functional>
#include <future>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>

#include "platform/drivers/win32/win32_input.h"
#include "platform/drivers/win32/win32_pads.h"
#include "platform/drivers/win32/win32_presenter.h"
#include "platform/window/driver.h"

namespace eng::win32 {

class WindowThread {
 public:
  WindowThread() = default;
  ~WindowThread() { close(); }
  WindowThread(const WindowThread&) = delete;
  WindowThread& operator=(const WindowThread&) = delete;

  // Engine's thread, while no window thread runs. Starts the thread and returns once the
  // window shows the frame (empty result) or has failed (the reason, with the system's; the
  // thread has ended then). host outlives the thread; its frame is allocated.
  std::string open(const WindowRequest& request, WindowHost& host);
  // Any thread but the window thread. Ends the thread, which gives back the display mode,
  // the pointer and the window; waits for it. Never needs the frame lock. Nothing when no
  // thread runs.
  void close();
  bool isWindowThread() const { return std::this_thread::get_id() == thread_.get_id(); }

  // Engine's thread, window open: the pointer request, run on the window thread.
  void setPointer(const PointerRequest& request);
  // Any thread but the window thread, one at a time (the front end's rule), window open:
  // the new title (UTF-8), set on the window thread.
  void setTitle(const std::string& title);
  // Any thread: look at the frame and the requests now.
  void wake();
  // Engine's thread, window open: XInput's motors of user index handle.
  bool rumble(int32_t handle, int32_t low, int32_t high, int32_t milliseconds);

 private:
  static LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);

  void run(std::stop_token stop, WindowRequest request, std::promise<std::string> opened);
  void loop(const std::stop_token& stop);
  void pump();
  void present(HDC dc);
  void applyPointer(const PointerRequest& request);
  // Asks the window thread to run task and waits until it has.
  void request(const std::function<void()>& task);
  void setFullscreen(bool on);
  void clientChanged();
  void applyClip();
  bool pointerInside(POINT& client) const;
  // The window moved, changed size or became active under a pointer that may not have moved,
  // which the system reports with no move (Wine never, Windows not at once): the crossing
  // is told from where the pointer is now, the enter without motion.
  void pointerCheck();
  void restoreSystem();

  WindowHost* host_ = nullptr;  // set by open() before the thread starts
  RequestChannel requests_;
  HANDLE wakeEvent_ = nullptr;  // set by wake(), waited on with the message queue
  std::jthread thread_;

  // The window thread's, while it runs:
  HWND window_ = nullptr;
  bool canSwitch_ = false;
  MessageInput input_;
  XInputPads pads_;  // running with WindowFlags::Gamepads
  Presenter presenter_;
  bool tracking_ = false;        // TrackMouseEvent asked for the pointer's leaving
  bool swallowEnterUp_ = false;  // Enter went down as the full-screen switch
  bool cursorShown_ = true;      // as ShowCursor was last told
  bool clipping_ = false;        // the pointer is confined to the client area
  bool fullscreen_ = false;
  bool switching_ = false;    // setFullscreen is changing the window
  bool modeChanged_ = false;  // the display runs a mode of the frame's size for us
  LONG_PTR windowedStyle_ = 0;
  RECT windowedRect_{};
};

}  // namespace eng::win32

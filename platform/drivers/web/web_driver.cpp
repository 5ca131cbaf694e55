// The web driver, in either of the two programs a web build makes of a game (the page picks
// one):
//
//   with threads     the program runs on a worker (-sPROXY_TO_PTHREAD), the browser's main
//                    thread plays the window thread; needs a cross-origin isolated page.
//   without threads  the program runs on the browser's main thread (-sASYNCIFY); each 1 ms
//                    sleep of the main loop suspends it and gives the browser its turn, and
//                    the window side runs in those turns, while the engine holds no lock.
//
// The page (page/engine_page.js) owns the canvas and the DOM listeners; this file is the
// driver's both halves:
//
//   engine's thread  open, close, setPointer, listModes and wake hand their work to the main
//                    thread (synchronously, but for wake; without threads they are on it)
//                    and touch no main-thread state.
//   main thread      the exported engine_web_* functions the page calls: raw input records and
//                    the refresh. It never waits for the frame: it try-locks it, and when that
//                    fails it asks the page to come back in a millisecond.
//
// The refresh: the driver tells the page when to come back (refresh's result); the page
// comes back then on a timer, or with WindowFlags::VSync at the next frame the browser
// draws (requestAnimationFrame), in step with the display.
//
// The exit step runs on the main thread too (the runtime proxies exit there, after the
// program's thread has stopped), so close() works from either side.
//
// Implemented: a canvas of the frame's size, changed rows drawn with putImageData at most
// every 10 ms while rows change and at once after a still spell; moves over the canvas (and outside
// it while a button pressed on it is held), crossings, the page's focus, five buttons, double
// clicks, both wheels (deltas collected into steps of 120 pixels, a line or a page, the rest
// kept), keys as PC set 1 scancodes from KeyboardEvent.code with the code page 437 character
// from KeyboardEvent.key (AltGr and the right Alt type); the page's Close button as the close
// request; the title as document.title; with WindowFlags::Gamepads, pads in the standard
// mapping from navigator.getGamepads(), polled at each frame the browser draws (a browser
// lists a pad only after its first button press, and only on a secure page: https or
// localhost), and their rumble where the browser has vibrationActuator (Chromium; not
// Firefox).
// Not possible in a page:
// - Moving the pointer: gfxSetPointer's position is ignored, so the engine's centring at start
//   does nothing; the first move over the canvas reports where the pointer really is.
// - Confining the pointer at will: clip > 0 asks for the pointer lock, which the browser
//   grants only after a click on the page; a refused request is made again at the next press
//   on the canvas. While locked the pointer is hidden and its position moves by the motion,
//   held on the canvas.
// - Taking the screen: Fullscreen is not honoured (a page may go full screen only from a
//   click), and the mode list holds the screen's own size alone.
// - Outliving the page: leaving or reloading it ends the program at once, with no
//   CloseRequest and no exit sequence.
// - Keeping every key: Ctrl and Meta combinations, F5, F11 and F12 still work in the browser
//   (the program sees the key as well); a key pressed with Ctrl, Alt or Meta types no
//   character.
// - Growing its memory under threads: that program keeps what it was built with
//   (ENGINE_WEB_MEMORY_BYTES, 64 MiB unless the build sets another size; shared memory does
//   not grow cheaply), so with 64 MiB a window much larger than 2000 x 2000 pixels stops it
//   and the page shows why. The program without threads grows its memory as it needs.
// - Running at full pace in a hidden tab without threads: browsers slow the timers of a page
//   that is not shown (to about one a second), and with them the main loop's passes.
#include <emscripten.h>
#include <emscripten/threading.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/drivers/web/web_input.h"
#include "platform/window/driver.h"

namespace eng::web {

namespace {

// Alpha of every canvas pixel: the frame has none, the canvas shows it opaque.
constexpr uint32_t kOpaque = 0xFF000000u;
// How often the window shows a frame: the desktop drivers' 10 ms, or with VSync a 60 Hz
// display's frame less a quarter, since the browser's frame callbacks come a little early
// or late and each must find a frame due.
constexpr auto kRefreshPeriod = std::chrono::milliseconds(10);
constexpr auto kDisplayFramePeriod = std::chrono::microseconds(1'000'000 / 60 * 3 / 4);
// refresh's answers to the page besides milliseconds until the next refresh (its page,
// engine_page.js, has the same values): only when woken, or the frame was busy (come back
// in a millisecond, the engine's sleep, whatever the cadence).
constexpr int32_t kUntilWoken = -1;
constexpr int32_t kBusy = -2;
// Bits per pixel of the one full-screen size a browser offers (the screen's own).
constexpr int32_t kScreenDepth = 32;

// 0x00RRGGBB to the canvas's bytes R, G, B, A (a little-endian word 0xAABBGGRR).
uint32_t canvasPixel(uint32_t frame) {
  return kOpaque | ((frame & 0xFFu) << 16) | (frame & 0xFF00u) | ((frame >> 16) & 0xFFu);
}

}  // namespace

// The page's side, called on the main thread only.
EM_JS(void, engine_web_page_open,
      (int width, int height, const char* title, int vsync, int gamepads),
      { enginePage.open(width, height, UTF8ToString(title), vsync != 0, gamepads != 0); });
EM_JS(void, engine_web_page_close, (), { enginePage.close(); });
EM_JS(void, engine_web_page_present, (const void* rgba, int firstRow, int rowCount),
      { enginePage.present(rgba, firstRow, rowCount); });
EM_JS(void, engine_web_page_retry_soon, (), { enginePage.retrySoon(); });

namespace {

// Runs work on the browser's main thread and returns when it is done: at once when the caller
// is on it (the program without threads, or the exit step). Through the page's script, which
// both programs have, rather than the threads library's proxy, which only one has.
void onMainThread(void (*work)()) {
  if (emscripten_is_main_runtime_thread()) {
    work();
  } else {
    MAIN_THREAD_EM_ASM({ getWasmTableEntry($0)(); }, reinterpret_cast<intptr_t>(work));
  }
}

class WebDriver final : public Driver {
 public:
  WebDriver() = default;

  // ---- Engine's thread (close: the exit step's thread too) ----

  std::string open(const WindowRequest& request, WindowHost& host) override {
    host_ = &host;
    width_ = request.width;
    height_ = request.height;
    title_ = request.title;
    vsync_ = (request.flags & WindowFlags::VSync) != 0;
    gamepads_ = (request.flags & WindowFlags::Gamepads) != 0;
    canvas_.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_), kOpaque);
    onMainThread(openOnMainThread);
    return {};
  }

  void close() override { onMainThread(closeOnMainThread); }

  // The browser moves no pointer for a page: the position is not used. Hiding works over the
  // canvas; confining takes the pointer lock, which the browser grants only after a click.
  void setPointer(const PointerRequest& request) override {
    MAIN_THREAD_EM_ASM({ enginePage.setPointer($0 != 0, $1); }, request.visible ? 1 : 0,
                       request.clip);
  }

  // The pad's vibrationActuator, where the browser has one.
  bool rumble(int32_t handle, int32_t low, int32_t high, int32_t milliseconds) override {
    return MAIN_THREAD_EM_ASM_INT({ return enginePage.rumble($0, $1, $2, $3) ? 1 : 0; }, handle,
                                  low, high, milliseconds) != 0;
  }

  // The page's title: what the browser shows on its tab.
  void setTitle(const std::string& title) override {
    MAIN_THREAD_EM_ASM({ document.title = UTF8ToString($0); }, title.c_str());
  }

  // A page can take the whole screen at the screen's own size only.
  std::vector<DisplayMode> listModes() override {
    const int32_t width = MAIN_THREAD_EM_ASM_INT({ return screen.width | 0; });
    const int32_t height = MAIN_THREAD_EM_ASM_INT({ return screen.height | 0; });
    return {DisplayMode{width, height, kScreenDepth}};
  }

  // Without threads this runs inside the engine's pass; the page refreshes in its next turn.
  void wake() override {
    MAIN_THREAD_ASYNC_EM_ASM({
      if (globalThis.enginePage) enginePage.wake();
    });
  }

  // Any thread: the one driver.
  static WebDriver& driver();

  // ---- Main thread ----

  // Posts what input waits and, when the frame's cadence says one is due, shows a frame.
  // Returns when the page should come back: in so many milliseconds, kUntilWoken while the
  // frame waits for changes (they come with a wake), or kBusy.
  int32_t refresh() {
    if (!open_) {
      return kUntilWoken;
    }
    FrameBuffer& frame = host_->frame();
    const bool due = frame.refreshDue();
    if (!due && !host_->hasKept()) {
      return untilNextRefresh();
    }
    if (!frame.tryLockForWindow()) {
      return kBusy;
    }
    host_->postKept();
    PixelRows rows;
    PixelRows converted;
    bool copied = true;
    if (due) {
      rows = frame.takeChangedRows();
      // This thread never waits for the engine's: when the engine wants the frame between
      // bands, the rest is given back and drawn when the page comes back.
      copied = frame.copyInBands(
          rows, [] { return true; },
          [&](PixelRows band) { converted = converted.merged(copyRows(band)); });
    }
    if (copied) {
      frame.unlockForWindow();
    }
    show(converted, copied && !rows.empty());
    return copied ? untilNextRefresh() : kBusy;
  }

  void input(int32_t record, int32_t a, int32_t b, int32_t c, int32_t d) {
    if (open_) {
      input_.add(host_->input(), record, a, b, c, d);
      flushInput();
    }
  }

  void key(int32_t record, const char* code, const char* key, int32_t modifiers) {
    if (open_) {
      input_.addKey(host_->input(), record, code, key, modifiers);
      flushInput();
    }
  }

  void pad(int32_t record, int32_t index, int32_t a, double value, const char* id) {
    if (open_) {
      input_.addPad(host_->input(), record, index, a, value, id);
      flushInput();
    }
  }

 private:
  static void openOnMainThread() { driver().openOnMain(); }
  static void closeOnMainThread() { driver().closeOnMain(); }

  void openOnMain() {
    open_ = true;
    // The rules are told at once, without the frame's lock; what they make waits for it.
    host_->keepPosts(true);
    input_.reset();
    engine_web_page_open(width_, height_, title_.c_str(), vsync_ ? 1 : 0, gamepads_ ? 1 : 0);
    // The first picture, every row, while the engine's thread waits for open to return; the
    // engine's first drawing then wakes the page.
    FrameBuffer& frame = host_->frame();
    frame.setRefreshPeriod(
        vsync_ ? std::chrono::duration_cast<FrameBuffer::Clock::duration>(kDisplayFramePeriod)
               : kRefreshPeriod);
    if (frame.tryLockForWindow()) {
      const PixelRows rows = copyRows(frame.takeChangedRows());
      frame.unlockForWindow();
      show(rows, !rows.empty());
      frame.waitForChanges();
    }
  }

  // Milliseconds until the frame's next refresh, rounded up; kUntilWoken while it waits for
  // changes.
  int32_t untilNextRefresh() const {
    const auto next = host_->frame().nextRefresh();
    if (!next) {
      return kUntilWoken;
    }
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(*next - FrameBuffer::Clock::now());
    return static_cast<int32_t>(std::max<int64_t>(left.count(), 0));
  }

  void closeOnMain() {
    if (!open_) {
      return;
    }
    open_ = false;
    engine_web_page_close();
    host_->keepPosts(false);
  }

  void flushInput() {
    if (!host_->hasKept()) {
      return;
    }
    FrameBuffer& frame = host_->frame();
    if (!frame.tryLockForWindow()) {
      engine_web_page_retry_soon();
      return;
    }
    host_->postKept();
    frame.unlockForWindow();
  }

  // Holding the frame's window lock: converts rows into the canvas copy.
  PixelRows copyRows(PixelRows rows) {
    if (rows.empty()) {
      return rows;
    }
    const uint32_t* pixels = host_->frame().pixels();
    const size_t from = static_cast<size_t>(rows.first) * static_cast<size_t>(width_);
    const size_t to = static_cast<size_t>(rows.last + 1) * static_cast<size_t>(width_);
    for (size_t i = from; i < to; ++i) {
      canvas_[i] = canvasPixel(pixels[i]);
    }
    return rows;
  }

  // After the lock is released (the canvas copy is the main thread's own): draws rows; a
  // frame is shown when they brought the canvas up to date with the rows marked changed.
  void show(PixelRows rows, bool frameComplete) {
    if (!rows.empty()) {
      engine_web_page_present(canvas_.data(), rows.first, rows.last - rows.first + 1);
    }
    if (frameComplete) {
      host_->frameShown();
    }
  }

  // Set by open() before the main thread first looks, while no window is open.
  WindowHost* host_ = nullptr;
  int32_t width_ = 0;
  int32_t height_ = 0;
  std::string title_;
  bool vsync_ = false;     // refresh at the browser's frames (WindowFlags::VSync)
  bool gamepads_ = false;  // the page polls the gamepads (WindowFlags::Gamepads)
  // RGBA rows as the canvas shows them: the main thread's while the window is open.
  std::vector<uint32_t> canvas_;

  // Main thread only.
  DomInput input_;
  bool open_ = false;
};

WebDriver& WebDriver::driver() {
  static Immortal<WebDriver> instance;
  return instance.get();
}

}  // namespace

}  // namespace eng::web

namespace eng {

Driver& activeDriver() {
  return web::WebDriver::driver();
}

}  // namespace eng

ENGINE_DRIVER_DEFINITION(web)

// The page's calls, on the main thread.
extern "C" {

EMSCRIPTEN_KEEPALIVE int engine_web_refresh() {
  return eng::web::WebDriver::driver().refresh();
}

EMSCRIPTEN_KEEPALIVE void engine_web_input(int record, int a, int b, int c, int d) {
  eng::web::WebDriver::driver().input(record, a, b, c, d);
}

EMSCRIPTEN_KEEPALIVE void engine_web_key(int record, const char* code, const char* key,
                                         int modifiers) {
  eng::web::WebDriver::driver().key(record, code, key, modifiers);
}

EMSCRIPTEN_KEEPALIVE void engine_web_pad(int record, int index, int a, double value,
                                         const char* id) {
  eng::web::WebDriver::driver().pad(record, index, a, value, id);
}

}  // extern "C"

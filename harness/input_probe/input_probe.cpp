// A program that tells what input reaches a game: it opens a window of the input table's
// size (tests/support/input_table.h), windowed with NoSwitch and with gamepads (for the pad
// table, tests/support/pad_table.h), centres the pointer as the
// engine does at start, and prints every event it polls as one line on standard output:
//
//   event KIND A B C D
//
// For the web driver's browser test, which reads the lines from the page's console. A test
// makes the game busy by storing a nonzero value at the address inputProbeBusy() returns
// (shared memory): the program then holds the frame-buffer lock, as a long pass does,
// prints "busy", and releases it with "idle" once the value is 0 again.
#include <atomic>
#include <cstdio>

#include <engine/gfx.h>
#include <engine/rt.h>

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#define INPUT_PROBE_EXPORT EMSCRIPTEN_KEEPALIVE
#else
#define INPUT_PROBE_EXPORT
#endif

namespace {

// The input table's drawing area.
constexpr int32_t kWidth = 320;
constexpr int32_t kHeight = 200;
// The pause between polls when nothing waits, as the engine's loop sleeps.
constexpr int32_t kIdleMs = 1;

std::atomic<int32_t> busy{0};
static_assert(std::atomic<int32_t>::is_always_lock_free, "stored from another thread as a word");

}  // namespace

extern "C" INPUT_PROBE_EXPORT int32_t* inputProbeBusy() {
  return reinterpret_cast<int32_t*>(&busy);
}

int main(int argc, char** argv) {
  rtStart(argc, argv);
  if (gfxOpenWindow(kWidth, kHeight, 32, 1, WindowFlags::NoSwitch | WindowFlags::Gamepads, 0) !=
      0) {
    rtEnd(1);
  }
  gfxSetPointer(kWidth / 2, kHeight / 2, 0, -1);
  std::printf("open\n");
  std::fflush(stdout);
  for (;;) {
    if (busy.load() != 0) {
      gfxLock();
      std::printf("busy\n");
      std::fflush(stdout);
      while (busy.load() != 0) {
        rtSleep(kIdleMs, 1);
      }
      gfxUnlock(0, -1);
      std::printf("idle\n");
      std::fflush(stdout);
    }
    InputEvent e{};
    if (gfxPollEvent(&e) != 0) {
      std::printf("event %d %d %d %d %d\n", e.kind, e.data[0], e.data[1], e.data[2], e.data[3]);
      std::fflush(stdout);
      continue;
    }
    rtSleep(kIdleMs, 1);
  }
}

// The bare reference program: one thread, a 640 x 480 SDL2 window drawn through its window
// surface with SDL_UpdateWindowSurfaceRects, "main screen shown" in the same 8 x 8 text as
// the engine's, and a loop that waits on SDL's events (SDL_WaitEventTimeout) and writes a
// record of every mouse move and button event to standard output (probe_record.h).
// The close button ends it with status 1, as it ends the demo.
//
// With the argument "print" it prints the demo's row for every mouse move instead (x, y, dx,
// dy in print zones, demo_row.h) and sends the rows it changed at once, for the latency to
// the picture that the same read-back probe times for the demo (row_latency.h).
//
// With the arguments "draw width height" it is instead the drawing benchmark's reference: a
// window of that size showing the drawing probe's picture (drawing_scene.h) every 10 ms, the
// engine's refresh period, on a timer of its own; each frame it writes every pixel, copies
// the frame to the surface and sends it, and writes a record (x the square's place, pass the
// frame's number counted in periods since the start).
#include <SDL.h>
#include <sys/prctl.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include <engine/gfx.h>
#include "bench/demo_row.h"
#include "bench/drawing_scene.h"
#include "bench/probe_record.h"
#include "platform/text/text_layer.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
// The wait's time-out: only bounds how late a missed wake-up could be noticed.
constexpr int kWaitMs = 100;

// The drawing reference's frame period: the engine's refresh period.
constexpr auto kFramePeriod = std::chrono::milliseconds(10);

// Owns SDL and the window for the program's life.
class Window {
 public:
  explicit Window(int width = kWidth, int height = kHeight) {
    // The X server's own framebuffer, as the engine's SDL driver uses, not a GL texture.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return;
    window_ = SDL_CreateWindow("bench_bare_sdl", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               width, height, SDL_WINDOW_SHOWN);
  }
  ~Window() {
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    SDL_Quit();
  }
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;
  SDL_Window* get() const { return window_; }

 private:
  SDL_Window* window_ = nullptr;
};

// Draws the text into a frame of our own and copies the rows it changed to the surface, as
// the engine's window thread does, then presents only those rows.
void present(SDL_Window* window, std::vector<uint32_t>& frame, eng::PixelRows rows) {
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  if (surface == nullptr || rows.empty()) return;
  SDL_LockSurface(surface);
  for (int32_t y = rows.first; y <= rows.last; ++y) {
    std::memcpy(static_cast<uint8_t*>(surface->pixels) + static_cast<ptrdiff_t>(y) * surface->pitch,
                frame.data() + static_cast<ptrdiff_t>(y) * kWidth, kWidth * sizeof(uint32_t));
  }
  SDL_UnlockSurface(surface);
  const SDL_Rect rect{0, rows.first, kWidth, rows.last - rows.first + 1};
  SDL_UpdateWindowSurfaceRects(window, &rect, 1);
}

// The drawing reference (see the top of this file); ends with status 1 at the close button.
int drawFrames(int width, int height) {
  // As the engine's thread: sleeps end on time, not up to 50 us late.
  prctl(PR_SET_TIMERSLACK, 1UL, 0, 0, 0);
  Window window(width, height);
  if (window.get() == nullptr) {
    std::fprintf(stderr, "bench_bare_sdl: %s\n", SDL_GetError());
    return 2;
  }
  std::vector<uint32_t> frame(static_cast<size_t>(width) * static_cast<size_t>(height));
  const auto start = std::chrono::steady_clock::now();
  for (int64_t next = 1;; ++next) {
    std::this_thread::sleep_until(start + next * kFramePeriod);
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
      if (event.type == SDL_QUIT) return 1;
    }
    // Late wake-ups skip frames, as a display would show the last one again.
    next = (std::chrono::steady_clock::now() - start) / kFramePeriod;
    const auto number = static_cast<uint32_t>(next);
    const int32_t x = bench::drawScene(frame.data(), width, height, number);
    SDL_Surface* surface = SDL_GetWindowSurface(window.get());
    if (surface == nullptr) continue;
    // The whole frame, as a program that draws whole frames shows them.
    SDL_LockSurface(surface);
    for (int32_t y = 0; y < std::min(height, surface->h); ++y) {
      std::memcpy(
          static_cast<uint8_t*>(surface->pixels) + static_cast<ptrdiff_t>(y) * surface->pitch,
          frame.data() + static_cast<ptrdiff_t>(y) * width,
          static_cast<size_t>(std::min(width, surface->w)) * sizeof(uint32_t));
    }
    SDL_UnlockSurface(surface);
    SDL_UpdateWindowSurface(window.get());
    bench::writeRecord({bench::monotonicNs(), 0, x, 0, 0, 0, static_cast<int32_t>(number)});
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 4 && std::strcmp(argv[1], "draw") == 0) {
    return drawFrames(std::max(1, std::atoi(argv[2])), std::max(1, std::atoi(argv[3])));
  }
  Window window;
  if (window.get() == nullptr) {
    std::fprintf(stderr, "bench_bare_sdl: %s\n", SDL_GetError());
    return 2;
  }
  std::vector<uint32_t> frame(static_cast<size_t>(kWidth) * kHeight, 0);
  eng::TextLayer text(frame.data(), kWidth, kHeight);
  present(window.get(), frame, text.write("main screen shown\r\n"));

  const bool print = argc >= 2 && std::strcmp(argv[1], "print") == 0;
  int32_t waits = 0;
  for (;;) {
    SDL_Event event;
    ++waits;
    if (SDL_WaitEventTimeout(&event, kWaitMs) == 0) continue;
    switch (event.type) {
      case SDL_MOUSEMOTION:
        if (print) {
          present(window.get(), frame,
                  text.write(bench::demoRow(event.motion.x, event.motion.y, event.motion.xrel,
                                            event.motion.yrel)));
          break;
        }
        bench::writeRecord({bench::monotonicNs(), EventKind::MouseMove, event.motion.x,
                            event.motion.y, event.motion.xrel, event.motion.yrel, waits});
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        bench::writeRecord(
            {bench::monotonicNs(),
             event.type == SDL_MOUSEBUTTONDOWN ? EventKind::ButtonDown : EventKind::ButtonUp,
             event.button.x, event.button.y, 0, 0, waits});
        break;
      case SDL_QUIT:
        return 1;
      default:
        break;
    }
  }
}

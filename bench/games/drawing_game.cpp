// The drawing probe: a game that draws every frame the window shows and no other, paced by
// gfxFramesShown. Each drawing writes every pixel (a background and a 32 x 32 square that
// crosses the frame a fixed step per frame shown) and writes a record to standard output
// (probe_record.h: x the square's place, pass the frames-shown count it was drawn for), for
// bench_drawing. Usage: bench_drawing_game width height [vsync]
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include <engine/engine.h>
#include "bench/drawing_scene.h"
#include "bench/probe_record.h"

namespace {

int32_t width = 640;  // engine's thread only, set before the window opens
int32_t height = 480;
bool drawnOnce = false;
uint32_t drawnAt = 0;

void drawingUpdate(float /*elapsed*/, int32_t /*kind*/, InputEvent* /*event*/) {
  const uint32_t shown = gfxFramesShown();
  if (drawnOnce && shown == drawnAt) {
    return;  // the last drawing is not on the screen yet
  }
  drawnOnce = true;
  drawnAt = shown;
  const int32_t x = bench::drawScene(gfxScreenBuffer(), width, height, shown);
  bench::writeRecord({bench::monotonicNs(), 0, x, 0, 0, 0, static_cast<int32_t>(shown)});
}

void drawingInit() {
  const int32_t screen = addScreen();
  screens[screen].onUpdate += drawingUpdate;
  showScreen(screen);
}

const bool kRegistered = (onInit += drawingInit, true);

}  // namespace

int main(int argc, char** argv) {
  rtStart(argc, argv);
  if (argc >= 3) {
    width = std::max(1, std::atoi(argv[1]));
    height = std::max(1, std::atoi(argv[2]));
  }
  const bool vsync = argc >= 4 && std::strcmp(argv[3], "vsync") == 0;
  engineStart(width, height, 0, WindowFlags::NoSwitch | (vsync ? WindowFlags::VSync : 0));
  rtEnd(1);
}

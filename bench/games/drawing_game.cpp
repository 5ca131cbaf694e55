// The drawing probe: a game that draws every frame the window shows and no other, paced by
// gfxFramesShown. Each drawing writes every pixel (a background and a 32 x 32 square that
// crosses the frame a fixed step per frame shown), or with "square" only the rows the square
// crosses (the main loop still marks every row changed on every pass), and writes a record
// to standard output (probe_record.h: x the square's place, pass the frames-shown count it
// was drawn for, y the main loop's passes so far), for bench_drawing. With "paced" the main
// loop is frame-paced (WindowFlags::FramePaced).
// Usage: bench_drawing_game width height [vsync] [square] [paced]
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include <engine/engine.h>
#include "bench/drawing_scene.h"
#include "bench/probe_record.h"

namespace {

// Engine's thread only, set before the window opens.
int32_t width = 640;
int32_t height = 480;
bool squareOnly = false;

bool drawnOnce = false;
uint32_t drawnAt = 0;
int32_t passes = 0;

void drawingUpdate(float /*elapsed*/, int32_t /*kind*/, InputEvent* /*event*/) {
  ++passes;
  const uint32_t shown = gfxFramesShown();
  if (drawnOnce && shown == drawnAt) {
    return;  // the last drawing is not on the screen yet
  }
  const int32_t x = drawnOnce && squareOnly
                        ? bench::drawSquareBand(gfxScreenBuffer(), width, height, shown)
                        : bench::drawScene(gfxScreenBuffer(), width, height, shown);
  drawnOnce = true;
  drawnAt = shown;
  bench::writeRecord({bench::monotonicNs(), 0, x, passes, 0, 0, static_cast<int32_t>(shown)});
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
  int32_t flags = WindowFlags::NoSwitch;
  for (int i = 3; i < argc; ++i) {
    if (std::strcmp(argv[i], "vsync") == 0) flags |= WindowFlags::VSync;
    if (std::strcmp(argv[i], "square") == 0) squareOnly = true;
    if (std::strcmp(argv[i], "paced") == 0) flags |= WindowFlags::FramePaced;
  }
  engineStart(width, height, 0, flags);
  rtEnd(1);
}

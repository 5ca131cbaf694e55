// The engine probe: the demo's screen, but its update handler writes a timestamped record of
// every mouse move and button event it receives to standard output (probe_record.h), for
// the latency and flood benchmarks. Runs on platform_sdl.
#include <engine/engine.h>
#include "bench/probe_record.h"

namespace {

int32_t passes = 0;  // engine's thread only

void probeShown() {
  rtPrintText(0, "main screen shown", PrintMask::Newline);
}

void probeUpdate(float /*elapsed*/, int32_t kind, InputEvent* event) {
  ++passes;
  if (kind != EventKind::MouseMove && kind != EventKind::ButtonDown &&
      kind != EventKind::ButtonUp) {
    return;
  }
  const bool move = kind == EventKind::MouseMove;
  bench::writeRecord({bench::monotonicNs(), kind, event->pointerX(), event->pointerY(),
                      move ? event->dx() : 0, move ? event->dy() : 0, passes});
}

void probeInit() {
  const int32_t screen = addScreen();
  screens[screen].onShow += probeShown;
  screens[screen].onUpdate += probeUpdate;
  showScreen(screen);
}

const bool kRegistered = (onInit += probeInit, true);

}  // namespace

int main(int argc, char** argv) {
  rtStart(argc, argv);
  engineStart(640, 480, 0, WindowFlags::NoSwitch);
  rtEnd(1);
}

// The demo's screen (a line per mouse move) with the window the desktop benchmarks need:
//   bench_desktop_demo             windowed, NoSwitch, as the demo
//   bench_desktop_demo switchable  windowed, Alt+Enter and maximising switch to full screen
//   bench_desktop_demo fullscreen  full screen from the start
#include <cstring>

#include <engine/engine.h>

int main(int argc, char** argv) {
  const bool fullscreen = argc > 1 && std::strcmp(argv[1], "fullscreen") == 0;
  const bool switchable = argc > 1 && std::strcmp(argv[1], "switchable") == 0;
  rtStart(argc, argv);
  engineStart(640, 480, fullscreen ? 1 : 0, switchable ? 0 : WindowFlags::NoSwitch);
  rtEnd(1);
}

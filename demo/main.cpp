// The program entry: a 640 x 480 window, no full-screen switching; exit status 1 whether the
// game quit or no window could be opened.
#include <engine/engine.h>

int main(int argc, char** argv) {
  rtStart(argc, argv);
  engineStart(640, 480, 0, WindowFlags::NoSwitch);
  rtEnd(1);
}

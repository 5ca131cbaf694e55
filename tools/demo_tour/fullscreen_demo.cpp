// The demo's screen started full screen, for the tour's full-screen picture: the demo itself
// is windowed and cannot switch (NoSwitch), so its screen gets a program entry of its own.
#include <engine/engine.h>

int main(int argc, char** argv) {
  rtStart(argc, argv);
  engineStart(640, 480, 1, WindowFlags::NoSwitch);
  rtEnd(1);
}

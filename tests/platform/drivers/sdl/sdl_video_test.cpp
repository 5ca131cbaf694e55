// The SDL driver on native Wayland: weston (harness/wayland) on a private Xvfb, its
// output read back from the X server. Input is not checked here: XTest moves reach weston's
// X11 seat as a leave and a focus loss, not as motion over its output. Each case runs in
// its own process, with its own servers.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include <engine/gfx.h>
#include <engine/rt.h>
#include "platform/text/text_decode.h"

// The X harness last: Xlib's macros (None) must not meet the engine's names.
#include "harness/wayland/weston.h"
#include "harness/x11/virtual_display.h"
#include "harness/x11/wait_until.h"
#include "harness/x11/x_connection.h"

namespace eng::sdl {

namespace {

constexpr int32_t kWidth = 640;
constexpr int32_t kHeight = 480;
// Text rows (8 pixels each) that weston's pointer sprite, up to 32 pixels high, may cover
// in the output's top left corner while weston has not seen the pointer yet.
constexpr int32_t kSpriteRows = 5;

// The servers for this process's one test, from first use to exit, after the window closed.
struct WaylandDesktop {
  x11::VirtualDisplay display{{1024, 768}};
  Weston weston{{.width = kWidth, .height = kHeight}};  // on the display above
};

WaylandDesktop& desktop() {
  static WaylandDesktop instance;
  return instance;
}

TEST(SdlOnWaylandTest, OpensAndDrawsThroughTheCompositor) {
#if defined(__SANITIZE_ADDRESS__)
  // SDL's Wayland driver loads the decorations' plugin and the GL driver and unloads them at
  // SDL_Quit, leaving their allocations with no module to name them, out of reach of any
  // leak suppression. The engine's own allocations are checked on X11.
  GTEST_SKIP() << "leak checking cannot exempt libraries SDL unloads on Wayland";
#endif
  WaylandDesktop& desk = desktop();
  ASSERT_TRUE(desk.display.ready()) << desk.display.error();
  ASSERT_TRUE(desk.weston.ready()) << desk.weston.error();
  setenv("WAYLAND_DISPLAY", desk.weston.socket().c_str(), 1);
  setenv("XDG_RUNTIME_DIR", desk.weston.runtimeDirectory().c_str(), 1);
  setenv("SDL_VIDEODRIVER", "wayland", 1);
  static char path[] = "/opt/games/wayland_probe";
  static char* argv[] = {path, nullptr};
  rtStart(1, argv);
  ASSERT_EQ(gfxOpenWindow(kWidth, kHeight, 32, 1, WindowFlags::NoSwitch, 0), 0);

  // Drawn: the output (the kiosk shell gives the window all of it) shows the text row.
  x11::XConnection x;
  ASSERT_TRUE(x.connected());
  // Below the rows that weston's pointer sprite may cover in the corner.
  for (int32_t i = 0; i < kSpriteRows; ++i) {
    gfxWriteText("\r\n");
  }
  gfxWriteText("drawn on wayland");
  std::string row;
  EXPECT_TRUE(x11::waitUntil([&] {
    const std::vector<uint32_t> shown = x.pixels(desk.weston.output());
    row = shown.size() == static_cast<size_t>(kWidth * kHeight)
              ? decodeTextRow(shown.data(), kWidth, kHeight, kWidth, kSpriteRows)
              : "";
    return row == "drawn on wayland";
  })) << "the output shows \""
      << row << "\"";

  EXPECT_TRUE(gfxWindowIsOpen());
}

}  // namespace

}  // namespace eng::sdl

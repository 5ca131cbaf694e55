// The Win32 driver, written against the Win32 API alone (user32, gdi32; XInput, loaded when
// the window asks for pads).
//
// Implemented: a window of the frame's size, its drawing area centred, titled with the
// program file's name; changed rows shown about every 10 ms and at once after a still spell
// (SetDIBitsToDevice at 1x, StretchDIBits scaled with square pixels); full screen at a mode
// of the frame's size (ChangeDisplaySettings, given back on leaving and at exit) or scaled
// on the screen's own, by flag, Alt+Enter or maximising (NoSwitch: no maximise box, no
// switch); moves with TrackMouseEvent for leaving, moves outside while a button pressed on
// the window is held, focus, five buttons, double clicks, both wheels, keys as PC set 1 from
// the message's scan code with code page 437 characters, the close button as a request;
// pointer placement, hiding and confinement; the display's modes (EnumDisplaySettings); the
// title set at any time (SetWindowTextW, on the window thread); with WindowFlags::Gamepads,
// XInput's four pads polled on the window thread (hot-plug, rumble; XInput gives no names
// and no Guide button).
// Not possible here: nothing the other desktop driver has; a window being dragged or sized
// by the user shows no new rows until it is let go (the system's own move loop runs then).
//
// Everything here runs on the engine's thread; the window is served by its own thread
// (win32_window_thread.h).
#include <windows.h>

#include "platform/drivers/win32/win32_window_thread.h"
#include "platform/window/driver.h"

namespace eng::win32 {

namespace {

class Win32Driver final : public Driver {
 public:
  Win32Driver() = default;

  std::string open(const WindowRequest& request, WindowHost& host) override {
    return window_.open(request, host);
  }

  void close() override { window_.close(); }

  void setPointer(const PointerRequest& request) override { window_.setPointer(request); }

  // The display's modes belong to no window or thread.
  std::vector<DisplayMode> listModes() override {
    std::vector<DisplayMode> modes;
    DEVMODEW mode{};
    mode.dmSize = sizeof(mode);
    for (DWORD i = 0; EnumDisplaySettingsW(nullptr, i, &mode); ++i) {
      modes.push_back({static_cast<int32_t>(mode.dmPelsWidth),
                       static_cast<int32_t>(mode.dmPelsHeight),
                       static_cast<int32_t>(mode.dmBitsPerPel)});
    }
    return modes;
  }

  void wake() override { window_.wake(); }

  bool rumble(int32_t handle, int32_t low, int32_t high, int32_t milliseconds) override {
    return window_.rumble(handle, low, high, milliseconds);
  }

  void setTitle(const std::string& title) override { window_.setTitle(title); }

  bool onWindowThread() const override { return window_.isWindowThread(); }

 private:
  WindowThread window_;
};

}  // namespace

}  // namespace eng::win32

namespace eng {

Driver& activeDriver() {
  static Immortal<win32::Win32Driver> instance;
  return instance.get();
}

}  // namespace eng

ENGINE_DRIVER_DEFINITION(win32)

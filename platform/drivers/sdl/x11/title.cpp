// The window's title as the X server keeps it (xlib.h, showTitle).
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdint>
#include <string>

#include "platform/drivers/sdl/x11/x11_window.h"
#include "platform/drivers/sdl/x11/xlib.h"

namespace eng::sdl::xlib {

namespace {

// Stands for a character that Latin-1 does not have.
constexpr char kNotInLatin1 = '?';
// The last code point Latin-1 has.
constexpr uint32_t kLastLatin1 = 0xFF;

// The title (valid UTF-8: the front end makes it so) as ICCCM's STRING, Latin-1.
std::string latin1(const std::string& utf8) {
  std::string text;
  for (size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    uint32_t code = length == 1 ? lead : lead & (0x3Fu >> (length - 1));
    for (size_t k = 1; k < length && i + k < utf8.size(); ++k) {
      code = (code << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3Fu);
    }
    text += code <= kLastLatin1 ? static_cast<char>(code) : kNotInLatin1;
    i += length;
  }
  return text;
}

void setText(Display* display, ::Window window, Atom property, Atom type, const std::string& text) {
  XChangeProperty(display, window, property, type, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(text.data()),
                  static_cast<int>(text.size()));
}

}  // namespace

void showTitle(SDL_Window* window, const std::string& title) {
  const X11Window x = x11Window(window);
  if (x.display == nullptr) {
    return;
  }
  setText(x.display, x.window, XInternAtom(x.display, "_NET_WM_NAME", False),
          XInternAtom(x.display, "UTF8_STRING", False), title);
  setText(x.display, x.window, XA_WM_NAME, XA_STRING, latin1(title));
  XFlush(x.display);
}

}  // namespace eng::sdl::xlib

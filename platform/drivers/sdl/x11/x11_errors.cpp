// The X library's error handlers under SDL (xlib.h, handleErrors).
#include <atomic>
#include <mutex>
#include <string>

#include <engine/rt.h>

#include "platform/drivers/sdl/standard_error_capture.h"
#include "platform/drivers/sdl/x11/xlib.h"
#include "platform/window/driver.h"

// Last: the X headers define names such as None that the engine's headers use.
#include <X11/Xlib.h>
#include <X11/Xproto.h>

namespace eng::sdl::xlib {

namespace {

// Exit status after a lost display: what the X library's own handler asks for, and that of
// a normal quit.
constexpr int32_t kDisplayLostStatus = 1;

// Set once, before the handler can run.
std::atomic<XErrorHandler> previousHandler{nullptr};
// The lost display's line is written once, whichever threads find it gone.
std::atomic<bool> lostLineWritten{false};

int dropMessagesToGoneWindows(Display* display, XErrorEvent* error) {
  if (error->error_code == BadWindow && error->request_code == X_SendEvent) {
    return 0;
  }
  // A focus request for a window that is not on the screen (yet, or any more): the new
  // window asks for the focus as soon as it is created, and a slow server may not have it
  // mapped then. The focus comes with the next activation; nothing is lost.
  if (error->error_code == BadMatch && error->request_code == X_SetInputFocus) {
    return 0;
  }
  const XErrorHandler previous = previousHandler.load();
  return previous != nullptr ? previous(display, error) : 0;
}

// The error number the X library leaves says little (EAGAIN for a server that went away),
// so the line does not give it.
void writeLostLine(Display* display) {
  if (lostLineWritten.exchange(true)) {
    return;
  }
  const char* name = DisplayString(display);
  std::string line = rtProgramName() + ": the connection to the display \"" +
                     (name != nullptr ? name : "") + "\" was lost";
  // While a window is being opened, the libraries' words are held back; they belong to
  // this line now, as to the line of a failed open.
  const std::string said = StandardErrorCapture::asOneLine(StandardErrorCapture::endActive());
  if (!said.empty()) {
    line += "; the video driver said: " + said;
  }
  line += "\n";
  rtWriteStandardError(line);
}

// Never returns: the X library would end the process itself.
int displayLost(Display* display) {
  writeLostLine(display);
  if (rtEndingElsewhere() && activeDriver().onWindowThread()) {
    // The end is under way on another thread, which may be waiting for this one to finish:
    // no more of it can be had without the server.
    rtEndNow();
  }
  rtEnd(kDisplayLostStatus);
}

}  // namespace

void handleErrors() {
  static std::once_flag installed;
  std::call_once(installed, [] {
    previousHandler.store(XSetErrorHandler(dropMessagesToGoneWindows));
    XSetIOErrorHandler(displayLost);
  });
}

}  // namespace eng::sdl::xlib

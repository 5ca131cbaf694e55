/*
 * Puts a filter in front of the Xlib error handler that swallows one kind of refusal and hands the
 * rest on; without ENGINE_SDL_WITH_XLIB it does nothing.
 */
#include "platform/drivers/sdl/x11_errors.h"

#if defined(ENGINE_SDL_WITH_XLIB)
#include <X11/Xlib.h>
#include <X11/Xproto.h>

#include <atomic>
#include <mutex>

namespace {

// Set once, before the handler can run.
std::atomic<XErrorHandler> previousHandler{nullptr};

int dropMessagesToGoneWindows(Display* display, XErrorEvent* error) {
  // Both codes must match: a BadWindow from another request still goes on.
  if (error->error_code == BadWindow && error->request_code == X_SendEvent) {
    return 0;
  }
  const XErrorHandler previous = previousHandler.load();
  return previous != nullptr ? previous(display, error) : 0;
}

}  // namespace

void ignoreMessagesToGoneWindows() {
  static std::once_flag installed;
  std::call_once(installed,
                 [] { previousHandler.store(XSetErrorHandler(dropMessagesToGoneWindows)); });
}

#else

void ignoreMessagesToGoneWindows() {}

#endif

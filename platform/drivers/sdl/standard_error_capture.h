// Holds back what the platform's libraries write to standard error while a window is being
// made. SDL's video drivers load libraries that complain on their own (the Wayland client
// library's "XDG_RUNTIME_DIR is invalid", Xlib's missing extensions); a failed open must
// still say why in one line, so their words go into that line, and after a successful open
// they are passed on as they were written.
//
// Thread rule: one thread makes a capture, and only one capture holds standard error at a
// time: a second thread's capture waits for the first to end (the window opening on the
// engine's thread, the sound trying its device again on its own). A capture is ended by its
// thread or, as the process ends elsewhere, by any (endActive). Standard error is the
// process's, so for as long as a capture lasts whatever any thread writes there is held
// back with the rest.
#pragma once

#include <condition_variable>
#include <mutex>
#include <string>

namespace eng::sdl {

class StandardErrorCapture {
 public:
  // Points standard error at a memory file. Without one to be had, nothing is held back.
  StandardErrorCapture();
  // Ends the capture and passes on what it holds, if end() was not called.
  ~StandardErrorCapture();
  StandardErrorCapture(const StandardErrorCapture&) = delete;
  StandardErrorCapture& operator=(const StandardErrorCapture&) = delete;

  // Gives standard error back and returns what was written meanwhile, unchanged. Once;
  // empty after endActive ended it.
  std::string end();
  // Any thread: ends the capture under way, if there is one, and returns what it held, for
  // a thread that ends the process while the capture's own thread waits.
  static std::string endActive();
  // Writes text to standard error, all of it.
  static void passOn(const std::string& text);
  // text on one line, to follow a reason: surrounding space trimmed, line breaks between
  // lines as "; ", cut at a few hundred bytes. Empty when text holds nothing but space.
  static std::string asOneLine(const std::string& text);

 private:
  // The caller holds activeMutex_.
  std::string endHeld();

  static std::mutex activeMutex_;         // guards active_ and the descriptors of every capture
  static std::condition_variable ended_;  // active_ went back to null
  static StandardErrorCapture* active_;

  int saved_ = -1;    // standard error as it was
  int capture_ = -1;  // the memory file standing in for it
};

}  // namespace eng::sdl

// Holds back what the platform's libraries write to standard error while a window is being
// made. SDL's video drivers load libraries that complain on their own (the Wayland client
// library's "XDG_RUNTIME_DIR is invalid", Xlib's missing extensions); a failed open must
// still say why in one line, so their words go into that line, and after a successful open
// they are passed on as they were written.
//
// Thread rule: one thread makes and ends a capture, and only one capture exists at a time.
// Standard error is the process's, so for as long as a capture lasts whatever any thread
// writes there is held back with the rest.
#pragma once

#include <string>

class StandardErrorCapture {
 public:
  // Points standard error at a memory file. Without one to be had, nothing is held back.
  StandardErrorCapture();
  // Ends the capture and passes on what it holds, if end() was not called.
  ~StandardErrorCapture();
  StandardErrorCapture(const StandardErrorCapture&) = delete;
  StandardErrorCapture& operator=(const StandardErrorCapture&) = delete;

  // Gives standard error back and returns what was written meanwhile, unchanged. Once.
  std::string end();
  // Writes text to standard error, all of it.
  static void passOn(const std::string& text);
  // text on one line, to follow a reason: surrounding space trimmed, line breaks between
  // lines as "; ", cut at a few hundred bytes. Empty when text holds nothing but space.
  static std::string asOneLine(const std::string& text);

 private:
  int saved_ = -1;    // standard error as it was
  int capture_ = -1;  // the memory file standing in for it
};

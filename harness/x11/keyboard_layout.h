// The X server's keyboard layout, set as a user sets it (setxkbmap, from x11-xkb-utils), for
// tests that type on German or French keyboards through XTest.
//
//   x11::setKeyboardLayout("de");   // pc105, evdev keycodes: the physical keys stay put
//
// Thread rule: any thread; it runs setxkbmap on DISPLAY and waits for it.
#pragma once

#include <string>

namespace x11 {

// Sets the layout (setxkbmap's names: us, de, fr) on the server that DISPLAY names; empty
// when set, else why not. Clients learn of it through MappingNotify, in their own time:
// settleAfterLayoutChange() after it, before typing.
std::string setKeyboardLayout(const std::string& layout);
// Waits long enough for the server's clients to have taken the new key map.
void settleAfterLayoutChange();

}  // namespace x11

// What the X library does when something goes wrong under SDL.
//
// Protocol errors: the X library ends the process on any it has no handler for. SDL wakes
// a thread waiting for events by sending a message to the window through a connection of
// its own; when the window is being closed at that moment (the window thread's end, a wake
// from the engine's thread racing it), the server refuses the message, the window being
// gone, and SDL's shutdown would end the process with "X Error of failed request". Such a
// refusal means nothing: it is dropped, and so is the refusal of a focus request for a
// window that is not mapped yet (a slow server). Every other error goes to the handler
// that was there before.
//
// A lost connection (the X server ended, killed or unreachable), at any moment, the window
// being opened included: one line on standard error says so, with what the libraries had
// written to standard error while the window was being opened, and the process ends with
// status 1 through the exit sequence, as far as it goes without the server. The X
// library's own handler would instead write several lines, into the open's capture of
// standard error where it happens then, and end the process from the middle of it.
//
// Thread rule: call on the window thread before SDL starts its video; installs once per
// process, the handlers themselves run on whatever thread Xlib reports an error on.
#pragma once

namespace eng::sdl {

void handleX11Errors();

}  // namespace eng::sdl

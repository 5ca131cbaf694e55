// What the SDL driver asks of the X server itself, through Xlib: the window-manager fix-ups
// for which SDL's own figures lag or fall short. This folder is built only where Xlib is
// found; elsewhere ../without_xlib.cpp answers every call with nothing, and the driver goes
// by SDL's figures. Off X11 (SDL's Wayland driver) the answers are nothing too.
//
// Thread rule: the window thread, after the video subsystem started (handleErrors: before);
// a window's calls go over SDL's own connection to the server, one round trip each, so ask
// per change, not per event.
#pragma once

#include <SDL_video.h>

#include <optional>
#include <string>

#include "platform/drivers/sdl/pointer_position.h"
#include "platform/drivers/sdl/window_placement.h"

namespace eng::sdl::xlib {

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
// Installs once per process, before SDL starts its video; the handlers themselves run on
// whatever thread Xlib reports an error on. Without Xlib: nothing.
void handleErrors();

// Whether a window manager runs on the display (its _NET_SUPPORTING_WM_CHECK window names
// itself), asked on a short connection of its own. Nothing when that connection cannot be
// opened.
std::optional<bool> managerPresent();

// Whether a manager holds the window in a frame of its own (its parent is not the root).
std::optional<bool> framed(SDL_Window* window);

// Whether the manager publishes the size of the frames it draws (_NET_SUPPORTED lists
// _NET_FRAME_EXTENTS) and has not yet done so for this window.
std::optional<bool> frameSizePending(SDL_Window* window);

// Whether the server has the window's inside at (x, y) on the screen now.
std::optional<bool> insidePlacedAt(SDL_Window* window, int x, int y);

// The pointer's screen position as the server has it now.
std::optional<ScreenPoint> pointer(SDL_Window* window);

// Whether the X server of $DISPLAY is Xwayland, a Wayland compositor's X server (by its
// outputs' names; nothing without XRandR): the compositor owns the pointer, a warp moves
// only the server's idea of it, and outside the server's windows the server keeps the last
// position it saw. Asked once per process, on a short connection of its own.
std::optional<bool> xwayland();

// The window's drawing area on the screen and its size, as the server has them now.
std::optional<WindowBox> onScreen(SDL_Window* window);

// Gives the window title (UTF-8) itself, after SDL's own title calls: in the C locale, where
// games run, SDL writes WM_NAME as UTF-8 bytes that claim to be Latin-1 (a dash shows as
// three odd characters) and leaves _NET_WM_NAME as it was at creation. _NET_WM_NAME is the title as
// UTF8_STRING, what managers show; WM_NAME, for those that read only it, is Latin-1 with '?' for
// what Latin-1 lacks.
void showTitle(SDL_Window* window, const std::string& title);

}  // namespace eng::sdl::xlib

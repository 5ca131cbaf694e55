// What a window manager says about a window, and what a pager or task bar asks it to do:
// the EWMH and ICCCM properties and client messages, on a test's own connection.
//
//   x11::hasState(x, window, "_NET_WM_STATE_FULLSCREEN");
//   x11::isAllowed(x, window, "_NET_WM_ACTION_MAXIMIZE_HORZ");
//   x11::requestMaximize(x, window, true);   // the maximise button
//   x11::requestClose(x, window);             // the manager's own close action
//
// Requests go to the manager, which acts on them in its own time: wait for the outcome
// (wait_until.h). They say they come from a pager, which managers obey without the checks
// they make on applications (focus stealing prevention).
// Thread rule: that of the connection.
#pragma once

#include <X11/Xlib.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "harness/x11/x_connection.h"

namespace x11 {

// The window manager that manages the screen: the window named by the root's
// _NET_SUPPORTING_WM_CHECK, which names itself the same way; nullopt when there is none.
std::optional<::Window> supportingWmCheck(XConnection& x);
// The _NET_WM_NAME of that window ("Openbox"); empty without a manager.
std::string windowManagerName(XConnection& x);

// The atoms of the window's _NET_WM_STATE, by name.
std::vector<std::string> windowState(XConnection& x, ::Window window);
bool hasState(XConnection& x, ::Window window, const std::string& state);
// The atoms of the window's _NET_WM_ALLOWED_ACTIONS, by name.
std::vector<std::string> allowedActions(XConnection& x, ::Window window);
bool isAllowed(XConnection& x, ::Window window, const std::string& action);
// The root's _NET_ACTIVE_WINDOW; nullopt when it names none.
std::optional<::Window> activeWindow(XConnection& x);
// The root's _NET_CLIENT_LIST: the windows the manager manages; empty when it names none.
std::vector<::Window> clientList(XConnection& x);
// The window with the keyboard focus (XGetInputFocus); may be the root or None.
::Window inputFocus(XConnection& x);

// The top-level window that holds the window: the manager's frame once it has reparented
// it, else the window itself.
::Window frameOf(XConnection& x, ::Window window);
// The frame's borders around the window's inside (_NET_FRAME_EXTENTS); nullopt while the
// manager has not set them.
struct FrameExtents {
  int32_t left = 0;
  int32_t right = 0;
  int32_t top = 0;
  int32_t bottom = 0;
  bool operator==(const FrameExtents&) const = default;
};
std::optional<FrameExtents> frameExtents(XConnection& x, ::Window window);

// _NET_CLOSE_WINDOW: the manager's close action, which sends the window WM_DELETE_WINDOW.
void requestClose(XConnection& x, ::Window window);
// _NET_ACTIVE_WINDOW: raise and focus the window.
void requestActivate(XConnection& x, ::Window window);
// _NET_WM_STATE, adding or removing both maximised states, as the maximise button does.
void requestMaximize(XConnection& x, ::Window window, bool on);
// _NET_WM_STATE, adding or removing _NET_WM_STATE_FULLSCREEN.
void requestFullscreen(XConnection& x, ::Window window, bool on);
// _NET_MOVERESIZE_WINDOW: the window's inside to that place and size on the screen.
void requestMoveResize(XConnection& x, ::Window window, Rect inside);

}  // namespace x11

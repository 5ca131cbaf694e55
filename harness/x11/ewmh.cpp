/*
 * Reads window manager properties and sends requests to the manager over the caller's X
 * connection. The readers go through items(), which turns a property into a list of longs, and
 * windowItem() and atomNames() convert that into a window or into names. The requests go through
 * sendToRoot(), which returns when the X server has taken the message, not when the manager has
 * acted on it. Nothing is cached, so a reader called again sees the current state.
 */
#include "harness/x11/ewmh.h"

#include <X11/Xatom.h>

#include <algorithm>

namespace x11 {
namespace {

// Longest property read, in 32-bit items: far more states or actions than any manager sets.
constexpr long kMaxPropertyItems = 1024;

// Client-message words of EWMH requests.
constexpr long kSourcePager = 2;
constexpr long kStateRemove = 0;
constexpr long kStateAdd = 1;
// _NET_MOVERESIZE_WINDOW: x, y, width and height given; the position is the inside's own.
constexpr long kMoveResizeAllGiven = 0xF << 8;
constexpr long kMoveResizeSourcePager = kSourcePager << 12;

// False creates an atom that does not exist yet, so asking for a property no manager has set is an
// ordinary lookup that finds nothing.
Atom atom(XConnection& x, const char* name) {
  return XInternAtom(x.display(), name, False);
}

// A property of 32-bit items of the given type; empty when it is missing or of another type.
std::vector<unsigned long> items(XConnection& x, ::Window window, const char* name, Atom type) {
  // On a type mismatch XGetWindowProperty still returns Success, with the actual type and no
  // items, hence the second check below. Data can be set in that case too, so it is freed outside
  // that check.
  Atom actualType = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  std::vector<unsigned long> out;
  if (XGetWindowProperty(x.display(), window, atom(x, name), 0, kMaxPropertyItems, False, type,
                         &actualType, &format, &count, &after, &data) == Success &&
      data != nullptr) {
    // Format 32 items come as longs, whatever their width on the wire.
    if (actualType == type && format == 32) {
      const auto* words = reinterpret_cast<const unsigned long*>(data);
      out.assign(words, words + count);
    }
    XFree(data);
  }
  return out;
}

// An atom without a name is skipped, so the result can be shorter than the input.
std::vector<std::string> atomNames(XConnection& x, const std::vector<unsigned long>& atoms) {
  std::vector<std::string> names;
  for (const unsigned long value : atoms) {
    if (char* name = XGetAtomName(x.display(), static_cast<Atom>(value))) {
      names.emplace_back(name);
      XFree(name);
    }
  }
  return names;
}

// A property that holds None counts as missing: an _NET_ACTIVE_WINDOW of 0 gives nullopt.
std::optional<::Window> windowItem(XConnection& x, ::Window window, const char* name) {
  const std::vector<unsigned long> found = items(x, window, name, XA_WINDOW);
  if (found.empty() || found.front() == None) {
    return std::nullopt;
  }
  return static_cast<::Window>(found.front());
}

// A client message to the root, where managers listen for requests about any window.
void sendToRoot(XConnection& x, ::Window window, const char* type,
                std::initializer_list<long> data) {
  // Zeroed first, so words the caller leaves out are sent as 0. The message has room for five
  // longs and the copy below does not check: pass five at most.
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = atom(x, type);
  event.xclient.format = 32;
  std::copy(data.begin(), data.end(), event.xclient.data.l);
  // The mask picks the receivers: clients that selected either of these events on the root, which
  // a window manager does.
  XSendEvent(x.display(), x.root(), False, SubstructureRedirectMask | SubstructureNotifyMask,
             &event);
  XSync(x.display(), False);
}

// One message can change two states, which lets both maximised directions switch together. A 0 in
// the third word means there is no second state.
void requestState(XConnection& x, ::Window window, bool on, const char* first, const char* second) {
  sendToRoot(x, window, "_NET_WM_STATE",
             {on ? kStateAdd : kStateRemove, static_cast<long>(atom(x, first)),
              second == nullptr ? 0 : static_cast<long>(atom(x, second)), kSourcePager});
}

}  // namespace

std::optional<::Window> supportingWmCheck(XConnection& x) {
  const std::optional<::Window> check = windowItem(x, x.root(), "_NET_SUPPORTING_WM_CHECK");
  // A stale property from a manager that has gone names a window that no longer names itself.
  if (!check || windowItem(x, *check, "_NET_SUPPORTING_WM_CHECK") != check) {
    return std::nullopt;
  }
  return check;
}

std::string windowManagerName(XConnection& x) {
  const std::optional<::Window> check = supportingWmCheck(x);
  return check ? x.title(*check) : std::string();
}

std::vector<std::string> windowState(XConnection& x, ::Window window) {
  return atomNames(x, items(x, window, "_NET_WM_STATE", XA_ATOM));
}

// A missing property reads as an empty list, so false does not tell "not set" from "no property".
bool hasState(XConnection& x, ::Window window, const std::string& state) {
  const std::vector<std::string> states = windowState(x, window);
  return std::find(states.begin(), states.end(), state) != states.end();
}

std::vector<std::string> allowedActions(XConnection& x, ::Window window) {
  return atomNames(x, items(x, window, "_NET_WM_ALLOWED_ACTIONS", XA_ATOM));
}

bool isAllowed(XConnection& x, ::Window window, const std::string& action) {
  const std::vector<std::string> actions = allowedActions(x, window);
  return std::find(actions.begin(), actions.end(), action) != actions.end();
}

std::optional<::Window> activeWindow(XConnection& x) {
  return windowItem(x, x.root(), "_NET_ACTIVE_WINDOW");
}

std::vector<::Window> clientList(XConnection& x) {
  const std::vector<unsigned long> found = items(x, x.root(), "_NET_CLIENT_LIST", XA_WINDOW);
  return {found.begin(), found.end()};
}

::Window inputFocus(XConnection& x) {
  ::Window focus = None;
  // The focus can also be PointerRoot (1), which like None (0) is no real window.
  int revert = 0;
  XGetInputFocus(x.display(), &focus, &revert);
  return focus;
}

::Window frameOf(XConnection& x, ::Window window) {
  ::Window current = window;
  // Climbs until the parent is the root. For a client inside a frame, the first round moves to the
  // frame and the second finds the root above it and returns the frame. If a query fails, the last
  // window reached is the answer; for the root itself the parent is None.
  for (;;) {
    ::Window rootReturn = None;
    ::Window parent = None;
    ::Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(x.display(), current, &rootReturn, &parent, &children, &count) == 0) {
      return current;
    }
    // Xlib allocates the child list on each query, though only the parent is wanted here.
    if (children != nullptr) {
      XFree(children);
    }
    if (parent == rootReturn || parent == None) {
      return current;
    }
    current = parent;
  }
}

// The property's order is left, right, top, bottom, the same as the struct's fields: {1, 1, 20, 5}
// is a top border of 20 and a bottom one of 5.
std::optional<FrameExtents> frameExtents(XConnection& x, ::Window window) {
  const std::vector<unsigned long> found = items(x, window, "_NET_FRAME_EXTENTS", XA_CARDINAL);
  if (found.size() != 4) {
    return std::nullopt;
  }
  return FrameExtents{static_cast<int32_t>(found[0]), static_cast<int32_t>(found[1]),
                      static_cast<int32_t>(found[2]), static_cast<int32_t>(found[3])};
}

// The time comes first and the source second here; _NET_ACTIVE_WINDOW takes them the other way
// round.
void requestClose(XConnection& x, ::Window window) {
  sendToRoot(x, window, "_NET_CLOSE_WINDOW", {CurrentTime, kSourcePager});
}

void requestActivate(XConnection& x, ::Window window) {
  sendToRoot(x, window, "_NET_ACTIVE_WINDOW", {kSourcePager, CurrentTime, None});
}

void requestMaximize(XConnection& x, ::Window window, bool on) {
  requestState(x, window, on, "_NET_WM_STATE_MAXIMIZED_HORZ", "_NET_WM_STATE_MAXIMIZED_VERT");
}

void requestFullscreen(XConnection& x, ::Window window, bool on) {
  requestState(x, window, on, "_NET_WM_STATE_FULLSCREEN", nullptr);
}

// The first word packs gravity, the given fields and the source: 10 | 0xF00 | 0x2000 = 0x2F0A.
// StaticGravity makes x and y the place of the window's inside, so borders do not shift it.
void requestMoveResize(XConnection& x, ::Window window, Rect inside) {
  sendToRoot(x, window, "_NET_MOVERESIZE_WINDOW",
             {StaticGravity | kMoveResizeAllGiven | kMoveResizeSourcePager, inside.x, inside.y,
              inside.width, inside.height});
}

}  // namespace x11

// A window manager of the tests' own that activates new windows late: it frames and shows a
// window at once where it asked to be, but gives it the keyboard focus only some time after
// (--activate-after MS) or only when a pager asks for it (--activate-when-asked: a
// _NET_ACTIVE_WINDOW request whose source is a pager, as x11::requestActivate sends). Until
// then the focus stays off the window: a program that sets it itself (SDL does) has it
// taken back, as managers that prevent focus stealing do. Requests from the application
// itself to be activated are ignored.
//
//   late_manager --activate-after 400
//   late_manager --activate-when-asked
//
// It manages the screen of DISPLAY until it is ended. The rest is plain: no decorations (the
// frame is the window's size, where it asked to be), no key bindings, no focus on click.
// It announces itself as EWMH managers do (_NET_SUPPORTING_WM_CHECK, named "late").
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

// _NET_ACTIVE_WINDOW's source indication of a pager (EWMH): the one obeyed.
constexpr long kSourcePager = 2;
// How long the loop sleeps with nothing due: an activation waits at most this late.
constexpr int kPollMs = 5;

bool otherManager = false;

int onError(Display*, XErrorEvent* error) {
  // Windows vanish under a manager all the time; only the first redirect matters.
  if (error->error_code == BadAccess && error->request_code == 2 /* X_ChangeWindowAttributes */) {
    otherManager = true;
  }
  return 0;
}

struct Client {
  ::Window frame = 0;
  bool active = false;  // given the focus by this manager
  std::optional<Clock::time_point> activateAt;
};

class LateManager {
 public:
  LateManager(Display* display, std::optional<std::chrono::milliseconds> after)
      : d_(display), root_(DefaultRootWindow(display)), after_(after) {
    activeAtom_ = XInternAtom(d_, "_NET_ACTIVE_WINDOW", False);
    protocols_ = XInternAtom(d_, "WM_PROTOCOLS", False);
    takeFocus_ = XInternAtom(d_, "WM_TAKE_FOCUS", False);
  }

  bool start() {
    XSetErrorHandler(onError);
    XSelectInput(d_, root_, SubstructureRedirectMask | SubstructureNotifyMask);
    XSync(d_, False);
    if (otherManager) {
      std::fprintf(stderr, "late_manager: another window manager runs on the display\n");
      return false;
    }
    announce();
    return true;
  }

  void run() {
    const int fd = ConnectionNumber(d_);
    for (;;) {
      while (XPending(d_) > 0) {
        XEvent event;
        XNextEvent(d_, &event);
        handle(event);
      }
      activateDue();
      XFlush(d_);
      pollfd ready{fd, POLLIN, 0};
      poll(&ready, 1, kPollMs);
    }
  }

 private:
  void announce() {
    const ::Window check = XCreateSimpleWindow(d_, root_, -10, -10, 1, 1, 0, 0, 0);
    const Atom supporting = XInternAtom(d_, "_NET_SUPPORTING_WM_CHECK", False);
    const Atom name = XInternAtom(d_, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(d_, "UTF8_STRING", False);
    for (const ::Window w : {root_, check}) {
      XChangeProperty(d_, w, supporting, XA_WINDOW, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(&check), 1);
    }
    const char* const kName = "late";
    XChangeProperty(d_, check, name, utf8, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(kName),
                    static_cast<int>(std::strlen(kName)));
    const Atom supported[] = {XInternAtom(d_, "_NET_SUPPORTED", False), supporting, name,
                              activeAtom_};
    XChangeProperty(d_, root_, supported[0], XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&supported[1]), 3);
    XSync(d_, False);
  }

  void handle(XEvent& event) {
    switch (event.type) {
      case MapRequest:
        manage(event.xmaprequest.window);
        break;
      case ConfigureRequest:
        configure(event.xconfigurerequest);
        break;
      case ClientMessage:
        if (event.xclient.message_type == activeAtom_ && event.xclient.data.l[0] == kSourcePager &&
            clients_.count(event.xclient.window) != 0) {
          activate(event.xclient.window);
        }
        break;
      case FocusIn:
        keepFocusOff(event.xfocus.window);
        break;
      case UnmapNotify:
        // Told on the frame: the window itself was unmapped (closed or hidden).
        if (const auto found = clients_.find(event.xunmap.window);
            found != clients_.end() && event.xunmap.event == found->second.frame) {
          unmanage(found, true);
        }
        break;
      case DestroyNotify:
        if (const auto found = clients_.find(event.xdestroywindow.window);
            found != clients_.end()) {
          unmanage(found, false);
        }
        break;
      default:
        break;
    }
  }

  void manage(::Window window) {
    if (clients_.count(window) != 0) {
      XMapWindow(d_, window);
      return;
    }
    XWindowAttributes attributes;
    if (XGetWindowAttributes(d_, window, &attributes) == 0) {
      return;
    }
    Client client;
    client.frame = XCreateSimpleWindow(d_, root_, attributes.x, attributes.y,
                                       static_cast<unsigned>(attributes.width),
                                       static_cast<unsigned>(attributes.height), 0, 0, 0);
    XSelectInput(d_, client.frame, SubstructureRedirectMask | SubstructureNotifyMask);
    XSelectInput(d_, window, FocusChangeMask | StructureNotifyMask);
    XAddToSaveSet(d_, window);
    XReparentWindow(d_, window, client.frame, 0, 0);
    XMapWindow(d_, window);
    XMapRaised(d_, client.frame);
    if (after_) {
      client.activateAt = Clock::now() + *after_;
    }
    clients_[window] = client;
    tellPosition(window);
  }

  void configure(const XConfigureRequestEvent& request) {
    XWindowChanges changes{};
    changes.x = request.x;
    changes.y = request.y;
    changes.width = request.width;
    changes.height = request.height;
    changes.border_width = 0;
    const auto found = clients_.find(request.window);
    if (found == clients_.end()) {
      XConfigureWindow(d_, request.window, static_cast<unsigned>(request.value_mask), &changes);
      return;
    }
    // The frame goes where the window asked; the window fills it.
    const unsigned place = request.value_mask & (CWX | CWY | CWWidth | CWHeight);
    XConfigureWindow(d_, found->second.frame, place, &changes);
    changes.x = 0;
    changes.y = 0;
    XConfigureWindow(d_, request.window, place & (CWWidth | CWHeight), &changes);
    tellPosition(request.window);
  }

  // ICCCM: a reparented window learns its place on the screen from a synthetic event.
  void tellPosition(::Window window) {
    const auto found = clients_.find(window);
    XWindowAttributes frame;
    XWindowAttributes inside;
    if (found == clients_.end() || XGetWindowAttributes(d_, found->second.frame, &frame) == 0 ||
        XGetWindowAttributes(d_, window, &inside) == 0) {
      return;
    }
    XEvent event{};
    event.xconfigure.type = ConfigureNotify;
    event.xconfigure.event = window;
    event.xconfigure.window = window;
    event.xconfigure.x = frame.x;
    event.xconfigure.y = frame.y;
    event.xconfigure.width = inside.width;
    event.xconfigure.height = inside.height;
    XSendEvent(d_, window, False, StructureNotifyMask, &event);
  }

  void activateDue() {
    const auto now = Clock::now();
    for (auto& [window, client] : clients_) {
      if (client.activateAt && *client.activateAt <= now) {
        activate(window);
      }
    }
  }

  void activate(::Window window) {
    for (auto& [other, client] : clients_) {
      client.active = other == window;
    }
    Client& client = clients_[window];
    client.activateAt.reset();
    XRaiseWindow(d_, client.frame);
    XSetInputFocus(d_, window, RevertToPointerRoot, CurrentTime);
    if (wantsTakeFocus(window)) {
      XEvent message{};
      message.xclient.type = ClientMessage;
      message.xclient.window = window;
      message.xclient.message_type = protocols_;
      message.xclient.format = 32;
      message.xclient.data.l[0] = static_cast<long>(takeFocus_);
      message.xclient.data.l[1] = CurrentTime;
      XSendEvent(d_, window, False, NoEventMask, &message);
    }
    XChangeProperty(d_, root_, activeAtom_, XA_WINDOW, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&window), 1);
  }

  bool wantsTakeFocus(::Window window) {
    Atom* atoms = nullptr;
    int count = 0;
    bool wants = false;
    if (XGetWMProtocols(d_, window, &atoms, &count) != 0) {
      for (int i = 0; i < count; ++i) {
        wants = wants || atoms[i] == takeFocus_;
      }
      XFree(atoms);
    }
    return wants;
  }

  // A window that took the focus before this manager gave it has it taken back.
  void keepFocusOff(::Window window) {
    const auto found = clients_.find(window);
    if (found != clients_.end() && !found->second.active) {
      XSetInputFocus(d_, PointerRoot, RevertToPointerRoot, CurrentTime);
    }
  }

  // The window is given back to the root (if it still exists) and its frame goes.
  void unmanage(std::map<::Window, Client>::iterator found, bool exists) {
    if (exists) {
      XWindowAttributes frame;
      if (XGetWindowAttributes(d_, found->second.frame, &frame) != 0) {
        XReparentWindow(d_, found->first, root_, frame.x, frame.y);
      }
      XRemoveFromSaveSet(d_, found->first);
    }
    XDestroyWindow(d_, found->second.frame);
    clients_.erase(found);
  }

  Display* d_;
  ::Window root_;
  std::optional<std::chrono::milliseconds> after_;
  Atom activeAtom_ = 0;
  Atom protocols_ = 0;
  Atom takeFocus_ = 0;
  std::map<::Window, Client> clients_;
};

}  // namespace

int main(int argc, char** argv) {
  std::optional<std::chrono::milliseconds> after;
  if (argc == 3 && std::strcmp(argv[1], "--activate-after") == 0) {
    after = std::chrono::milliseconds(std::atoi(argv[2]));
  } else if (!(argc == 2 && std::strcmp(argv[1], "--activate-when-asked") == 0)) {
    std::fprintf(stderr, "usage: %s --activate-after MS | --activate-when-asked\n", argv[0]);
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "late_manager: no X server on DISPLAY\n");
    return 1;
  }
  LateManager manager(display, after);
  if (!manager.start()) {
    return 1;
  }
  manager.run();
}

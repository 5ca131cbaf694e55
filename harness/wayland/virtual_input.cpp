/*
 * Drives a Wayland compositor's pointer and keyboard from the test process, by sending requests of
 * two wlroots protocols over a client connection of its own. The constructor connects, collects
 * the seat and the two managers from the registry, creates both devices and uploads a keymap; only
 * then can ready_ become true, and input calls return at once without it. Each movement, button or
 * key call queues its requests and ends in a round trip, so the compositor has processed them when
 * the call returns. Both the xkb state that supplies the modifiers and the clock behind the
 * timestamps live in Connection.
 */
#include "harness/wayland/virtual_input.h"

#include <linux/input-event-codes.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <chrono>
#include <cstring>

namespace {

// The two wlroots protocols, version 1, as their XML describes them; no generated code is
// needed for a client that only sends requests.
const wl_interface virtualPointerInterface = [] {
  // One entry per argument, null for those that are not objects; five because motion_absolute, the
  // longest request, takes five.
  static const wl_interface* noTypes[] = {nullptr, nullptr, nullptr, nullptr, nullptr};
  // A request's position here is the number sent on the wire, so even the unused ones must stay in
  // place. The arrays are static because the returned wl_interface keeps pointers to them.
  static const wl_message requests[] = {
      {"motion", "uff", noTypes},   {"motion_absolute", "uuuuu", noTypes},
      {"button", "uuu", noTypes},   {"axis", "uuf", noTypes},
      {"frame", "", noTypes},       {"axis_source", "u", noTypes},
      {"axis_stop", "uu", noTypes}, {"axis_discrete", "uufi", noTypes},
      {"destroy", "", noTypes},
  };
  return wl_interface{"zwlr_virtual_pointer_v1", 1, 9, requests, 0, nullptr};
}();

const wl_interface virtualPointerManagerInterface = [] {
  // Types for the two arguments of the create request: the seat passed in and the new object's
  // interface.
  static const wl_interface* createTypes[] = {&wl_seat_interface, &virtualPointerInterface};
  static const wl_message requests[] = {
      {"create_virtual_pointer", "?on", createTypes},
      {"destroy", "", createTypes},
  };
  return wl_interface{"zwlr_virtual_pointer_manager_v1", 1, 2, requests, 0, nullptr};
}();

const wl_interface virtualKeyboardInterface = [] {
  static const wl_interface* noTypes[] = {nullptr, nullptr, nullptr, nullptr};
  static const wl_message requests[] = {
      {"keymap", "uhu", noTypes},
      {"key", "uuu", noTypes},
      {"modifiers", "uuuu", noTypes},
      {"destroy", "", noTypes},
  };
  return wl_interface{"zwp_virtual_keyboard_v1", 1, 4, requests, 0, nullptr};
}();

const wl_interface virtualKeyboardManagerInterface = [] {
  static const wl_interface* createTypes[] = {&wl_seat_interface, &virtualKeyboardInterface};
  static const wl_message requests[] = {{"create_virtual_keyboard", "on", createTypes}};
  return wl_interface{"zwp_virtual_keyboard_manager_v1", 1, 1, requests, 0, nullptr};
}();

// Request numbers, in the order above.
enum PointerRequest : uint32_t { kMotion = 0, kMotionAbsolute = 1, kButton = 2, kFrame = 4 };
enum KeyboardRequest : uint32_t { kKeymap = 0, kKey = 1, kModifiers = 2 };
// Must agree with the text format that sendKeymap asks xkbcommon for.
constexpr uint32_t kKeymapFormatXkbV1 = 1;
// X's button numbers to Linux's.
uint32_t linuxButton(int32_t button) {
  // Any number other than 2 or 3 becomes the left button, so 1 does, and so would 4.
  switch (button) {
    case 2:
      return BTN_MIDDLE;
    case 3:
      return BTN_RIGHT;
    default:
      return BTN_LEFT;
  }
}
// xkb numbers keys from the Linux code plus 8.
constexpr uint32_t kXkbOffset = 8;

}  // namespace

// Owns each handle of the connection. They start null and are filled in stages, so the destructor
// can clean up after a constructor that stopped halfway.
struct VirtualInput::Connection {
  wl_display* display = nullptr;
  wl_registry* registry = nullptr;
  wl_seat* seat = nullptr;
  wl_proxy* pointerManager = nullptr;
  wl_proxy* keyboardManager = nullptr;
  wl_proxy* pointer = nullptr;
  wl_proxy* keyboard = nullptr;
  xkb_context* context = nullptr;
  xkb_keymap* keymap = nullptr;
  xkb_state* state = nullptr;
  // Zero point of the timestamps that now() computes.
  std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();

  ~Connection() {
    if (state != nullptr) xkb_state_unref(state);
    if (keymap != nullptr) xkb_keymap_unref(keymap);
    if (context != nullptr) xkb_context_unref(context);
    // Proxies go before the display they belong to: disconnecting first would leave them pointing
    // at freed memory.
    for (wl_proxy* proxy : {pointer, keyboard, pointerManager, keyboardManager}) {
      if (proxy != nullptr) wl_proxy_destroy(proxy);
    }
    if (seat != nullptr) wl_seat_destroy(seat);
    if (registry != nullptr) wl_registry_destroy(registry);
    if (display != nullptr) wl_display_disconnect(display);
  }

  // Runs once per announced global, inside the constructor's first round trip; data is the
  // Connection given to wl_registry_add_listener.
  static void global(void* data, wl_registry* registry, uint32_t name, const char* interface,
                     uint32_t) {
    auto* self = static_cast<Connection*>(data);
    // With several seats the first one announced is kept. Binding at version 1 matches the
    // hand-written tables.
    if (std::strcmp(interface, "wl_seat") == 0 && self->seat == nullptr) {
      self->seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    } else if (std::strcmp(interface, virtualPointerManagerInterface.name) == 0) {
      self->pointerManager = static_cast<wl_proxy*>(
          wl_registry_bind(registry, name, &virtualPointerManagerInterface, 1));
    } else if (std::strcmp(interface, virtualKeyboardManagerInterface.name) == 0) {
      self->keyboardManager = static_cast<wl_proxy*>(
          wl_registry_bind(registry, name, &virtualKeyboardManagerInterface, 1));
    }
  }
  static void globalRemove(void*, wl_registry*, uint32_t) {}

  // The US layout's keymap as text, handed to the compositor in a file of its own.
  bool sendKeymap() {
    context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    const xkb_rule_names names{"evdev", "pc105", "us", "", ""};
    keymap = context != nullptr
                 ? xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS)
                 : nullptr;
    if (keymap == nullptr) {
      return false;
    }
    // Built from the same keymap the compositor receives, so the modifier masks that key()
    // serializes mean the same on both sides.
    state = xkb_state_new(keymap);
    char* text = xkb_keymap_get_as_string(keymap, XKB_KEYMAP_FORMAT_TEXT_V1);
    // The terminating zero counts as part of the keymap, in the file and in the size sent.
    const size_t size = std::strlen(text) + 1;
    const int fd = memfd_create("engine-keymap", MFD_CLOEXEC);
    // A short write counts as failure, so a truncated keymap is not sent.
    const bool written = fd >= 0 && write(fd, text, size) == static_cast<ssize_t>(size);
    std::free(text);
    if (written) {
      wl_proxy_marshal(keyboard, kKeymap, kKeymapFormatXkbV1, fd, static_cast<uint32_t>(size));
    }
    // Closing here is fine even though the request may still be queued: libwayland duplicates the
    // descriptor when it marshals it.
    if (fd >= 0) close(fd);
    return written;
  }
};

VirtualInput::VirtualInput(const std::string& socketPath, OutputSize output)
    : connection_(std::make_unique<Connection>()), output_(output) {
  Connection& c = *connection_;
  c.display = wl_display_connect(socketPath.c_str());
  if (c.display == nullptr) {
    error_ = "cannot connect to the compositor at " + socketPath;
    return;
  }
  // Static because libwayland stores the pointer to the listener, not a copy.
  static const wl_registry_listener listener{&Connection::global, &Connection::globalRemove};
  c.registry = wl_display_get_registry(c.display);
  wl_registry_add_listener(c.registry, &listener, &c);
  // Waits until the registry's announcements have been dispatched; without it the three handles
  // checked next would still be null.
  wl_display_roundtrip(c.display);
  if (c.seat == nullptr || c.pointerManager == nullptr || c.keyboardManager == nullptr) {
    error_ = "the compositor offers no seat or no virtual pointer and keyboard";
    return;
  }
  // Request 0 is the manager's create request; the trailing nullptr holds the place of the new
  // object's id, which libwayland fills in.
  c.pointer =
      wl_proxy_marshal_constructor(c.pointerManager, 0, &virtualPointerInterface, c.seat, nullptr);
  c.keyboard = wl_proxy_marshal_constructor(c.keyboardManager, 0, &virtualKeyboardInterface, c.seat,
                                            nullptr);
  if (!c.sendKeymap()) {
    error_ = "no US keymap from xkbcommon";
    return;
  }
  // Creation and keymap were only queued so far. A protocol error they cause shows up as a
  // negative result here.
  ready_ = wl_display_roundtrip(c.display) >= 0;
  if (!ready_) {
    error_ = "the compositor refused the virtual devices";
  }
}

// Defined here, where Connection is a complete type, as unique_ptr needs to delete it.
VirtualInput::~VirtualInput() = default;

uint32_t VirtualInput::now() const {
  // Milliseconds since the connection was made; the cast to 32 bits wraps after about 49 days.
  return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::steady_clock::now() - connection_->start)
                                   .count());
}

void VirtualInput::moveTo(int32_t x, int32_t y) {
  if (!ready_) return;
  Connection& c = *connection_;
  // The position is sent with the extent it is measured against: x = 960 with a width of 1920
  // means halfway across.
  wl_proxy_marshal(c.pointer, kMotionAbsolute, now(), static_cast<uint32_t>(x),
                   static_cast<uint32_t>(y), static_cast<uint32_t>(output_.width),
                   static_cast<uint32_t>(output_.height));
  // Ends the group of pointer events, so the compositor handles them as one update.
  wl_proxy_marshal(c.pointer, kFrame);
  wl_display_roundtrip(c.display);
}

void VirtualInput::moveBy(int32_t dx, int32_t dy) {
  if (!ready_) return;
  Connection& c = *connection_;
  // Relative motion travels in 24.8 fixed point: a dx of 12 is sent as 3072, and negative values
  // move left or up.
  wl_proxy_marshal(c.pointer, kMotion, now(), wl_fixed_from_int(dx), wl_fixed_from_int(dy));
  wl_proxy_marshal(c.pointer, kFrame);
  wl_display_roundtrip(c.display);
}

void VirtualInput::button(int32_t which, bool down) {
  if (!ready_) return;
  Connection& c = *connection_;
  wl_proxy_marshal(c.pointer, kButton, now(), linuxButton(which), down ? 1u : 0u);
  wl_proxy_marshal(c.pointer, kFrame);
  wl_display_roundtrip(c.display);
}

void VirtualInput::buttonDown(int32_t which) {
  button(which, true);
}
void VirtualInput::buttonUp(int32_t which) {
  button(which, false);
}
// Press and release each make their own round trip, so the compositor has handled the press before
// the release is sent.
void VirtualInput::click(int32_t which) {
  buttonDown(which);
  buttonUp(which);
}

// The compositor keeps no modifier state for a virtual keyboard: it is sent with each key.
void VirtualInput::key(uint32_t code, bool down) {
  if (!ready_) return;
  Connection& c = *connection_;
  // Updated before serializing, so the modifiers sent below already include this key. Only xkb
  // gets the offset: left Shift, Linux code 42, is 50 here but goes out as 42 in the key request.
  xkb_state_update_key(c.state, code + kXkbOffset, down ? XKB_KEY_DOWN : XKB_KEY_UP);
  wl_proxy_marshal(c.keyboard, kKey, now(), code, down ? 1u : 0u);
  wl_proxy_marshal(c.keyboard, kModifiers,
                   xkb_state_serialize_mods(c.state, XKB_STATE_MODS_DEPRESSED),
                   xkb_state_serialize_mods(c.state, XKB_STATE_MODS_LATCHED),
                   xkb_state_serialize_mods(c.state, XKB_STATE_MODS_LOCKED),
                   xkb_state_serialize_layout(c.state, XKB_STATE_LAYOUT_EFFECTIVE));
  wl_display_roundtrip(c.display);
}

void VirtualInput::keyDown(uint32_t code) {
  key(code, true);
}
void VirtualInput::keyUp(uint32_t code) {
  key(code, false);
}
// Keys held with keyDown stay down across a tap, so Shift plus a letter is keyDown, tap, keyUp.
void VirtualInput::tap(uint32_t code) {
  keyDown(code);
  keyUp(code);
}

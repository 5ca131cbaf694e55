// The rules that turn a platform's raw gamepad facts into InputEvents, the same for every
// driver: pads numbered from 0 in connection order, a pad that comes back (the same
// identity) getting its old number; dead zones applied; an event only where what the game
// was told changes; no input while the window does not have the focus, with what was held
// released (axes back to 0, buttons up) before FocusLost, and again before a pad's
// PadDisconnected; nothing at all unless the window asked for pads (WindowFlags::Gamepads).
//
// A driver tells it facts about pads by a handle of its own (SDL's instance id, XInput's
// user index, the browser's gamepad index): connected (with an identity that tells the same
// pad again, and a name), a button's state, an axis's raw value, disconnected. It may tell
// the same state twice; only changes post.
//
// Thread rule: as InputState's, which owns it: the driver's window side, holding the frame's
// window lock or with its posts kept for later.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include <engine/gamepad.h>
#include <engine/gfx.h>

namespace eng {

// What the game's queries learn of a pad as it connects, beside its events.
struct PadIdentity {
  int32_t handle = -1;  // the driver's, for rumble
  std::string name;
};

class PadInput {
 public:
  using Post = std::function<void(const InputEvent&)>;
  // Told, before its PadConnected is posted, who the pad with that number is.
  using Announce = std::function<void(int32_t pad, const PadIdentity& who)>;

  explicit PadInput(Post post) : post_(std::move(post)) {}
  PadInput(const PadInput&) = delete;
  PadInput& operator=(const PadInput&) = delete;

  void setAnnounce(Announce announce) { announce_ = std::move(announce); }

  // Forgets every pad and number, as for a new window: pads off, no focus.
  void reset();
  // Whether the window asked for pads; until then every fact is ignored.
  void enable(bool on) { enabled_ = on; }
  bool enabled() const { return enabled_; }
  // For a driver without platform focus (scripted): its pads count as focused until told
  // otherwise. Posts nothing.
  void assumeFocused() { focused_ = true; }

  // Facts. identity is what tells the same pad again (empty: this platform cannot tell).
  void connected(int32_t handle, const std::string& identity, const std::string& name);
  void disconnected(int32_t handle);
  // button is one PadButton bit.
  void button(int32_t handle, int32_t button, bool down);
  // value in the pad's raw range: -32768 to 32767 for sticks, 0 to 32767 for triggers.
  void axis(int32_t handle, int32_t axis, int32_t value);

  // From InputState, as the window gains or loses the focus: losing it releases, before the
  // FocusLost that InputState posts after this; gaining it tells the axes where they are.
  void focusChanged(bool active);

  // A stick axis value with the dead zone applied, clamped into its range.
  static int32_t filtered(int32_t axis, int32_t value);

 private:
  struct Slot {
    bool connected = false;
    bool used = false;  // a pad has had this number since the reset
    int32_t handle = -1;
    std::string identity;
    int32_t platformButtons = 0;  // as the platform last said
    std::array<int32_t, kPadAxes> platformAxes{};
    int32_t toldButtons = 0;  // as the game was told
    std::array<int32_t, kPadAxes> toldAxes{};
  };

  Slot* slotOf(int32_t handle);
  int32_t numberFor(const std::string& identity) const;
  // Axes back to 0, then buttons up, for what the game was told of the pad.
  void release(int32_t pad, Slot& slot);
  void post(int32_t kind, int32_t pad, int32_t a = 0, int32_t b = 0);

  Post post_;
  Announce announce_;
  bool enabled_ = false;
  bool focused_ = false;
  std::array<Slot, kMaxPads> slots_{};
};

}  // namespace eng

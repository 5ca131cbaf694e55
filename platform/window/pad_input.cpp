/*
 * Keeps two pictures of each pad, what the platform last said and what the game was told, and
 * posts events from the difference. A driver's fact finds its slot by handle, updates the
 * platform's picture, and reaches the game's only with the window focused. Losing the focus or the
 * pad sends the told picture back to neutral through one shared release. A slot keeps its identity
 * after a disconnect, which is how a returning pad finds its number.
 */
#include "platform/window/pad_input.h"

#include <algorithm>

namespace eng {

namespace {

bool isTrigger(int32_t axis) {
  return axis == PadAxis::LeftTrigger || axis == PadAxis::RightTrigger;
}

bool isPadButton(int32_t button) {
  // x & (x - 1) clears the lowest set bit: 4 & 3 is 0, so 4 is a single bit, while 6 & 5 leaves 4
  // and is refused.
  return button != 0 && (button & kPadButtons) == button && (button & (button - 1)) == 0;
}

}  // namespace

int32_t PadInput::filtered(int32_t axis, int32_t value) {
  if (isTrigger(axis)) {
    const int32_t clamped = std::clamp(value, 0, kPadAxisMax);
    return clamped <= kPadTriggerDeadZone ? 0 : clamped;
  }
  const int32_t clamped = std::clamp(value, kPadAxisMin, kPadAxisMax);
  // Past the dead zone the value is passed on as it is, not rescaled, and each axis is judged
  // alone, not with the stick's other one.
  return clamped >= -kPadStickDeadZone && clamped <= kPadStickDeadZone ? 0 : clamped;
}

void PadInput::reset() {
  enabled_ = false;
  focused_ = false;
  slots_ = {};
}

void PadInput::post(int32_t kind, int32_t pad, int32_t a, int32_t b) {
  post_(InputEvent{kind, {pad, a, b, 0}});
}

PadInput::Slot* PadInput::slotOf(int32_t handle) {
  for (Slot& slot : slots_) {
    if (slot.connected && slot.handle == handle) return &slot;
  }
  return nullptr;
}

// The number a pad with this identity takes: its own old one, else the lowest never had,
// else the lowest free; -1 when every number is taken.
int32_t PadInput::numberFor(const std::string& identity) const {
  const auto number = [&](auto wanted) -> int32_t {
    for (int32_t pad = 0; pad < kMaxPads; ++pad) {
      if (!slots_[pad].connected && wanted(slots_[pad])) return pad;
    }
    return -1;
  };
  int32_t pad = -1;
  if (!identity.empty()) {
    // With pads A and B gone from 0 and 1, a new pad takes 2 if that was never used, so A can
    // still come back to 0.
    pad = number([&](const Slot& s) { return s.used && s.identity == identity; });
  }
  if (pad < 0) pad = number([](const Slot& s) { return !s.used; });
  if (pad < 0) pad = number([](const Slot&) { return true; });
  return pad;
}

void PadInput::connected(int32_t handle, const std::string& identity, const std::string& name) {
  // A pad told while disabled is dropped, not kept: the driver has to tell it again after
  // enable().
  if (!enabled_ || slotOf(handle) != nullptr) return;
  const int32_t pad = numberFor(identity);
  if (pad < 0) return;
  Slot& slot = slots_[pad];
  slot = Slot{};
  slot.connected = true;
  slot.used = true;
  slot.handle = handle;
  slot.identity = identity;
  if (announce_) announce_(pad, PadIdentity{handle, name});
  post(EventKind::PadConnected, pad);
}

// Axes first, then buttons, each in ascending order: the order SDL itself recentres a pad
// that goes away, so that every driver gives the one sequence.
void PadInput::release(int32_t pad, Slot& slot) {
  // Only the told state is wound back; platformAxes stays, so that focusChanged() can tell the
  // axes again.
  for (int32_t axis = 0; axis < kPadAxes; ++axis) {
    if (slot.toldAxes[axis] != 0) post(EventKind::PadAxisMotion, pad, axis, 0);
  }
  slot.toldAxes = {};
  for (int32_t bit = 1; bit <= kPadButtons; bit <<= 1) {
    if ((slot.toldButtons & bit) != 0) post(EventKind::PadButtonUp, pad, bit);
  }
  slot.toldButtons = 0;
}

void PadInput::disconnected(int32_t handle) {
  Slot* slot = enabled_ ? slotOf(handle) : nullptr;
  if (slot == nullptr) return;
  const int32_t pad = static_cast<int32_t>(slot - slots_.data());
  release(pad, *slot);
  slot->connected = false;
  slot->handle = -1;
  slot->platformButtons = 0;
  slot->platformAxes = {};
  post(EventKind::PadDisconnected, pad);
}

void PadInput::button(int32_t handle, int32_t button, bool down) {
  Slot* slot = enabled_ && isPadButton(button) ? slotOf(handle) : nullptr;
  if (slot == nullptr) return;
  slot->platformButtons = down ? slot->platformButtons | button : slot->platformButtons & ~button;
  // A press while unfocused never reaches the game, nor does its release.
  if (!focused_ || ((slot->toldButtons & button) != 0) == down) return;
  const int32_t pad = static_cast<int32_t>(slot - slots_.data());
  // The return above leaves only a bit that differs from down, so the flip sets it on a press and
  // clears it on a release.
  slot->toldButtons ^= button;
  post(down ? EventKind::PadButtonDown : EventKind::PadButtonUp, pad, button);
}

void PadInput::axis(int32_t handle, int32_t axis, int32_t value) {
  Slot* slot = enabled_ && axis >= 0 && axis < kPadAxes ? slotOf(handle) : nullptr;
  if (slot == nullptr) return;
  const int32_t now = filtered(axis, value);
  // Kept without the focus too, for focusChanged() to compare when it comes back.
  slot->platformAxes[axis] = now;
  if (!focused_ || slot->toldAxes[axis] == now) return;
  slot->toldAxes[axis] = now;
  post(EventKind::PadAxisMotion, static_cast<int32_t>(slot - slots_.data()), axis, now);
}

void PadInput::focusChanged(bool active) {
  if (active == focused_) return;
  focused_ = active;
  for (int32_t pad = 0; pad < kMaxPads; ++pad) {
    Slot& slot = slots_[pad];
    if (!slot.connected) continue;
    if (!active) {
      release(pad, slot);
      continue;
    }
    // Buttons held through the change count from their next press; axes are where they are.
    for (int32_t axis = 0; axis < kPadAxes; ++axis) {
      if (slot.platformAxes[axis] != slot.toldAxes[axis]) {
        slot.toldAxes[axis] = slot.platformAxes[axis];
        post(EventKind::PadAxisMotion, pad, axis, slot.toldAxes[axis]);
      }
    }
  }
}

}  // namespace eng

/*
 * Polls XInput's four user slots, turns the difference between two successive states of a slot
 * into facts, and hands those facts on later, in the order they arose. start() has to find the
 * library first; until then poll() reports no work and rumble() refuses. Each slot remembers its
 * last state, when it is next due and when its rumble ends, and poll() works from those times.
 * Facts pile up in one list shared by all slots until deliver() empties it or clear() drops it.
 */
#include "platform/drivers/win32/win32_pads.h"

#include <algorithm>
#include <string>

namespace eng::win32 {

namespace {

// XInput's button bits and the standard layout's. XInputGetState does not report the
// Guide button.
struct ButtonBit {
  WORD xinput;
  int32_t pad;
};
constexpr ButtonBit kButtons[] = {
    {XINPUT_GAMEPAD_A, PadButton::A},
    {XINPUT_GAMEPAD_B, PadButton::B},
    {XINPUT_GAMEPAD_X, PadButton::X},
    {XINPUT_GAMEPAD_Y, PadButton::Y},
    {XINPUT_GAMEPAD_LEFT_SHOULDER, PadButton::LeftShoulder},
    {XINPUT_GAMEPAD_RIGHT_SHOULDER, PadButton::RightShoulder},
    {XINPUT_GAMEPAD_BACK, PadButton::Back},
    {XINPUT_GAMEPAD_START, PadButton::Start},
    {XINPUT_GAMEPAD_LEFT_THUMB, PadButton::LeftStick},
    {XINPUT_GAMEPAD_RIGHT_THUMB, PadButton::RightStick},
    {XINPUT_GAMEPAD_DPAD_UP, PadButton::DPadUp},
    {XINPUT_GAMEPAD_DPAD_DOWN, PadButton::DPadDown},
    {XINPUT_GAMEPAD_DPAD_LEFT, PadButton::DPadLeft},
    {XINPUT_GAMEPAD_DPAD_RIGHT, PadButton::DPadRight},
};
// A trigger's byte, 0 to 255.
constexpr int32_t kTriggerMax = 255;
// XInput's motor speeds run to 0xFFFF, the engine's strengths to kPadAxisMax.
constexpr int32_t kMotorMax = 0xFFFF;
// What names an XInput pad: XInput gives no names.
constexpr const char* kPadName = "XInput Controller";

// XInput's y points up; the engine's down. The bitwise complement maps the int16 range onto
// itself, each end onto the other (and the middle stays inside any dead zone).
int32_t down(SHORT y) {
  return ~int32_t{y};
}

// Adding half the divisor rounds to nearest: 128 gives (4194176 + 127) / 255 = 16448, and 255
// gives exactly kPadAxisMax.
int32_t trigger(BYTE value) {
  return (int32_t{value} * kPadAxisMax + kTriggerMax / 2) / kTriggerMax;
}

// The position in this array is the axis number padFacts() reports, so the order must stay that of
// PadAxis.
std::array<int32_t, kPadAxes> axes(const XINPUT_GAMEPAD& pad) {
  return {pad.sThumbLX,       down(pad.sThumbLY),        pad.sThumbRX,
          down(pad.sThumbRY), trigger(pad.bLeftTrigger), trigger(pad.bRightTrigger)};
}

}  // namespace

std::vector<PadFact> padFacts(int32_t index, const XINPUT_GAMEPAD& before,
                              const XINPUT_GAMEPAD& now) {
  std::vector<PadFact> facts;
  for (const ButtonBit& button : kButtons) {
    const bool was = (before.wButtons & button.xinput) != 0;
    const bool is = (now.wButtons & button.xinput) != 0;
    if (was != is) facts.push_back({PadFact::Button, index, button.pad, is ? 1 : 0});
  }
  const std::array<int32_t, kPadAxes> from = axes(before);
  const std::array<int32_t, kPadAxes> to = axes(now);
  for (int32_t axis = 0; axis < kPadAxes; ++axis) {
    if (from[axis] != to[axis]) facts.push_back({PadFact::Axis, index, axis, to[axis]});
  }
  return facts;
}

XInputPads::~XInputPads() {
  // Stopping the motors calls into the library, so this has to come before it is freed.
  clear();
  if (library_ != nullptr) FreeLibrary(library_);
}

bool XInputPads::start() {
  if (running()) return true;  // loaded for an earlier window
  for (const wchar_t* name : {L"xinput1_4.dll", L"xinput1_3.dll", L"xinput9_1_0.dll"}) {
    library_ = LoadLibraryW(name);
    if (library_ != nullptr) break;
  }
  if (library_ == nullptr) return false;
  getState_ = reinterpret_cast<GetState>(
      reinterpret_cast<void*>(GetProcAddress(library_, "XInputGetState")));
  setState_ = reinterpret_cast<SetState>(
      reinterpret_cast<void*>(GetProcAddress(library_, "XInputSetState")));
  // Without XInputGetState there are no pads, so all three members go back to null and a later
  // start() tries afresh. A missing XInputSetState only costs rumble.
  if (getState_ == nullptr) {
    FreeLibrary(library_);
    library_ = nullptr;
    setState_ = nullptr;
  }
  return running();
}

void XInputPads::read(int32_t index, Slot& slot, Clock::time_point now) {
  XINPUT_STATE state{};
  const bool connected = getState_(static_cast<DWORD>(index), &state) == ERROR_SUCCESS;
  slot.nextRead = now + (connected ? Clock::duration(kPollPeriod) : kEmptySlotPeriod);
  if (!connected) {
    if (slot.connected) {
      facts_.push_back({PadFact::Disconnected, index});
      slot.connected = false;
      slot.pad = XINPUT_GAMEPAD{};
    }
    return;
  }
  if (!slot.connected) {
    slot.connected = true;
    // One less than the current packet number can't equal it, so the comparison below takes the
    // first state in full, and buttons already held are reported right after Connected.
    slot.packet = state.dwPacketNumber - 1;
    slot.pad = XINPUT_GAMEPAD{};
    facts_.push_back({PadFact::Connected, index});
  }
  // XInput changes the packet number when the pad's state changes; an equal number means there is
  // nothing to compare.
  if (state.dwPacketNumber != slot.packet) {
    const std::vector<PadFact> changes = padFacts(index, slot.pad, state.Gamepad);
    facts_.insert(facts_.end(), changes.begin(), changes.end());
    slot.packet = state.dwPacketNumber;
    slot.pad = state.Gamepad;
  }
}

XInputPads::Clock::duration XInputPads::poll() {
  if (!running()) return Clock::duration::max();
  const Clock::time_point now = Clock::now();
  Clock::time_point next = Clock::time_point::max();
  for (int32_t index = 0; index < static_cast<int32_t>(slots_.size()); ++index) {
    Slot& slot = slots_[index];
    // Done before the next wake-up is worked out: rumble() with zeros clears the flag even if
    // XInput refuses, so an expired end time can't keep the returned wait at zero.
    if (slot.rumbling && now >= slot.rumbleEnd) rumble(index, 0, 0, 0);
    if (now >= slot.nextRead) read(index, slot, now);
    next = std::min(next, slot.nextRead);
    if (slot.rumbling) next = std::min(next, slot.rumbleEnd);
  }
  // A time already passed gives zero, not a negative wait.
  return std::max(next - now, Clock::duration::zero());
}

void XInputPads::deliver(PadInput& pads) {
  for (const PadFact& fact : facts_) {
    switch (fact.kind) {
      case PadFact::Connected:
        // A user index is a port of its own: a pad that comes back there is taken for the
        // same.
        pads.connected(fact.index, "xinput:" + std::to_string(fact.index), kPadName);
        break;
      case PadFact::Disconnected:
        pads.disconnected(fact.index);
        break;
      case PadFact::Button:
        pads.button(fact.index, fact.a, fact.b != 0);
        break;
      case PadFact::Axis:
        pads.axis(fact.index, fact.a, fact.b);
        break;
    }
  }
  facts_.clear();
}

void XInputPads::clear() {
  for (int32_t index = 0; index < static_cast<int32_t>(slots_.size()); ++index) {
    if (slots_[index].rumbling) rumble(index, 0, 0, 0);
  }
  // Fresh slots have a nextRead at the clock's epoch, so the next poll() reads each one at once
  // and reports connected pads anew. The library stays loaded.
  slots_ = {};
  facts_.clear();
}

bool XInputPads::rumble(int32_t index, int32_t low, int32_t high, int32_t milliseconds) {
  if (setState_ == nullptr || index < 0 || index >= static_cast<int32_t>(slots_.size())) {
    return false;
  }
  const auto speed = [](int32_t strength) {
    // Full strength, 32767, becomes 65535; 16384 becomes 32768, the fraction dropped.
    return static_cast<WORD>(int64_t{strength} * kMotorMax / kPadAxisMax);
  };
  XINPUT_VIBRATION vibration{speed(low), speed(high)};
  const bool taken = setState_(static_cast<DWORD>(index), &vibration) == ERROR_SUCCESS;
  Slot& slot = slots_[index];
  // Only a rumble XInput accepted, with some strength and a duration, needs poll() to end it. A
  // new call replaces the previous end time.
  slot.rumbling = taken && milliseconds > 0 && (low > 0 || high > 0);
  slot.rumbleEnd = Clock::now() + std::chrono::milliseconds(milliseconds);
  return taken;
}

}  // namespace eng::win32

// Gamepads through XInput, polled on the window thread: its four user indexes read with
// XInputGetState (hot-plug: a slot that answers is a pad, one that stops is gone), each
// change kept as a fact for the front end's pad rules (pad_input.h) until the window thread
// holds the frame's lock; rumble with XInputSetState, stopped here when its time is up (XInput
// has no duration of its own).
//
// XInput is loaded when the window asks for pads: xinput1_4.dll, else xinput1_3.dll, else
// xinput9_1_0.dll, by the system's search order (the program's own folder first, which is
// how a test's XInput takes the place of the system's). Without any, no pads.
//
// Thread rule: the window thread only (the translation of a state, padFacts, is a plain
// function for the tests).
#pragma once

#include <windows.h>

#include <xinput.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <vector>

#include "platform/window/driver.h"

namespace eng::win32 {

// One fact for the pad rules.
struct PadFact {
  enum Kind : int32_t { Connected, Disconnected, Button, Axis };
  Kind kind = Connected;
  int32_t index = 0;  // the XInput user index, the pad's handle
  int32_t a = 0;      // Button: the PadButton bit; Axis: the PadAxis
  int32_t b = 0;      // Button: 1 down, 0 up; Axis: the engine's value
};

// The facts that take a pad from state `before` to `now` (of user index): buttons in the
// order of their PadButton bits, then axes; y turned to point down, triggers scaled to 0 to
// 32767.
std::vector<PadFact> padFacts(int32_t index, const XINPUT_GAMEPAD& before,
                              const XINPUT_GAMEPAD& now);

class XInputPads {
 public:
  using Clock = std::chrono::steady_clock;
  // Connected pads are read this often: more often than a display shows frames.
  static constexpr auto kPollPeriod = std::chrono::milliseconds(8);
  // Empty slots this often: XInputGetState on an empty slot is slow on Windows, and a pad
  // plugged in shows within this.
  static constexpr auto kEmptySlotPeriod = std::chrono::milliseconds(500);

  XInputPads() = default;
  ~XInputPads();
  XInputPads(const XInputPads&) = delete;
  XInputPads& operator=(const XInputPads&) = delete;

  // Loads XInput; false without one (then everything here does nothing).
  bool start();
  bool running() const { return getState_ != nullptr; }

  // Reads the pads that are due and keeps what changed; returns how long until the next
  // read is due.
  Clock::duration poll();

  bool empty() const { return facts_.empty(); }
  // Holding the frame's window lock: tells the rules every kept fact, oldest first.
  void deliver(PadInput& pads);
  // Forgets every pad, kept fact and rumble (the window closes).
  void clear();

  // Runs user index's motors (0 to 32767) for milliseconds; whether XInput took it.
  bool rumble(int32_t index, int32_t low, int32_t high, int32_t milliseconds);

 private:
  using GetState = DWORD(WINAPI*)(DWORD, XINPUT_STATE*);
  using SetState = DWORD(WINAPI*)(DWORD, XINPUT_VIBRATION*);

  struct Slot {
    bool connected = false;
    DWORD packet = 0;
    XINPUT_GAMEPAD pad{};
    Clock::time_point nextRead{};
    bool rumbling = false;
    Clock::time_point rumbleEnd{};
  };

  void read(int32_t index, Slot& slot, Clock::time_point now);

  HMODULE library_ = nullptr;
  GetState getState_ = nullptr;
  SetState setState_ = nullptr;
  std::array<Slot, XUSER_MAX_COUNT> slots_{};
  std::vector<PadFact> facts_;
};

}  // namespace eng::win32

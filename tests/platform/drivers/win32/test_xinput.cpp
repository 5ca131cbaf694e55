// A test's XInput: xinput1_4.dll with the calls the Win32 driver makes (XInputGetState,
// XInputSetState), answering from state the test sets through engine_test_xinput_set. Built
// beside the test's .exe, where Windows' search order finds it first; Wine takes it over its
// own with WINEDLLOVERRIDES=xinput1_4=n. Wine's own XInput sees no pad here, and a pad made
// inside the program could not reach Wine's device process.
#include <windows.h>

#include <xinput.h>

namespace {

struct Pad {
  bool connected = false;
  XINPUT_STATE state{};
  XINPUT_VIBRATION vibration{};
};

SRWLOCK lock = SRWLOCK_INIT;
Pad pads[XUSER_MAX_COUNT];

}  // namespace

extern "C" {

__declspec(dllexport) DWORD WINAPI XInputGetState(DWORD index, XINPUT_STATE* state) {
  if (index >= XUSER_MAX_COUNT || state == nullptr) return ERROR_BAD_ARGUMENTS;
  AcquireSRWLockShared(&lock);
  const Pad pad = pads[index];
  ReleaseSRWLockShared(&lock);
  if (!pad.connected) return ERROR_DEVICE_NOT_CONNECTED;
  *state = pad.state;
  return ERROR_SUCCESS;
}

__declspec(dllexport) DWORD WINAPI XInputSetState(DWORD index, XINPUT_VIBRATION* vibration) {
  if (index >= XUSER_MAX_COUNT || vibration == nullptr) return ERROR_BAD_ARGUMENTS;
  AcquireSRWLockExclusive(&lock);
  const bool connected = pads[index].connected;
  if (connected) pads[index].vibration = *vibration;
  ReleaseSRWLockExclusive(&lock);
  return connected ? ERROR_SUCCESS : ERROR_DEVICE_NOT_CONNECTED;
}

// The test's side: pad index plugged in (with this state, a new packet) or unplugged; and
// what it was last told to rumble.
__declspec(dllexport) void engine_test_xinput_set(DWORD index, BOOL connected,
                                                  const XINPUT_GAMEPAD* gamepad) {
  if (index >= XUSER_MAX_COUNT) return;
  AcquireSRWLockExclusive(&lock);
  Pad& pad = pads[index];
  pad.connected = connected != FALSE;
  pad.state.Gamepad = gamepad != nullptr ? *gamepad : XINPUT_GAMEPAD{};
  ++pad.state.dwPacketNumber;
  if (!pad.connected) pad.vibration = {};
  ReleaseSRWLockExclusive(&lock);
}

__declspec(dllexport) XINPUT_VIBRATION engine_test_xinput_vibration(DWORD index) {
  XINPUT_VIBRATION vibration{};
  if (index >= XUSER_MAX_COUNT) return vibration;
  AcquireSRWLockShared(&lock);
  vibration = pads[index].vibration;
  ReleaseSRWLockShared(&lock);
  return vibration;
}

}  // extern "C"

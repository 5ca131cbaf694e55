/// @file
/// Gamepads in the one standard layout that SDL's game controllers, XInput and the browsers'
/// "standard" mapping share: four face buttons, two shoulder buttons, Back, Start, Guide, two
/// clickable sticks, a d-pad, and two triggers that are axes.
///
/// A game asks for pads with WindowFlags::Gamepads when it opens the window (engineStart's
/// extraFlags); without it no pad is ever connected and no pad event is posted. Pads are
/// numbered from 0 in the order they connect, up to kMaxPads at once. A pad that leaves and
/// comes back gets its old number where the platform can tell it is the same pad (see the
/// input notes); a new pad takes the lowest number no pad has had yet, then the lowest free.
///
/// Pads post events through the window's one queue, with the same policy as keys: each
/// change is an event, and only a full queue drops its oldest. Axis motion is a state, as
/// pointer motion is: it folds into a later motion of the same axis where it would otherwise
/// be dropped. Their kinds (EventKind::PadConnected to EventKind::PadAxisMotion) are beyond
/// the main loop's table, so a screen's onUpdate gets them with the kind argument -1 and the
/// record holding the real kind:
///
/// @code
///   static void update(float, int32_t, InputEvent* event) {
///     if (gamepadEventTaken(event) && event->kind == EventKind::PadButtonDown &&
///         event->padButton() == PadButton::A) jump();
///     if (gamepadAxis(0, PadAxis::LeftX) > 0) walkRight();  // or the state, every pass
///   }
/// @endcode
///
/// (The loop's record keeps the last event taken through passes that take none, and those
/// passes have the kind argument -1 too: gamepadEventTaken tells a pad event of this pass.)
///
/// Values: stick axes from -32768 (left, up) to 32767 (right, down), triggers from 0 (let go)
/// to 32767 (pressed in), the same on every driver (the web's floats are scaled to them). A
/// stick axis within kPadStickDeadZone of the middle reads 0, and a trigger below
/// kPadTriggerDeadZone reads 0: sticks rarely rest at exactly 0, and a game that moves on any
/// value would creep. Past the dead zone the value is the pad's own.
///
/// While the window does not have the focus, pads give no input, as keys give none: a button
/// held as the focus goes comes up (PadButtonUp) and an axis off the middle goes back to 0
/// (axes first, then buttons, each in ascending order),
/// before FocusLost; a button pressed meanwhile counts from its next press, and an axis
/// counts from where it is when the focus comes back. Connecting and disconnecting are told
/// whatever the focus. A pad that disconnects with buttons held or axes off the middle has
/// them come up and back to 0 first, then PadDisconnected.
///
/// Thread rule: the queries, like <engine/input.h>'s, are made on the engine's thread, with
/// or without gfxLock held; the constants on any thread. Without a window no pad is
/// connected.
#pragma once

#include <cstdint>
#include <string>

#include <engine/gfx.h>

/// The most pads numbered at once: what XInput and Chromium's Gamepad API give a program.
/// A further pad is not numbered, and is not seen, until it connects with a number free.
inline constexpr int32_t kMaxPads = 4;

/// Buttons of the standard layout, as bits so that a game can keep a held-buttons mask
/// (gamepadButtonsHeld). Face buttons by position: A the bottom one, B the right, X the left,
/// Y the top (Xbox names; on other pads the button in that place).
namespace PadButton {
enum : int32_t {
  A = 1 << 0,
  B = 1 << 1,
  X = 1 << 2,
  Y = 1 << 3,
  LeftShoulder = 1 << 4,
  RightShoulder = 1 << 5,
  Back = 1 << 6,         ///< Select, View, Share: the small button left of the middle
  Start = 1 << 7,        ///< Menu, Options: the small button right of the middle
  Guide = 1 << 8,        ///< the pad's own button in the middle, where the platform passes it on
  LeftStick = 1 << 9,    ///< the left stick pressed in
  RightStick = 1 << 10,  ///< the right stick pressed in
  DPadUp = 1 << 11,
  DPadDown = 1 << 12,
  DPadLeft = 1 << 13,
  DPadRight = 1 << 14,
};
}  // namespace PadButton

/// Every PadButton bit.
inline constexpr int32_t kPadButtons = (PadButton::DPadRight << 1) - 1;

/// Axes of the standard layout: two sticks (x right, y down) and two triggers.
namespace PadAxis {
enum : int32_t {
  LeftX = 0,
  LeftY = 1,
  RightX = 2,
  RightY = 3,
  LeftTrigger = 4,
  RightTrigger = 5,
};
}  // namespace PadAxis

/// How many axes a pad has: PadAxis values are 0 to kPadAxes - 1.
inline constexpr int32_t kPadAxes = 6;

/// Stick axis values run from kPadAxisMin to kPadAxisMax, trigger values from 0 to
/// kPadAxisMax: the range of a signed 16-bit value, as SDL and XInput give their sticks.
///@{
inline constexpr int32_t kPadAxisMin = -32768;
inline constexpr int32_t kPadAxisMax = 32767;
///@}

/// A stick axis from -kPadStickDeadZone to kPadStickDeadZone reads 0: about a quarter of the
/// half range, where XInput's own guidance puts the rest of a worn stick (7849 and 8689).
inline constexpr int32_t kPadStickDeadZone = 8000;
/// A trigger up to kPadTriggerDeadZone reads 0: XInput's threshold of 30 in 255, scaled.
inline constexpr int32_t kPadTriggerDeadZone = 3855;

/// Whether *event is a pad event that the main loop took in this pass: the last gfxPollEvent
/// took an event, into *event, and it is of a pad kind (PadConnected to PadAxisMotion). For
/// onUpdate handlers, whose kind argument is -1 for a pad event and for a pass without one.
bool gamepadEventTaken(const InputEvent* event);

/// Whether pad number pad (0 to kMaxPads - 1) is connected now.
bool gamepadConnected(int32_t pad);

/// Whether every PadButton bit in buttons is held on pad (A | B: both); other bits are not
/// looked at, and buttons without a PadButton bit are never held. False for a pad that is not
/// connected.
bool gamepadButtonHeld(int32_t pad, int32_t buttons);
/// The PadButton bits held on pad now; 0 for a pad that is not connected.
int32_t gamepadButtonsHeld(int32_t pad);

/// The value of axis (a PadAxis) on pad, dead zone applied; 0 for a pad that is not
/// connected or an axis that is no PadAxis.
int32_t gamepadAxis(int32_t pad, int32_t axis);

/// The pad's name as the platform gives it (UTF-8, "Xbox 360 Controller" say); empty for a
/// pad that is not connected, or one whose platform names none.
std::string gamepadName(int32_t pad);

/// Rumble where the platform has it: the low-frequency (left, heavy) and high-frequency
/// (right, light) motors at strengths 0 to kPadAxisMax, for milliseconds (0 stops them).
/// Returns whether the platform took the request: SDL for pads that rumble, XInput (which
/// has no duration: the engine stops it), the web where the browser offers
/// vibrationActuator; never the scripted driver. Engine's thread.
bool gamepadRumble(int32_t pad, int32_t lowFrequency, int32_t highFrequency, int32_t milliseconds);

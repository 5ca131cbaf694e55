/// @file
/// The scripted driver: the engine's window services without a display, for the engine's tests
/// and for games that test their own screens. Link engine::scripted instead of engine::window.
///
/// The front end is the same as with a window: the same checks and results, the same text
/// layer, the same event queue and posting policy. Events come only from postEvent (or the
/// poll hook); open, pointer, lock and unlock calls are recorded; display modes are whatever
/// the test sets. Everything here runs on the test's (the engine's) thread.
///
/// @code
///   scripted::reset();
///   scripted::postEvent({EventKind::MouseMove, {321, 240, 1, 0}});
///   scripted::setPollHook([](int32_t poll) { if (poll == 10) requestQuit(-1); });
///   ... engineStart(640, 480, 0, 0) ...
///   EXPECT_EQ(scripted::textRow(0), "main screen shown");
/// @endcode
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <engine/gfx.h>

namespace scripted {

// A second gfxOpenWindow while a window is open fails with GfxResult::AlreadyOpen and leaves
// the window, its buffer and its text as they are.

/// One gfxOpenWindow call, as the caller passed it.
struct OpenCall {
  int32_t width = 0;        ///< as passed
  int32_t height = 0;       ///< as passed
  int32_t depth = 0;        ///< as passed
  int32_t pages = 0;        ///< as passed
  int32_t flags = 0;        ///< as passed
  int32_t refreshRate = 0;  ///< as passed
};

/// One gfxSetPointer call, as the caller passed it.
struct PointerCall {
  int32_t x = 0;           ///< as passed
  int32_t y = 0;           ///< as passed
  int32_t visibility = 0;  ///< as passed
  int32_t clip = 0;        ///< as passed
};

/// One gfxUnlock call that released the lock, with the rows it marked changed after the
/// negative values were resolved.
struct UnlockCall {
  int32_t firstRow = 0;  ///< the first row marked
  int32_t lastRow = 0;   ///< the last row marked
};

/// Closes the window and forgets everything: events, records, modes, hooks, the failing open.
/// Call it at the start of each test.
void reset();

/// Makes the next gfxOpenWindow that passes the argument checks fail with
/// GfxResult::OpenFailed and its line on standard error (the one after it succeeds again).
void failNextOpen();

/// Queues an event as a window driver would, under the same posting policy (a ring of 128, so
/// at most 127 wait; a close request never dropped; a full ring folds its oldest move, wheel
/// step or axis motion into the next of its kind).
/// Works with or without a window; gfxPollEvent returns events only while a window is open,
/// and closing the window drops what waits. Any kind and data words are queued as given, those
/// no driver posts included (the main loop answers every kind); what input.h holds keeps only
/// what a driver can post: scancodes of its table, MouseButton bits.
void postEvent(const InputEvent& event);

/// Number of events waiting.
int32_t pendingEvents();

/// Gamepads (<engine/gamepad.h>), told as a platform tells them: through the pad rules, which
/// number the pads, apply the dead zones and post what changed, under the same policy as
/// postEvent. Only while a window opened with WindowFlags::Gamepads is open; the scripted
/// window has the focus for pads until setFocus(false). handle is the test's own name for a
/// pad (any number, as a platform's device id); identity tells the same pad coming back
/// (empty: the name does).
///@{
void connectPad(int32_t handle, const std::string& name, const std::string& identity = {});
void disconnectPad(int32_t handle);
/// button: one PadButton bit.
void setPadButton(int32_t handle, int32_t button, bool down);
/// value: the pad's raw value, -32768 to 32767 for sticks, 0 to 32767 for triggers.
void setPadAxis(int32_t handle, int32_t axis, int32_t value);
///@}
/// The window gains (true) or loses the focus as a platform tells it, through the input
/// rules: FocusGained or FocusLost posted, with what the rules release before a FocusLost.
void setFocus(bool focused);

/// Called at the start of every gfxPollEvent with the number of polls before it (0, 1, ...),
/// before the queue is looked at, so a test can feed a main loop pass by pass or end it.
void setPollHook(std::function<void(int32_t poll)> hook);

/// A display size, for setDisplayModes.
struct Mode {
  int32_t width = 0;   ///< in pixels
  int32_t height = 0;  ///< in pixels
};
/// Sizes that gfxListModes reports at depth 32 (any order, duplicates allowed: the front end
/// sorts and deduplicates). Other depths report none.
void setDisplayModes(std::vector<Mode> modes);

/// What happened so far. openCalls and pointerCalls hold every call, failed ones included.
///@{
const std::vector<OpenCall>& openCalls();
const std::vector<PointerCall>& pointerCalls();
int32_t lockCalls();  ///< gfxLock calls that took the lock (text output's own locking is not one)
const std::vector<UnlockCall>& unlockCalls();
bool isLocked();
bool windowOpen();
///@}

/// The text layer read back from the frame buffer with the glyph table: row 0 is the top
/// row, trailing blanks removed. Empty when no window is open.
///
/// It reads pixels, not what was printed: in each 8 x 8 cell every pixel that differs from
/// paper (the background, black by default) counts as ink, and the cell reads as the glyph of
/// that shape, or '?' when none has it. So text printed in any ink on that background reads
/// back as printed, a cell that no text wrote reads as whatever its drawing looks like (a
/// cell filled in another colour is "\xDB", the full block), and text on another background
/// reads right when that background is given as paper.
///@{
std::string textRow(int32_t row, uint32_t paper = 0);
std::vector<std::string> textRows(uint32_t paper = 0);
///@}

/// The window's title as the platform would show it (the program's name, or the last
/// windowSetTitle); empty when no window is open. Safe while other threads set the title.
std::string windowTitle();

/// The frame pixel at (x, y), 0x00RRGGBB; 0 outside the frame or without a window. Reading it
/// does not hand the buffer out, so the change tracking stays exact.
uint32_t pixel(int32_t x, int32_t y);

}  // namespace scripted

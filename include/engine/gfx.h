/// @file
/// Graphics window services: one window with a 32-bit frame buffer, a text layer drawn into
/// it, a queue of input events, pointer control and the list of full-screen display sizes.
///
/// One front end implements every operation here over a driver chosen on the link line:
/// engine::sdl (a real window with a thread of its own, on Linux), engine::win32 (the same on
/// Windows), engine::web (a browser canvas) or engine::scripted (no display; see scripted.h).
/// engine::window is whichever of the first three the platform has. Every driver gives the
/// same answers.
///
/// Thread rule: every operation is called from the engine's thread (the one that opened the
/// window). The driver's window side only refreshes the window and posts events.
#pragma once

#include <cstdint>
#include <string_view>

/// Results of gfxOpenWindow and gfxSetPointer.
namespace GfxResult {
enum : int32_t {
  Ok = 0,
  BadArgument = 1,   ///< a size <= 0 or above kMaxWindowSide, a depth other than 32, pages not 1
  AlreadyOpen = 2,   ///< one window per process; the open one stays as it is
  OpenFailed = 3,    ///< the platform gave no window (the reason is on standard error)
  NoWindow = 4,      ///< gfxSetPointer with no window open
  UnknownFlags = 5,  ///< a flags bit outside kKnownWindowFlags (the reason is on standard error)
};
}  // namespace GfxResult

/// Largest drawing-area side, and of a resizable window: what X servers and SDL surfaces
/// accept, and it keeps every pixel count inside 32 bits. It does not keep allocations small:
/// a frame (or a window surface) of 16384 x 16384 takes 1 GiB at 4 bytes a pixel.
inline constexpr int32_t kMaxWindowSide = 16384;
/// The frame buffer's one depth, in bits per pixel.
inline constexpr int32_t kFrameDepth = 32;

/// Values of InputEvent::kind.
namespace EventKind {
enum : int32_t {
  KeyDown = 1,
  KeyUp = 2,
  KeyRepeat = 3,
  MouseMove = 4,
  ButtonDown = 5,
  ButtonUp = 6,
  DoubleClick = 7,
  Wheel = 8,
  MouseEnter = 9,
  MouseLeave = 10,
  FocusGained = 11,
  FocusLost = 12,
  CloseRequest = 13,
  HorizontalWheel = 14,
  /// Gamepads (<engine/gamepad.h>, with WindowFlags::Gamepads): beyond the main loop's
  /// table, so onUpdate gets them with the kind argument -1 and the record holding them.
  PadConnected = 15,
  PadDisconnected = 16,
  PadButtonDown = 17,
  PadButtonUp = 18,
  PadAxisMotion = 19,
};
}  // namespace EventKind

/// Bits of gfxOpenWindow's flags.
namespace WindowFlags {
enum : int32_t {
  Fullscreen = 1,  ///< take over the display at the requested size
  NoSwitch = 4,    ///< no maximise, and Alt+Enter no longer toggles full screen
  /// Show frames at the display's refresh rate where the platform tells it, instead of
  /// about every 10 ms (gfxFramesShown then counts at that rate).
  VSync = 8,
  /// A main loop paced by the frames shown: a pass that took no event sleeps (at least its
  /// 1 ms) until the window next shows a frame or is due to, or an event arrives, instead of
  /// sleeping 1 ms alone (gfxSleepFramePaced). Events still come at the full pass rate; a
  /// game that draws only when gfxFramesShown moved then pays per frame shown, not per
  /// millisecond. Without it the loop sleeps 1 ms every pass.
  FramePaced = 16,
  /// Gamepads connect and post events (<engine/gamepad.h>); without it no pad is seen.
  Gamepads = 32,
};
}  // namespace WindowFlags

/// Every WindowFlags bit; new flags join as named bits. gfxOpenWindow refuses any other bit
/// rather than ignore it: a game asking for what this engine does not have learns so at once,
/// and a value such as -1 cannot take on the meaning of every flag added later.
inline constexpr int32_t kKnownWindowFlags = WindowFlags::Fullscreen | WindowFlags::NoSwitch |
                                             WindowFlags::VSync | WindowFlags::FramePaced |
                                             WindowFlags::Gamepads;

/// Values of InputEvent's button word; they are bits so that games can keep a held-buttons mask.
namespace MouseButton {
enum : int32_t { Left = 1, Right = 2, Middle = 4, Extra1 = 8, Extra2 = 16 };
}  // namespace MouseButton

namespace eng::event_words {
// Ends the program with one line on standard error: accessor was read from an event of
// kind, whose words it does not name (it names those of `kinds`). Called by the accessors
// below in a build without NDEBUG, so that a game reading a click's x() (the button word)
// learns so at once.
[[noreturn]] void wrongKind(int32_t kind, const char* accessor, const char* kinds);
}  // namespace eng::event_words

/// One input event: the kind and four data words whose meaning depends on the kind.
/// Words a kind does not name are 0. Plain data: copy it freely.
///
/// The calls below read a word by what it holds for the kinds each names. In a build without
/// NDEBUG (a debug build) one read from another kind ends the program saying so; a record
/// still all zeros (kind 0, before any event) reads 0 from every call. data[] is the same
/// words, unchecked.
struct InputEvent {
  int32_t kind = 0;      ///< an EventKind value
  int32_t data[4] = {};  ///< the kind's words, read through the calls below

  /// KeyDown, KeyUp, KeyRepeat: PC set 1 scancode (0 when the key has none), character code
  /// (code page 437, 0 when the key types none).
  ///@{
  constexpr int32_t scancode() const { return word(0, isKey(), "scancode()", kKeyKinds); }
  constexpr int32_t character() const { return word(1, isKey(), "character()", kKeyKinds); }
  ///@}
  /// MouseMove and MouseEnter: position in drawing-area pixels (negative left of or above it)
  /// and motion in screen pixels since the previous move (0 for the first).
  ///@{
  constexpr int32_t x() const { return word(0, isMove(), "x()", kMoveKinds); }
  constexpr int32_t y() const { return word(1, isMove(), "y()", kMoveKinds); }
  constexpr int32_t dx() const { return word(2, isMove(), "dx()", kMoveKinds); }
  constexpr int32_t dy() const { return word(3, isMove(), "dy()", kMoveKinds); }
  ///@}
  /// ButtonDown, ButtonUp, DoubleClick: one MouseButton value.
  constexpr int32_t button() const { return word(0, isButton(), "button()", kButtonKinds); }
  /// Where the pointer is, in drawing-area pixels as MouseMove gives it (negative left of or
  /// above the area): for MouseMove and MouseEnter their x and y, for ButtonDown, ButtonUp and
  /// DoubleClick where it was as the button went down or up (the words after the button's).
  ///@{
  constexpr int32_t pointerX() const {
    return word(isButton() ? 1 : 0, isMove() || isButton(), "pointerX()", kPointerKinds);
  }
  constexpr int32_t pointerY() const {
    return word(isButton() ? 2 : 1, isMove() || isButton(), "pointerY()", kPointerKinds);
  }
  ///@}
  /// Wheel and HorizontalWheel: position counted from 0 when the window opened; forward and
  /// right count up.
  constexpr int32_t wheelPosition() const {
    return word(0, kind == EventKind::Wheel || kind == EventKind::HorizontalWheel,
                "wheelPosition()", "Wheel and HorizontalWheel");
  }
  /// PadConnected, PadDisconnected, PadButtonDown, PadButtonUp, PadAxisMotion: the pad's
  /// number (<engine/gamepad.h>).
  constexpr int32_t pad() const { return word(0, isPad(), "pad()", kPadKinds); }
  /// PadButtonDown and PadButtonUp: one PadButton bit.
  constexpr int32_t padButton() const {
    return word(1, kind == EventKind::PadButtonDown || kind == EventKind::PadButtonUp,
                "padButton()", "PadButtonDown and PadButtonUp");
  }
  /// PadAxisMotion: the PadAxis, and its new value (dead zone applied).
  ///@{
  constexpr int32_t padAxis() const {
    return word(1, kind == EventKind::PadAxisMotion, "padAxis()", "PadAxisMotion");
  }
  constexpr int32_t axisValue() const {
    return word(2, kind == EventKind::PadAxisMotion, "axisValue()", "PadAxisMotion");
  }
  ///@}

 private:
  static constexpr const char* kKeyKinds = "KeyDown, KeyUp and KeyRepeat";
  static constexpr const char* kMoveKinds = "MouseMove and MouseEnter";
  static constexpr const char* kButtonKinds = "ButtonDown, ButtonUp and DoubleClick";
  static constexpr const char* kPointerKinds =
      "MouseMove, MouseEnter, ButtonDown, ButtonUp and DoubleClick";
  static constexpr const char* kPadKinds =
      "PadConnected, PadDisconnected, PadButtonDown, PadButtonUp and PadAxisMotion";

  constexpr bool isKey() const {
    return kind == EventKind::KeyDown || kind == EventKind::KeyUp || kind == EventKind::KeyRepeat;
  }
  constexpr bool isMove() const {
    return kind == EventKind::MouseMove || kind == EventKind::MouseEnter;
  }
  constexpr bool isButton() const {
    return kind == EventKind::ButtonDown || kind == EventKind::ButtonUp ||
           kind == EventKind::DoubleClick;
  }
  constexpr bool isPad() const {
    return kind >= EventKind::PadConnected && kind <= EventKind::PadAxisMotion;
  }
  constexpr int32_t word(int index, [[maybe_unused]] bool named,
                         [[maybe_unused]] const char* accessor,
                         [[maybe_unused]] const char* kinds) const {
#if !defined(NDEBUG)
    if (!named && kind != 0) {
      eng::event_words::wrongKind(kind, accessor, kinds);
    }
#endif
    return data[index];
  }
};

/// Opens the window: a drawing area of width x height pixels, centred, in front, titled with
/// the program file's name. The engine passes depth 32, one page and refresh rate 0.
/// Returns a GfxResult. Width or height <= 0 fails and changes nothing, as flags with a bit
/// outside kKnownWindowFlags do (UnknownFlags, with a line on standard error). Only one window
/// exists per process; it closes by itself at process exit, before the engine's teardown.
/// On success the text cursor is at row 1, column 1 and the print column count is 0.
/// refreshRate is not used: the window follows the display.
int32_t gfxOpenWindow(int32_t width, int32_t height, int32_t depth, int32_t pages, int32_t flags,
                      int32_t refreshRate);

/// The frame buffer's top row: width x height pixels, 0x00RRGGBB, rows one after another with
/// no padding. Null when no window is open. Draw into it only between gfxLock and gfxUnlock.
/// Until the first call hands the buffer out, only the rows that text output wrote are shown
/// anew; from then on gfxUnlock's rows are, for the rest of the window's life.
uint32_t* gfxScreenBuffer();

/// -1 while a window is open, else 0. Unlike gfxScreenBuffer, hands nothing out.
int32_t gfxWindowIsOpen();

/// Holds the frame buffer against the window thread: while held the window is neither
/// refreshed nor given events. Does nothing when already held or when no window is open.
/// Not a counting lock: one gfxUnlock releases it.
void gfxLock();

/// Marks rows firstRow to lastRow changed (firstRow < 0 means 0, lastRow < 0 the last row) and
/// releases the lock. Does nothing when the lock is not held or when no window is open.
/// Before gfxScreenBuffer has handed the buffer out nothing but text can have changed, so the
/// rows are not marked: an idle loop that unlocks every pass shows nothing and wakes nothing.
void gfxUnlock(int32_t firstRow, int32_t lastRow);

/// Frames the window has shown since it opened: 1 once gfxOpenWindow has returned (the
/// first, black picture), on every driver; then up by one each time the window has shown what
/// it holds brought up to date with rows marked changed (by gfxUnlock or by text): about
/// every 10 ms while the game draws, or at the display's refresh rate with WindowFlags::VSync.
/// A game that draws only when the count has moved since it last drew draws every frame that
/// is shown and none that would never be seen:
/// @code
///   const uint32_t shown = gfxFramesShown();
///   if (shown != drawnAt) { drawnAt = shown; draw(); }
/// @endcode
/// The scripted driver, which has no display, shows a frame at every gfxUnlock that releases
/// the lock. The count wraps around: compare for equality only. 0 when no window is open.
/// Any thread.
uint32_t gfxFramesShown();

/// The main loop's sleep in a pass that took no event, for a window opened with
/// WindowFlags::FramePaced: sleeps minimumMs (as rtSleep(minimumMs, 1)), then on until the
/// window shows a frame, an event is posted or the window's next frame is due, counting from
/// this pass's gfxPollEvent (the loop's first call of a pass): what came since then ends the
/// sleep at once. Returns -1. Without a window, or for one opened without the flag, sleeps
/// nothing and returns 0: the loop then sleeps its plain 1 ms. Call it without gfxLock held.
int32_t gfxSleepFramePaced(int32_t minimumMs);

/// Moves the oldest waiting event into *event and returns -1; returns 0 and leaves *event
/// untouched when none waits or no window is open. The queue has its own lock, so polling
/// works with or without the frame-buffer lock held.
int32_t gfxPollEvent(InputEvent* event);

/// x >= 0 moves the pointer to (x, y) in drawing-area pixels (x at most width - 1, y clamped
/// into the area); x < 0 leaves it where it is. visibility 0 hides it over the drawing area,
/// nonzero shows it. clip > 0 confines it to the window, clip 0 frees it, clip < 0 leaves the
/// confinement unchanged. Returns GfxResult::Ok, or GfxResult::NoWindow.
int32_t gfxSetPointer(int32_t x, int32_t y, int32_t visibility, int32_t clip);

/// Full-screen display sizes, one per call, as (width << 16) | height; 0 ends the list.
/// depth > 0 builds a new list at that depth (each size once, ascending by width, then
/// height) and returns its first entry; depth 0 returns the next entry of the current list.
/// Needs no window.
int32_t gfxListModes(int32_t depth);

/// Text layer, used by the runtime's printing to file 0 (rtPrintText, rtPrintInt).
///
/// Writes bytes at the text cursor as code page 437 glyphs in the text colours (white on
/// black unless <engine/text.h> set others); carriage return (13) and line feed (10) move
/// the cursor, every other byte is drawn. Outside gfxLock it takes the lock by itself and
/// the text shows at the next refresh; inside, it shows after gfxUnlock. Does nothing when
/// no window is open.
void gfxWriteText(std::string_view bytes);

/// Columns of the text layer (width / 8), 0 when no window is open.
int32_t gfxTextColumns();

/// @file
/// The engine: global handler lists, screens, the main loop and small utilities for games.
///
/// Threads: everything here runs on the engine's thread, the one that calls engineStart. The
/// scalar state has no lock.
///
/// Rules for handlers (see handler_list.h for the lock itself):
/// - A list is locked while its handlers run, and the lock is not re-entrant: a handler must
///   not add to, remove from or invoke its own list, nor call what does. Doing so ends the
///   process with runtime error 1 (illegal function call) at the list kind's line instead of
///   waiting for ever. In particular
///   - an onSwitch or onShow handler must not show its own screen;
///   - an onQuitQuery or onQuit handler, or an onSwitch handler of the current screen, must
///     not call requestQuit;
///   - while the game runs, onInit stays locked (the main loop runs inside the onInit handler
///     that showed the first screen): nothing may touch onInit then;
///   - an onUpdate handler that shows another screen keeps the old screen's onUpdate locked
///     until that pass's handlers are done.
/// - Handlers called from a main-loop pass (onUpdate, the window-event lists, onQuitQuery,
///   onQuit and onSwitch/onShow when reached from a pass) run with the frame buffer held
///   (gfxLock), so they may draw into gfxScreenBuffer() and must not wait for the window.
///   onLoopStart handlers run before it is first held.
/// - Adding a screen from any handler is safe: screens never move.
#pragma once

#include <cstdint>
#include <string>

#include <engine/gfx.h>
#include <engine/handler_list.h>
#include <engine/keys.h>
#include <engine/rt.h>

/// The screen index that means no screen: currentScreen before the first show, and the
/// onSwitch target when the game is quitting.
inline constexpr int32_t kNoScreen = -1;

/// Source lines named by the out-of-memory reports of addScreen and appendScreenSize and by
/// the report of a screen index outside the table; the handler-list kinds carry theirs in
/// handler_list.h.
///@{
inline constexpr int32_t kAddScreenOutOfMemoryLine = 298;
inline constexpr int32_t kAppendScreenSizeOutOfMemoryLine = 299;
inline constexpr int32_t kScreenIndexOutOfBoundsLine = 300;
///@}

// ---- Screens ----

/// One state of a game: five handler lists that game code fills. Constructed in member order,
/// destroyed in reverse.
struct Screen {
  ActionList onShow;                   ///< every time this screen is made current
  SwitchHandlerList onSwitch;          ///< before it is made current; target -1 when quitting
  IntHandlerList intHandlers;          ///< for game code; the engine never invokes it
  IntPairHandlerList intPairHandlers;  ///< for game code; the engine never invokes it
  UpdateHandlerList onUpdate;          ///< once per main-loop pass while current
};

/// The screens added so far, indexed from 0. A Screen keeps its address for the whole
/// process, so a list that is running stays valid when a handler adds a screen.
/// Engine's thread only, without a lock of its own.
class ScreenTable {
 public:
  ScreenTable() = default;
  /// Destroys the screens from the highest index down.
  ~ScreenTable();
  ScreenTable(const ScreenTable&) = delete;
  ScreenTable& operator=(const ScreenTable&) = delete;

  /// index must be one that addScreen returned: any other ends the process with runtime
  /// error 5 (index out of bounds) at kScreenIndexOutOfBoundsLine.
  Screen& operator[](int32_t index) {
    if (index < 0 || index >= size_) {
      rtRaiseError(kRtErrorIndexOutOfBounds, kScreenIndexOutOfBoundsLine, "engine");
    }
    return *slots_[index];
  }
  /// The number of screens added.
  int32_t size() const { return size_; }

  /// Appends a new empty screen; returns false, changing nothing, when out of memory.
  bool grow();

 private:
  /// Each Screen is a block of its own; slots_ holds capacity_ pointers, size_ of them used.
  Screen** slots_ = nullptr;
  int32_t size_ = 0;
  int32_t capacity_ = 0;
};

// ---- Engine state ----

/// The engine's module-wide state, one per process. Members are destroyed in reverse order at
/// process exit: the eight global lists from onFocusLost back to onInit, then the screens.
struct EngineState {
  int32_t initialized = 0;            ///< -1 once engineStart has opened the window
  ScreenTable screens;                ///< every screen added, indexed from 0
  int32_t currentScreen = kNoScreen;  ///< -1 while no screen has been shown
  int32_t screenCount = 0;            ///< the number of screens added
  int32_t keepLooping = 0;            ///< the main loop goes on while nonzero
  int32_t loopRunning = 0;            ///< -1 once the main loop has been entered

  ActionList onInit;          ///< end of a successful engineStart
  QuitQueryList onQuitQuery;  ///< a quit was requested: set veto bits to refuse it
  ActionList onQuit;          ///< a quit was accepted
  ActionList onLoopStart;     ///< the main loop starts (frame buffer not yet held)
  ActionList onMouseEnter;    ///< the pointer entered the window
  ActionList onMouseLeave;    ///< the pointer left the window
  ActionList onFocusGained;   ///< the window gained the input focus
  ActionList onFocusLost;     ///< the window lost the input focus
};

/// Constructed before any ordinary static object of the game, so that games may register
/// handlers from their own static initialisers; destroyed after them, after the window has
/// closed and before the runtime writes a pending error report.
extern EngineState engine;

/// Direct names for the state, as game code uses them.
///@{
inline int32_t& initialized = engine.initialized;
inline ScreenTable& screens = engine.screens;
inline int32_t& currentScreen = engine.currentScreen;
inline int32_t& screenCount = engine.screenCount;
inline int32_t& keepLooping = engine.keepLooping;
inline int32_t& loopRunning = engine.loopRunning;
inline ActionList& onInit = engine.onInit;
inline QuitQueryList& onQuitQuery = engine.onQuitQuery;
inline ActionList& onQuit = engine.onQuit;
inline ActionList& onLoopStart = engine.onLoopStart;
inline ActionList& onMouseEnter = engine.onMouseEnter;
inline ActionList& onMouseLeave = engine.onMouseLeave;
inline ActionList& onFocusGained = engine.onFocusGained;
inline ActionList& onFocusLost = engine.onFocusLost;
///@}

// ---- Start-up ----

/// Opens the window (fullscreen nonzero adds WindowFlags::Fullscreen to extraFlags), centres
/// and hides the pointer, seeds the random generator from the clock, then invokes onInit.
/// Returns -1 when started (at once, doing nothing, if it already was) and 0 when no window
/// could be opened; then nothing else happens and a later call tries again.
/// Engine's thread; takes onInit's lock for the whole game when a handler shows a screen.
int32_t engineStart(int32_t width, int32_t height, int32_t fullscreen, int32_t extraFlags);

/// A size in pixels.
struct ScreenSize {
  int32_t width = 0;   ///< in pixels
  int32_t height = 0;  ///< in pixels
};

/// engineStart with size's width and height. Engine's thread, as engineStart.
int32_t engineStartWithSize(const ScreenSize& size, int32_t fullscreen, int32_t extraFlags);

// ---- Screens, switching and quitting ----

/// Adds a new empty screen and returns its index (0 for the first). Out of memory ends the
/// process with runtime error 4 at kAddScreenOutOfMemoryLine; screenCount never counts a
/// screen that does not exist. Engine's thread; safe from any handler.
int32_t addScreen();

/// Makes screens[index] current. Unless it already is, its onSwitch handlers are asked first
/// with (index, cancel flag); a nonzero flag after the last one cancels and nothing else
/// happens. Then its onShow handlers run. The first show that goes through runs the main loop
/// and returns only after the game has quit. An index that addScreen did not return does
/// nothing. Engine's thread; takes the target's onSwitch and onShow locks while they run,
/// so it must not be called from a handler of that screen's own onSwitch or onShow.
void showScreen(int32_t index);

/// Asks the onQuitQuery handlers; refused (returns 0) when they leave a veto bit that
/// allowMask does not hold. Accepted (returns -1): the current screen's onSwitch handlers get
/// target -1 (their cancel flag is ignored), onQuit runs, and the main loop ends after the
/// current pass. Engine's thread; takes the locks of the lists it invokes while they run, so
/// it must not be called from onQuitQuery, onQuit or the current screen's onSwitch.
int32_t requestQuit(int32_t allowMask);

// ---- Main loop ----

/// Runs passes until a quit is accepted: each pass takes at most one event, dispatches the
/// window-level kinds (MouseEnter, MouseLeave, FocusGained, FocusLost to their global lists,
/// CloseRequest to requestQuit(0)), then invokes the current screen's onUpdate with
///   elapsed: seconds since the previous pass (for the first pass, since the loop started),
///            the difference of two double timer readings rounded to float,
///   kind:    the event's kind for 1 to 6 and 14 (and the platform's never-used kinds below
///            1), -1 for every other kind and for no event,
///   event:   the loop's one record, which keeps the last event taken (zeros before any).
/// Handlers run with the frame buffer held (gfxLock); it is released only for the 1 ms
/// sleep at the end of each pass. showScreen calls this on the first show; it returns at
/// once when the loop has run before or no screen is current. Engine's thread.
void runMainLoop();

// ---- Utilities ----

/// A list of sizes that owns its array (exactly count entries, from rtReallocate). The
/// holder of the value owns the array: release it with freeScreenSizeList, once, and do not
/// copy a list that is still in use. Empty: count 0, sizes null.
struct ScreenSizeList {
  int32_t count = 0;            ///< entries in sizes
  ScreenSize* sizes = nullptr;  ///< count sizes, or null when count is 0
};

/// The full-screen sizes at 32 bits per pixel, in the window services' order. The caller owns
/// the result. Needs no window. Engine's thread.
ScreenSizeList listDisplayModes();

/// Appends one size, growing the array to exactly the new count. Out of memory ends the
/// process with runtime error 4 at kAppendScreenSizeOutOfMemoryLine, the list intact. A null
/// list has nothing to append to: nothing happens. Engine's thread.
void appendScreenSize(ScreenSizeList* list, int32_t width, int32_t height);

/// Frees the list's array and leaves it empty (count 0, sizes null); null does nothing.
/// Engine's thread.
void freeScreenSizeList(ScreenSizeList* list);

/// "640x480": width, "x", height, as rtIntToText writes them ("-3x-4" for negatives).
/// Engine's thread, as the runtime's text services.
std::string sizeToText(const ScreenSize& size);

/// An integer from low to high, from the generator that engineStart seeds. For ranges of up
/// to 2^31 - 1 values it draws one 32-bit word w and returns low + floor(w * n / 2^32), with
/// n = high - low + 1, exactly. high == low - 1 gives low; high further below low gives
/// high + 1 to low by the same formula (low itself only for the word 0). Wider ranges (n
/// beyond int32, the full int32 range among them) draw two words as one 64-bit fraction, so
/// that no value is more than 2^-32 more likely than another, as for narrow ranges.
/// Engine's thread.
int32_t randomInRange(int32_t low, int32_t high);

/// The generator's last value rounded to 0 or 1 (ties to even), without drawing. Engine's
/// thread.
int32_t lastRandomRounded();

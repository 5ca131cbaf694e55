/// @file
/// Game cases in one process on engine::scripted, without a test framework of its own:
/// reset to the start state and runs bounded by passes or time. GoogleTest tests use
/// engine/testing.h, which reports a reached limit as a test failure.
///
/// Not part of the game API: engine.h does not include it. Everything here runs on the
/// engine's thread (the test's), never from a handler.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace game_test {

/// Source lines named by the report that ends a test which calls reset (the first) or
/// runBounded (the second) from a handler, the poll hook or anything else inside a run or a
/// list's invocation: runtime error 1 (illegal function call) of module game_test, after one
/// line on standard error, as a handler's re-entry into its own list is refused. Either
/// would destroy or take over what the running game still uses.
///@{
inline constexpr int32_t kResetInsideRunLine = 301;
inline constexpr int32_t kRunInsideRunLine = 302;
///@}

/// Returns everything a game case can change to its state at process start: the engine (the
/// global lists emptied, every screen destroyed, initialized, currentScreen, screenCount and
/// the loop flags at their start values), the scripted driver (scripted::reset: window
/// closed, events, records and hooks forgotten) and the runtime (print column, random
/// generator, allocation failures disarmed, the wall clock). The handlers that the game
/// registered are gone too: register them again after each reset, as the game's main does.
/// Not from a handler or inside a run (kResetInsideRunLine).
void reset();

/// Long past any scripted case; a game that never quits fails here instead of at the test
/// runner's time-out.
inline constexpr double kDefaultRunSeconds = 10.0;
/// Longest time limit: an hour, longer than a test runner waits for one case, so a larger one
/// would bound nothing.
inline constexpr double kMaxRunSeconds = 3600.0;
/// Longest fixed step: a day a pass, far beyond any game's step; the stepped clock stays
/// finite, and far inside a float's range, for every run the limits allow.
inline constexpr double kMaxPassSeconds = 86400.0;

/// Bounds of one run and what makes it the same every time.
///
/// passes 0 or more, seconds 0 or up to kMaxRunSeconds: 0 turns that bound off, but not both,
/// since then nothing would end a game that never quits. A pass limit alone ends the run after
/// that many passes of about a millisecond each.
/// passSeconds > 0: the clock that the engine reads (rtTimer) stands still within a pass and
/// moves on by exactly passSeconds between passes, so every onUpdate gets that elapsed time
/// (as a float) and a test counts passes instead of waiting: {.passes = 121, .passSeconds =
/// 1.0 / 60} is two seconds of a 60 Hz game. The passes run at CPU speed: the loop's sleeps
/// (and the game's own rtSleep on the test's thread) take no time, while every pass still
/// goes through each of its steps. The time limit still counts wall-clock time.
/// seed >= 0: engineStart seeds the generator with it instead of the clock's reading, so
/// randomInRange draws the same numbers every run. Both end with the run.
/// passSeconds 0 or up to kMaxPassSeconds. Limits outside these (negative, NaN, infinite,
/// too large, both bounds off) are refused: the run does not start (RunEnd::Refused), and the
/// failure says which limit and what it may be.
struct RunLimits {
  int32_t passes = 0;                   ///< main-loop passes
  double seconds = kDefaultRunSeconds;  ///< wall-clock time from the start of the run
  double passSeconds = 0;               ///< > 0: the fixed elapsed time of every pass
  int64_t seed = -1;                    ///< >= 0: the generator's seed (low 32 bits used)
};

/// How a run ended.
enum class RunEnd : int32_t {
  Returned,   ///< engineStart returned by itself: no loop, or the game quit
  PassLimit,  ///< the game had not quit within limits.passes passes
  TimeLimit,  ///< the game had not quit within limits.seconds seconds
  Refused,    ///< the limits could not bound the run: engineStart was not called
};

/// What a bounded run gave.
struct RunResult {
  int32_t started = 0;            ///< engineStart's result (0 when refused)
  RunEnd end = RunEnd::Returned;  ///< how the run ended
  int32_t passes = 0;             ///< passes run within the limits
  std::string failure;            ///< which limit was reached, for the test's report; empty if none
};

/// engineStart(width, height, fullscreen, extraFlags) with its main loop bounded by limits.
/// The pass that starts when a limit has been reached is the last one (the loop ends as after
/// an accepted quit, with no onQuit), so control comes back to the test. Counts a pass per
/// gfxPollEvent, which the loop calls once a pass. Not from a handler or inside a run
/// (kRunInsideRunLine).
RunResult runBounded(int32_t width, int32_t height, int32_t fullscreen, int32_t extraFlags,
                     const RunLimits& limits);

/// What a replay checks besides the file itself.
struct ReplayOptions {
  /// The game's frame, as its main opens it; a recording of another frame is refused. 0 takes
  /// the recording's.
  int32_t width = 0;
  int32_t height = 0;  ///< with width
  /// A PNG file: the frame when the replay ends must equal it (alpha not looked at).
  std::string expectedPicture{};
  /// Rows of text: scripted::textRows(paper) when the replay ends must begin with them.
  std::vector<std::string> expectedText{};
  uint32_t paper = 0;  ///< the background expectedText is read against
  /// > 0: stop after this pass and compare there instead of at the end.
  int32_t comparePass = 0;
};

/// What a replay gave.
struct ReplayResult {
  bool ok = false;     ///< replayed exactly, and the frame is what was expected
  int32_t passes = 0;  ///< passes replayed
  /// The first pass where the game did not do what it did when recorded (it read the clock
  /// more or less often), or where the compared frame differs; 0 when none.
  int32_t firstDifferentPass = 0;
  std::string failure;  ///< why not ok, one line for the test's report; empty when ok
};

/// Runs a recording of replayRecord (<engine/replay.h>) on this driver: engineStart with the
/// recorded frame and flags, the generator seeded as recorded, and from the game's
/// replayRecord call on the recorded clock readings, events, held input and gfxFramesShown,
/// pass by pass, until the recording ends (the loop ends there as after an accepted quit) or
/// the game quits. The passes run as fast as they go: rtSleep returns at once meanwhile, since
/// the time the game sees is the recording's. The file is checked first: another engine version or
/// event size, another frame than options.width x options.height, or a damaged file is refused with
/// a line that says so, and nothing runs. Register the game (after reset) as for runBounded. Not
/// from a handler or inside a run (kRunInsideRunLine).
ReplayResult replay(const std::string& file, const ReplayOptions& options = {});

}  // namespace game_test

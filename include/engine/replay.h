/// @file
/// Recording play: what the player pressed and when, kept so that a game test can run it again
/// exactly (game_test::replay, docs/replays.md).
///
/// Thread rule: the engine's thread.
#pragma once

#include <cstdint>

/// Bits of replayRecord's flags.
namespace ReplayFlags {
enum : int32_t {
  /// Also a checksum of the frame at every pass where a frame was shown since the last one,
  /// so that a replay finds the first pass whose drawing differs without a picture to compare
  /// with. It costs a pass of a large frame a little: about a quarter of a millisecond
  /// for 640 x 480 a frame shown (about a hundred a second on a real window).
  FrameChecksums = 1,
};
}  // namespace ReplayFlags

/// Records the rest of this run into the file at path: the seed engineStart gave the
/// generator, the window's size and flags, and pass by pass every clock reading, the event
/// taken (or none), what <engine/input.h> holds and gfxFramesShown where they changed. The
/// file is written as the run goes and completed when the window closes, also when the player
/// closes it mid-game; an existing file is replaced.
///
/// Call it from onInit once the window is open, before showScreen and before the game reads
/// the clock: a replay starts at this same call, so make it on every run, with null (or an
/// empty path) when not recording. Returns -1 when recording (or when a replay starts here),
/// 0 when not: a null or empty path, no window, a recording already running, or a file that
/// cannot be written (a line on standard error says why).
/// flags: ReplayFlags bits; other bits are not looked at.
int32_t replayRecord(const char* path, int32_t flags = 0);

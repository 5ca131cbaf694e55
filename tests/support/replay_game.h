// The replay tests' game (replay_game.cpp): registerGame adds its onInit, which records to
// recordPath when it is set (main's --record <file>).
#pragma once

namespace replay_game {

// Its top row, printed when its one screen shows.
inline constexpr const char* kTopRow = "replay game";

extern const char* recordPath;

void registerGame();

}  // namespace replay_game

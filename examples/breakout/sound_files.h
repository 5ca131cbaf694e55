// Breakout's sound files (sounds/, made by sounds/make_sounds.py), built into the program
// by embed_sounds.cmake, so that the game needs no file beside it on any platform, as with its
// ball's image.
#pragma once

#include <cstddef>

namespace breakout::sound_files {

struct File {
  const unsigned char* bytes;
  std::size_t size;
};

extern const File kBounce;  // bounce.wav: the ball off a wall or the paddle
extern const File kBrick;   // brick.wav: a brick knocked out
extern const File kLost;    // lost.wav: a ball lost past the paddle
extern const File kMusic;   // music.ogg: the tune while playing, looping after its intro

}  // namespace breakout::sound_files

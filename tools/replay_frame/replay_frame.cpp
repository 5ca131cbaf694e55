// replay_frame: runs a recording (replayRecord, docs/replays.md) against a game's scripted
// build and saves the frame it ends with as a PNG: the picture a replay test expects.
//
//   <game>_replay_frame <recording> <picture.png> [<pass>]
//
// With a pass, the frame after that pass instead of the last one. Exit status 0 when the
// replay held and the picture was written, 1 with the reason on standard error otherwise.
//
// Built per game by engine_replay_frame_tool (replay_frame.cmake), which names the game's
// header (REPLAY_GAME_HEADER) and the call that registers its onInit (REPLAY_GAME_REGISTER).
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <engine/game_test.h>
#include <engine/scripted.h>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include REPLAY_GAME_HEADER

namespace {

// Bytes a pixel takes in the PNG: red, green, blue.
constexpr int kChannels = 3;

int fail(const std::string& why) {
  std::fprintf(stderr, "replay_frame: %s\n", why.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: %s <recording> <picture.png> [<pass>]\n", argv[0]);
    return 2;
  }
  game_test::reset();
  REPLAY_GAME_REGISTER();
  game_test::ReplayOptions options;
  if (argc == 4) options.comparePass = std::atoi(argv[3]);
  const game_test::ReplayResult result = game_test::replay(argv[1], options);
  if (!result.ok) return fail(result.failure);
  if (!scripted::windowOpen()) return fail("the game left no window open");
  const int32_t width = scripted::openCalls().back().width;
  const int32_t height = scripted::openCalls().back().height;
  std::vector<unsigned char> rgb(static_cast<std::size_t>(width) * height * kChannels);
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      const uint32_t p = scripted::pixel(x, y);
      unsigned char* out = &rgb[(static_cast<std::size_t>(y) * width + x) * kChannels];
      out[0] = static_cast<unsigned char>(p >> 16);
      out[1] = static_cast<unsigned char>(p >> 8);
      out[2] = static_cast<unsigned char>(p);
    }
  }
  if (stbi_write_png(argv[2], width, height, kChannels, rgb.data(), width * kChannels) == 0) {
    return fail(std::string("the picture could not be written to ") + argv[2]);
  }
  std::printf("%s: %d passes replayed; the last frame is in %s\n", argv[1], result.passes, argv[2]);
  return 0;
}

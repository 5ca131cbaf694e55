// Recordings made on the scripted driver with the wall clock, run again by game_test::replay:
// the game sees the same clock, events, held input, frame counts and random numbers; what
// breaks a replay is refused with a line that says why.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

#include <engine/input.h>
#include <engine/keys.h>
#include <engine/replay.h>
#include <engine/testing.h>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace {

// What the game saw in one pass; a replay must see the same, to the bit.
struct Seen {
  float elapsed = 0;
  double clock = 0;
  int32_t kind = 0;
  InputEvent event;
  bool leftHeld = false;
  PointerState pointer;
  uint32_t framesShown = 0;
  int32_t random = 0;
  bool operator==(const Seen& o) const {
    return elapsed == o.elapsed && clock == o.clock && kind == o.kind &&
           event.kind == o.event.kind && event.data[0] == o.event.data[0] &&
           event.data[1] == o.event.data[1] && event.data[2] == o.event.data[2] &&
           event.data[3] == o.event.data[3] && leftHeld == o.leftHeld &&
           pointer.known == o.pointer.known && pointer.x == o.pointer.x &&
           pointer.y == o.pointer.y && framesShown == o.framesShown && random == o.random;
  }
};

struct Game {
  std::string recordTo;         // empty: not recording
  bool extraClockRead = false;  // reads the clock once more a pass than when recorded
  bool endProcessAtEsc = false;
  int32_t recordFlags = 0;
  bool printsMore = false;  // prints one more character at A than when recorded
  std::vector<Seen> seen;
};
Game game;

void update(float elapsed, int32_t kind, InputEvent* event) {
  Seen s{elapsed,
         rtTimer(),
         kind,
         *event,
         inputKeyHeld(Key::Left),
         inputPointer(),
         gfxFramesShown(),
         randomInRange(0, 999)};
  if (game.extraClockRead) static_cast<void>(rtTimer());
  game.seen.push_back(s);
  if (kind == EventKind::KeyDown) {
    if (game.printsMore && event->scancode() == Key::A) rtPrintText(0, "!", 0);
    rtPrintInt(0, s.random, PrintMask::Newline);
    if (event->scancode() == Key::Escape) {
      if (game.endProcessAtEsc) rtEnd(1);
      requestQuit(-1);
    }
  }
}

void gameInit() {
  replayRecord(game.recordTo.empty() ? nullptr : game.recordTo.c_str(), game.recordFlags);
  const int32_t play = addScreen();
  screens[play].onUpdate += update;
  showScreen(play);
}

// A name of this run's own. A death test's child on Windows is a new process that runs the
// test again, so the name comes from the first process, through the environment.
std::string runName() {
  constexpr const char* kVariable = "GAME_REPLAY_TEST_RUN";
  if (const char* given = std::getenv(kVariable); given != nullptr) return given;
  const std::string own = std::to_string(::getpid());
#if defined(_WIN32)
  _putenv_s(kVariable, own.c_str());
#else
  setenv(kVariable, own.c_str(), 1);
#endif
  return own;
}

std::string tempPath(const std::string& name) {
  return (std::filesystem::temp_directory_path() / ("game_replay_test_" + runName() + "_" + name))
      .string();
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Events a player might make, at the polls they come before.
void feedPlay(int32_t poll) {
  switch (poll) {
    case 3:
      scripted::postEvent({EventKind::KeyDown, {Key::Left, 0}});
      break;
    case 8:
      scripted::postEvent({EventKind::MouseMove, {100, 50, 4, -2}});
      break;
    case 12:
      scripted::postEvent({EventKind::KeyUp, {Key::Left, 0}});
      break;
    case 20:
      scripted::postEvent({EventKind::KeyDown, {Key::A, 'a'}});
      break;
    case 40:
      scripted::postEvent({EventKind::KeyDown, {Key::Escape, 27}});
      break;
    default:
      break;
  }
}

class GameReplay : public ::testing::Test {
 protected:
  void SetUp() override { restart(); }
  void TearDown() override {
    game_test::reset();
    std::filesystem::remove(file_);
  }

  static void restart() {
    game_test::reset();
    game = {};
    onInit += gameInit;
  }

  // Records play on the wall clock; the file is complete once the window has closed.
  std::vector<Seen> record() {
    game.recordTo = file_;
    scripted::setPollHook(feedPlay);
    game_test::run(640, 480, 0, WindowFlags::NoSwitch, {.passes = 200});
    std::vector<Seen> recorded = game.seen;
    restart();
    return recorded;
  }

  const std::string file_ = tempPath("play.replay");
};

TEST_F(GameReplay, ReplaysTheSamePassesExactly) {
  const std::vector<Seen> recorded = record();
  ASSERT_EQ(recorded.size(), 41u);
  // Printed numbers have a blank for the sign.
  const std::vector<std::string> text = {" " + std::to_string(recorded[3].random),
                                         " " + std::to_string(recorded[20].random),
                                         " " + std::to_string(recorded[40].random)};
  const game_test::ReplayResult result =
      game_test::replay(file_, {.width = 640, .height = 480, .expectedText = text});
  EXPECT_TRUE(result.ok) << result.failure;
  EXPECT_EQ(result.passes, 41);
  EXPECT_EQ(result.firstDifferentPass, 0);
  ASSERT_EQ(game.seen.size(), recorded.size());
  for (std::size_t pass = 0; pass < recorded.size(); ++pass) {
    EXPECT_TRUE(game.seen[pass] == recorded[pass]) << "pass " << pass + 1;
  }
  EXPECT_TRUE(game.seen[5].leftHeld);
  EXPECT_EQ(game.seen[8].kind, EventKind::MouseMove);
}

TEST_F(GameReplay, ComparesTheFrameWithAPictureAndText) {
  record();
  game_test::ReplayResult result = game_test::replay(file_, {.comparePass = 25});
  ASSERT_TRUE(result.ok) << result.failure;
  EXPECT_EQ(result.passes, 25);
  // The frame at pass 25 as a PNG, then the same with one pixel changed.
  std::vector<uint32_t> pixels(640 * 480);
  for (int32_t y = 0; y < 480; ++y) {
    for (int32_t x = 0; x < 640; ++x) {
      const uint32_t p = scripted::pixel(x, y);
      // RGBA bytes in memory order.
      pixels[y * 640 + x] = 0xFF000000u | ((p & 0xFF) << 16) | (p & 0xFF00) | ((p >> 16) & 0xFF);
    }
  }
  const std::string picture = tempPath("frame.png");
  ASSERT_NE(stbi_write_png(picture.c_str(), 640, 480, 4, pixels.data(), 640 * 4), 0);
  restart();
  result = game_test::replay(file_, {.expectedPicture = picture, .comparePass = 25});
  EXPECT_TRUE(result.ok) << result.failure;
  pixels[10 * 640 + 7] = 0xFF0000FFu;
  ASSERT_NE(stbi_write_png(picture.c_str(), 640, 480, 4, pixels.data(), 640 * 4), 0);
  restart();
  result = game_test::replay(file_, {.expectedPicture = picture, .comparePass = 25});
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.firstDifferentPass, 25);
  EXPECT_EQ(result.failure,
            "pass 25: the frame differs from the expected picture in 1 pixels, first at (7, 10) "
            "is 0x000000 where the picture has 0xFF0000");
  restart();
  result = game_test::replay(file_, {.expectedText = {"no such text"}});
  EXPECT_EQ(result.failure.substr(0, 25), "pass 41: text row 0 reads");
  std::filesystem::remove(picture);
}

// With frame checksums the replay finds the pass whose drawing differs by itself: the A key
// comes in pass 21.
TEST_F(GameReplay, FrameChecksumsFindThePassThatDrewDifferently) {
  game.recordFlags = ReplayFlags::FrameChecksums;
  record();
  game_test::ReplayResult result = game_test::replay(file_);
  EXPECT_TRUE(result.ok) << result.failure;
  restart();
  game.printsMore = true;
  result = game_test::replay(file_);
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.firstDifferentPass, 21);
  EXPECT_EQ(result.failure.substr(0, 48), "pass 21: the frame differs from the one recorded");
  EXPECT_EQ(result.passes, 22) << "the replay stops at the pass after it";
}

TEST_F(GameReplay, AGameThatReadsTheClockOtherwiseIsCaughtAtItsFirstPass) {
  record();
  game.extraClockRead = true;
  const game_test::ReplayResult result = game_test::replay(file_);
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.firstDifferentPass, 1);
  EXPECT_EQ(result.failure,
            "pass 1: the game read the clock more often than when it was recorded; it reads the "
            "clock outside the engine, or the game is not the one recorded");
}

// The file is completed by the exit sequence when the game ends the process mid-run.
TEST_F(GameReplay, AProcessEndedMidGameKeepsAWholeFile) {
  game.recordTo = file_;
  game.endProcessAtEsc = true;
  scripted::setPollHook(feedPlay);
  EXPECT_EXIT(game_test::runBounded(640, 480, 0, 0, {.passes = 200}), ::testing::ExitedWithCode(1),
              "");
  restart();
  const game_test::ReplayResult result = game_test::replay(file_);
  EXPECT_TRUE(result.ok) << result.failure;
  EXPECT_EQ(result.passes, 41);
}

// Header bytes: the mark (8), then one-byte varints of the format, the engine's major, minor
// and patch version, and the event's words.
constexpr std::size_t kFormatByte = 8;
constexpr std::size_t kMinorByte = 10;
constexpr std::size_t kEventWordsByte = 12;

TEST_F(GameReplay, WhatBreaksAReplaySaysSo) {
  record();
  const std::string good = readFile(file_);
  ASSERT_GT(good.size(), 40u);
  auto with = [&](std::size_t at, char value) {
    std::string bytes = good;
    bytes[at] = value;
    return bytes;
  };
  struct Case {
    const char* name;
    std::string bytes;
    game_test::ReplayOptions options;
    std::string failure;
  };
  const Case cases[] = {
      {"another game's frame",
       good,
       {.width = 320, .height = 200},
       "the replay was recorded with a frame of 640 x 480; this game's is 320 x 200"},
      {"another engine",
       with(kMinorByte, 3),
       {},
       "the replay was recorded with engine 0.3.0; this is engine 0.4.0, whose passes may "
       "differ: record it again"},
      {"a newer format",
       with(kFormatByte, 2),
       {},
       "the replay file has format version 2; this engine reads version 1"},
      {"other events",
       with(kEventWordsByte, 6),
       {},
       "the replay's events have 6 words; this engine's have 5"},
      {"not a replay",
       "PNG and more",
       {},
       "not a replay file: it does not start with the replay mark"},
      {"empty", "", {}, "not a replay file: it does not start with the replay mark"},
      {"cut in the header",
       good.substr(0, 11),
       {},
       "the replay file is damaged: cut short in its header"},
      {"cut short", good.substr(0, good.size() / 2), {}, "the replay file is damaged: "},
      {"a changed byte",
       with(good.size() - 1, static_cast<char>(good.back() ^ 1)),
       {},
       "the replay file is damaged: its checksum does not match its contents"},
      {"bytes after the end",
       good + "x",
       {},
       "the replay file is damaged: bytes follow its end record"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeFile(file_, c.bytes);
    restart();
    const game_test::ReplayResult result = game_test::replay(file_, c.options);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.failure.substr(0, c.failure.size()), c.failure);
    EXPECT_TRUE(game.seen.empty()) << "nothing runs";
  }
  restart();
  EXPECT_EQ(game_test::replay(tempPath("missing.replay")).failure,
            "the replay file " + tempPath("missing.replay") + " could not be read");
}

TEST_F(GameReplay, RecordingNeedsAPathAndAWindow) {
  EXPECT_EQ(replayRecord(file_.c_str()), 0) << "no window";
  EXPECT_EQ(replayRecord(nullptr), 0);
  EXPECT_FALSE(std::filesystem::exists(file_));
  game.recordTo = "/no/such/folder/x.replay";
  scripted::setPollHook(feedPlay);
  game_test::run(640, 480, 0, 0, {.passes = 200});
  EXPECT_EQ(game.seen.size(), 41u) << "the game plays on";
}

}  // namespace

// game_test::replay: a recording run again on the scripted driver, its clock readings, events,
// held input and frame counts given to the game pass by pass through the front end's replay
// tap, then the frame compared with what the test expects.
//
// Like game_test.cpp it is the game-test support, not the driver: it reaches the front end's
// inside and the runtime's hooks. Thread rule: the engine's (the test's) thread only.
#include <array>
#include <cstdio>
#include <string>

#include <engine/engine.h>
#include <engine/game_test.h>
#include <engine/image.h>
#include <engine/rt.h>
#include <engine/scripted.h>

#include "engine/engine_testing.h"
#include "platform/runtime/file_bytes.h"
#include "platform/runtime/replay_hooks.h"
#include "platform/window/front_end_access.h"
#include "platform/window/replay_format.h"
#include "platform/window/replay_tap.h"

namespace game_test {
namespace {

// Largest file taken: an hour of play is about 20 MB, so anything near this is no recording.
constexpr int64_t kMostReplayBytes = int64_t{1} << 30;
// The frame's pixels without the alpha byte an image has.
constexpr uint32_t kRgb = 0x00FFFFFFu;
// What a replay that went another way than the recording says.
constexpr const char* kFewerReadings =
    "the game read the clock fewer times than when it was recorded";
constexpr const char* kMoreReadings =
    "the game read the clock more often than when it was recorded";
constexpr const char* kClockCause =
    "; it reads the clock outside the engine, or the game is not the one recorded";
constexpr const char* kFrameDiffers =
    "the frame differs from the one recorded; the game draws from something the recording "
    "does not hold, or it is not the one recorded";
// Room for "0x" and six hexadecimal digits.
constexpr std::size_t kColourTextCapacity = 16;

class Player final : public eng::ReplayTap {
 public:
  Player(std::string_view bytes, int32_t stopAfter) : decoder_(bytes), stopAfter_(stopAfter) {
    eng::replay::Header header;
    static_cast<void>(decoder_.header(header));  // checked before
  }

  bool begin(const char* /*path*/, int32_t /*flags*/) override {
    if (begun_) return true;
    begun_ = true;
    load();
    return true;
  }

  bool poll(eng::EventQueue& queue, eng::InputSnapshot& held, uint32_t /*framesShown*/,
            InputEvent* event) override {
    if (!begun_ || ended_) return queue.poll(event);
    if (next_ < pass_.readings.size()) {
      differ(passes_, std::string(kFewerReadings) + kClockCause);
    }
    ++passes_;
    if (pass_.hasChecksum && firstDifferent_ == 0) {
      const eng::FrameBuffer& frame = eng::window_services::frame();
      if (eng::replay::frameChecksum(frame.pixels(), static_cast<std::size_t>(frame.width()) *
                                                         frame.height()) != pass_.frameChecksum) {
        // The frame as this pass finds it: what the pass before drew.
        differ(passes_ - 1, kFrameDiffers);
      }
    }
    if (pass_.heldChanged) held.restore(pass_.held);
    if (pass_.framesChanged) framesShown_ = pass_.framesShown;
    const bool took = pass_.eventTaken;
    if (took) *event = pass_.event;
    // Pads are not in the recorded held input: their state follows the pad events replayed
    // (as the game takes them, without the names the platform announced).
    if (took && event->kind >= EventKind::PadConnected && event->kind <= EventKind::PadAxisMotion) {
      held.note(*event);
    }
    if (stopAfter_ > 0 && passes_ >= stopAfter_) {
      end();
    } else {
      load();
    }
    return took;
  }

  uint32_t framesShown(uint32_t real) override { return begun_ ? framesShown_ : real; }

  void closing() override {}

  // Every clock reading of the game: until its replayRecord the clock stands at 0, from
  // there on it gives the file's readings.
  double reading(double wall) {
    if (!begun_) return last_;
    if (next_ >= pass_.readings.size()) {
      if (!ended_) differ(passes_, std::string(kMoreReadings) + kClockCause);
      return last_;
    }
    last_ = pass_.readings[next_++];
    static_cast<void>(wall);
    return last_;
  }

  bool begun() const { return begun_; }
  int32_t passes() const { return passes_; }
  int32_t firstDifferent() const { return firstDifferent_; }
  const std::string& difference() const { return difference_; }

 private:
  // The record that the next pass, and the clock until its poll, gives; after the last
  // pass, the readings the game took in it after its poll.
  void load() {
    next_ = 0;
    if (decoder_.next(pass_) != eng::replay::Decoder::Next::Pass) end();
  }

  // No more passes: this one is the last, as after an accepted quit.
  void end() {
    ended_ = true;
    eng::engineEndLoop();
  }

  // In pass (0: before the first, which counts as the first).
  void differ(int32_t pass, const std::string& what) {
    if (firstDifferent_ == 0) {
      firstDifferent_ = pass > 0 ? pass : 1;
      difference_ = "pass " + std::to_string(firstDifferent_) + ": " + what;
    }
    end();
  }

  eng::replay::Decoder decoder_;
  eng::replay::Pass pass_;
  int32_t stopAfter_ = 0;
  std::size_t next_ = 0;
  bool begun_ = false;
  bool ended_ = false;
  int32_t passes_ = 0;
  uint32_t framesShown_ = 0;
  double last_ = 0;
  int32_t firstDifferent_ = 0;
  std::string difference_;
};

Player* player = nullptr;

double playReading(double wall) {
  return player->reading(wall);
}

// Installs the player for one run and takes it away again.
class PlayerScope {
 public:
  explicit PlayerScope(Player& p) {
    player = &p;
    eng::setReplayTap(&p);
    eng::rtSetClockTap(playReading);
    eng::rtSkipSleeps(true);
  }
  ~PlayerScope() {
    eng::rtSkipSleeps(false);
    eng::rtSetClockTap(nullptr);
    eng::setReplayTap(nullptr);
    player = nullptr;
  }
  PlayerScope(const PlayerScope&) = delete;
  PlayerScope& operator=(const PlayerScope&) = delete;
};

std::string colourText(uint32_t colour) {
  std::array<char, kColourTextCapacity> text{};
  std::snprintf(text.data(), text.size(), "0x%06X", static_cast<unsigned>(colour & kRgb));
  return text.data();
}

// Empty when the frame is the picture in the file at path.
std::string pictureDifference(const std::string& path) {
  const ImageLoad load = loadImageFile(path);
  if (!load.ok()) return "the expected picture could not be loaded: " + load.message;
  const eng::FrameBuffer& frame = eng::window_services::frame();
  if (load.image.width != frame.width() || load.image.height != frame.height()) {
    return "the frame is " + std::to_string(frame.width()) + " x " +
           std::to_string(frame.height()) + ", the expected picture " +
           std::to_string(load.image.width) + " x " + std::to_string(load.image.height);
  }
  int64_t differing = 0;
  std::string first;
  for (int32_t y = 0; y < frame.height(); ++y) {
    for (int32_t x = 0; x < frame.width(); ++x) {
      const uint32_t got = scripted::pixel(x, y) & kRgb;
      const uint32_t want = load.image.at(x, y) & kRgb;
      if (got == want) continue;
      if (differing++ == 0) {
        // Appended piece by piece: g++ 12 warns falsely on "(" + std::string.
        first.append("(").append(std::to_string(x)).append(", ").append(std::to_string(y));
        first.append(") is ").append(colourText(got)).append(" where the picture has ");
        first.append(colourText(want));
      }
    }
  }
  if (differing == 0) return {};
  return "the frame differs from the expected picture in " + std::to_string(differing) +
         " pixels, first at " + first;
}

std::string textDifference(const std::vector<std::string>& expected, uint32_t paper) {
  const std::vector<std::string> rows = scripted::textRows(paper);
  for (std::size_t row = 0; row < expected.size(); ++row) {
    const std::string got = row < rows.size() ? rows[row] : std::string();
    if (got != expected[row]) {
      return "text row " + std::to_string(row) + " reads \"" + got + "\" where \"" + expected[row] +
             "\" was expected";
    }
  }
  return {};
}

}  // namespace

ReplayResult replay(const std::string& file, const ReplayOptions& options) {
  ReplayResult result;
  const eng::FileBytes read = eng::readRegularFile(file, kMostReplayBytes);
  if (read.outcome != eng::FileBytes::Read) {
    result.failure = "the replay file " + file + " could not be read";
    return result;
  }
  eng::replay::Header header;
  result.failure = eng::replay::check(read.bytes, &header);
  if (!result.failure.empty()) return result;
  if ((options.width != 0 && options.width != header.width) ||
      (options.height != 0 && options.height != header.height)) {
    result.failure = "the replay was recorded with a frame of " + std::to_string(header.width) +
                     " x " + std::to_string(header.height) + "; this game's is " +
                     std::to_string(options.width) + " x " + std::to_string(options.height);
    return result;
  }
  Player played(read.bytes, options.comparePass);
  RunResult run;
  {
    const PlayerScope scope(played);
    const int32_t fullscreen = (header.flags & WindowFlags::Fullscreen) != 0 ? -1 : 0;
    run =
        runBounded(header.width, header.height, fullscreen, header.flags & ~WindowFlags::Fullscreen,
                   {.passes = 0, .seconds = kMaxRunSeconds, .seed = header.seed});
  }
  result.passes = played.passes();
  result.firstDifferentPass = played.firstDifferent();
  if (!played.begun()) {
    result.failure = "the game never called replayRecord, where its replay starts";
    return result;
  }
  if (!played.difference().empty()) {
    result.failure = played.difference();
    return result;
  }
  if (!run.failure.empty()) {
    result.failure = run.failure;
    return result;
  }
  std::string frame;
  if (!options.expectedPicture.empty()) frame = pictureDifference(options.expectedPicture);
  if (frame.empty()) frame = textDifference(options.expectedText, options.paper);
  if (!frame.empty()) {
    result.firstDifferentPass = result.passes;
    result.failure = "pass " + std::to_string(result.passes) + ": " + frame;
    return result;
  }
  result.ok = true;
  return result;
}

}  // namespace game_test

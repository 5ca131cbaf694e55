// How the web driver feeds the page's worklet (web_audio_feed.h), with a counting source and
// no browser: blocks pulled up to the fill level while the context plays, real time moved on
// unheard while it does not, and nothing old kept for when it starts.
#include "platform/drivers/web/web_audio_feed.h"

#include <gtest/gtest.h>

#include <vector>

namespace eng::web {

namespace {

constexpr int32_t kRate = 48000;
constexpr int32_t kBlock = 512;

// Numbers every frame it gives, so that what reached the sink tells which frames they were.
class CountingSource final : public AudioSource {
 public:
  void pull(float* stereo, int32_t frames) override {
    for (int32_t i = 0; i < frames; ++i, ++next) {
      stereo[2 * i] = static_cast<float>(next);
      stereo[2 * i + 1] = -static_cast<float>(next);
    }
  }
  void skip(int32_t frames) override {
    next += frames;
    skipped += frames;
  }
  int64_t next = 0;
  int64_t skipped = 0;
};

class KeepingSink final : public AudioFeed::Sink {
 public:
  void write(const float* stereo, int32_t frames) override {
    frames_.insert(frames_.end(), stereo, stereo + 2 * frames);
  }
  int64_t frames() const { return static_cast<int64_t>(frames_.size() / 2); }
  float left(int64_t frame) const { return frames_[static_cast<size_t>(2 * frame)]; }
  float right(int64_t frame) const { return frames_[static_cast<size_t>(2 * frame + 1)]; }

 private:
  std::vector<float> frames_;
};

TEST(WebAudioFeed, PlayingTopsUpToTheFillLevelInWholeBlocks) {
  struct Case {
    int64_t held;
    int32_t fill;
    int32_t written;
  };
  for (const Case c : {Case{0, kBlock, kBlock}, Case{kBlock - 1, kBlock, kBlock},
                       Case{kBlock, kBlock, 0}, Case{0, 2 * kBlock, 2 * kBlock},
                       Case{kBlock + 128, 2 * kBlock, kBlock}, Case{5000, 2 * kBlock, 0}}) {
    SCOPED_TRACE(testing::Message() << "held " << c.held << ", fill " << c.fill);
    CountingSource source;
    KeepingSink sink;
    AudioFeed feed;
    feed.start(source, kRate, kBlock, c.fill, c.fill, 0.0);
    EXPECT_EQ(feed.turn(true, c.held, 0, 0.0, sink), c.written);
    EXPECT_EQ(sink.frames(), c.written);
    EXPECT_EQ(source.skipped, 0);
  }
}

TEST(WebAudioFeed, FramesReachTheSinkInOrderAndStereo) {
  CountingSource source;
  KeepingSink sink;
  AudioFeed feed;
  feed.start(source, kRate, kBlock, kBlock, kBlock, 0.0);
  feed.turn(true, 0, 0, 0.0, sink);
  feed.turn(true, 0, 0, 0.01, sink);
  ASSERT_EQ(sink.frames(), 2 * kBlock);
  for (int64_t i = 0; i < sink.frames(); ++i) {
    ASSERT_EQ(sink.left(i), static_cast<float>(i));
    ASSERT_EQ(sink.right(i), -static_cast<float>(i));
  }
}

TEST(WebAudioFeed, NotPlayingMovesSoundsOnInRealTimeAndWritesNothing) {
  CountingSource source;
  KeepingSink sink;
  AudioFeed feed;
  feed.start(source, kRate, kBlock, kBlock, kBlock, 10.0);
  EXPECT_EQ(feed.turn(false, 0, 0, 10.0, sink), 0);
  EXPECT_EQ(source.skipped, 0);
  // Turns at uneven times: the total follows the clock, not the number of turns.
  feed.turn(false, 0, 0, 10.004, sink);
  feed.turn(false, 0, 0, 10.0041, sink);
  feed.turn(false, 0, 0, 10.25, sink);
  EXPECT_EQ(source.skipped, kRate / 4);
  EXPECT_EQ(feed.skippedFrames(), kRate / 4);
  EXPECT_EQ(sink.frames(), 0);
}

TEST(WebAudioFeed, StartingToPlayGivesTheSoundOfNowNotOfTheWaitBefore) {
  CountingSource source;
  KeepingSink sink;
  AudioFeed feed;
  feed.start(source, kRate, kBlock, kBlock, kBlock, 0.0);
  feed.turn(false, 0, 0, 1.0, sink);  // a second before the first press
  feed.turn(true, 0, 0, 1.0, sink);
  ASSERT_EQ(sink.frames(), kBlock);
  EXPECT_EQ(sink.left(0), static_cast<float>(kRate));
  // Suspended again, for half a second, then back: the time between is skipped anew.
  feed.turn(false, 0, 0, 2.0, sink);
  feed.turn(false, 0, 0, 2.5, sink);
  feed.turn(true, 0, 0, 2.5, sink);
  ASSERT_EQ(sink.frames(), 2 * kBlock);
  EXPECT_EQ(sink.left(kBlock), static_cast<float>(kRate + kBlock + kRate / 2));
}

TEST(WebAudioFeed, EachShortfallRaisesTheFillByABlockUpToItsLimit) {
  CountingSource source;
  KeepingSink sink;
  AudioFeed feed;
  feed.start(source, kRate, kBlock, kBlock, 3 * kBlock, 0.0);
  EXPECT_EQ(feed.turn(true, 0, 0, 0.0, sink), kBlock);
  // The worklet went short: the next turn holds a block more.
  EXPECT_EQ(feed.turn(true, 0, 128, 0.01, sink), 2 * kBlock);
  EXPECT_EQ(feed.turn(true, 0, 128, 0.02, sink), 2 * kBlock);  // no new shortfall
  EXPECT_EQ(feed.turn(true, 0, 256, 0.03, sink), 3 * kBlock);
  EXPECT_EQ(feed.turn(true, 0, 384, 0.04, sink), 3 * kBlock);  // at the limit
  EXPECT_EQ(feed.fillFrames(), 3 * kBlock);
}

}  // namespace

}  // namespace eng::web

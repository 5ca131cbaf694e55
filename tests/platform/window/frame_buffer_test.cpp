// The frame buffer's lock, its refresh cadence and its copy in bands, without a window: what
// decides whether the window side sleeps, waits for a frame's due time or is woken, and how
// long it holds the engine off.
#include "platform/window/frame_buffer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace eng {

namespace {

using namespace std::chrono_literals;
using Clock = FrameBuffer::Clock;

// A period that never passes within a test: what must wait for it never comes due.
constexpr auto kForever = std::chrono::hours(1);
// A period that has surely passed after sleeping kPastShort.
constexpr auto kShort = 20ms;
constexpr auto kPastShort = 3 * kShort;

class FrameBufferTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(frame.allocate(16, 24)); }

  // The engine's pass: rows changed, then released; whether it asked for a wake.
  bool enginePass(PixelRows rows) {
    EXPECT_TRUE(frame.lockForEngine());
    return frame.unlockForEngine(rows);
  }
  // The window side taking a frame, as at a refresh.
  PixelRows windowTakes() {
    EXPECT_TRUE(frame.lockForWindow([] { return false; }));
    const PixelRows rows = frame.takeChangedRows();
    frame.unlockForWindow();
    return rows;
  }

  FrameBuffer frame;
};

TEST_F(FrameBufferTest, ChangesAPeriodAfterTheLastFrameWakeTheWindowSoonerOnesWaitForIt) {
  frame.setRefreshPeriod(kShort);
  EXPECT_TRUE(frame.refreshDue()) << "the opening frame is due at once";
  const PixelRows first = windowTakes();
  EXPECT_EQ(first.first, 0);
  EXPECT_EQ(first.last, 23);

  // A period later with nothing changed, the window side waits for changes, untimed.
  std::this_thread::sleep_for(kPastShort);
  EXPECT_FALSE(frame.refreshDue());
  EXPECT_TRUE(frame.waitingForChanges());
  EXPECT_FALSE(frame.nextRefresh().has_value());

  // Releases that change nothing never ask for a wake; the first change asks once, and the
  // woken window side takes it at once.
  EXPECT_FALSE(enginePass({}));
  EXPECT_TRUE(enginePass({8, 15}));
  EXPECT_FALSE(enginePass({0, 3})) << "a second wake before the window looked";
  EXPECT_TRUE(frame.refreshDue());
  const std::optional<Clock::time_point> next = frame.nextRefresh();
  ASSERT_TRUE(next.has_value());
  EXPECT_LE(*next, Clock::now());
  const PixelRows rows = windowTakes();
  EXPECT_EQ(rows.first, 0);
  EXPECT_EQ(rows.last, 15);
  EXPECT_FALSE(frame.waitingForChanges());
}

TEST_F(FrameBufferTest, ChangesWithinAPeriodOfTheLastFrameAreDueOnlyAPeriodAfterIt) {
  frame.setRefreshPeriod(kForever);
  windowTakes();
  for (int pass = 0; pass < 5; ++pass) {
    EXPECT_FALSE(enginePass({0, 23})) << "no wake: the frame is due a period after the last";
    EXPECT_FALSE(frame.refreshDue());
  }
  const std::optional<Clock::time_point> next = frame.nextRefresh();
  ASSERT_TRUE(next.has_value());
  EXPECT_GT(*next, Clock::now() + kForever / 2);
  EXPECT_FALSE(frame.waitingForChanges());
}

TEST_F(FrameBufferTest, TheOpeningPictureAndGivenBackRowsSetNoCadence) {
  frame.setRefreshPeriod(kForever);
  windowTakes();
  frame.waitForChanges();
  EXPECT_TRUE(enginePass({2, 2})) << "the engine's first drawing is shown at once";
  EXPECT_TRUE(frame.refreshDue());
  const PixelRows taken = windowTakes();
  EXPECT_EQ(taken.first, 2);
  EXPECT_FALSE(frame.refreshDue()) << "a period after that frame";
  // Rows taken but not copied (a copy cut short) are due again at once.
  frame.giveBackRows({5, 9});
  EXPECT_TRUE(frame.refreshDue());
  const PixelRows again = windowTakes();
  EXPECT_EQ(again.first, 5);
  EXPECT_EQ(again.last, 9);
}

TEST_F(FrameBufferTest, APacedSleepLastsUntilTheNextFrameOrTheCadencesNextRefresh) {
  const auto now = Clock::now();
  EXPECT_EQ(frame.nextFrameAt(now), now) << "no cadence: nothing to sleep for";
  frame.setRefreshPeriod(kForever);
  windowTakes();
  const auto due = *frame.nextRefresh();
  EXPECT_EQ(frame.nextFrameAt(now), due) << "nothing changed: the window looks then";
  EXPECT_FALSE(enginePass({1, 1}));
  EXPECT_EQ(frame.nextFrameAt(now), due + kForever)
      << "rows wait: the frame shown ends the sleep, a period after it is only a bound";

  FrameBuffer idle;
  ASSERT_TRUE(idle.allocate(4, 4));
  idle.setRefreshPeriod(kShort);
  idle.takeChangedRows();
  std::this_thread::sleep_for(kPastShort);
  EXPECT_FALSE(idle.refreshDue());
  ASSERT_TRUE(idle.waitingForChanges());
  const auto later = Clock::now();
  const auto next = idle.nextFrameAt(later);
  EXPECT_GT(next, later) << "the next refresh on the cadence, after now";
  EXPECT_LE(next, later + kShort);
}

TEST_F(FrameBufferTest, EngineLockIsHeldOnceAndRowsAreClamped) {
  EXPECT_TRUE(frame.lockForEngine());
  EXPECT_FALSE(frame.lockForEngine()) << "already held: nothing";
  EXPECT_TRUE(frame.heldByEngine());
  frame.markChanged({-10, 100});
  static_cast<void>(frame.unlockForEngine({}));
  EXPECT_FALSE(frame.heldByEngine());
  const PixelRows rows = frame.takeChangedRows();
  EXPECT_EQ(rows.first, 0);
  EXPECT_EQ(rows.last, 23);
  EXPECT_FALSE(frame.unlockForEngine({0, 0})) << "not held: nothing";
}

TEST_F(FrameBufferTest, WindowWaitsForTheEngineUnlessInterrupted) {
  ASSERT_TRUE(frame.lockForEngine());
  EXPECT_FALSE(frame.tryLockForWindow());
  std::atomic<bool> interrupt = false;
  std::atomic<int> outcome = 0;  // 1 took it, 2 interrupted
  std::thread window([&] {
    outcome = frame.lockForWindow([&] { return interrupt.load(); }) ? 1 : 2;
    if (outcome == 1) frame.unlockForWindow();
  });
  interrupt = true;
  frame.wake();
  window.join();
  EXPECT_EQ(outcome, 2);

  std::thread taker([&] {
    outcome = frame.lockForWindow([] { return false; }) ? 1 : 2;
    frame.unlockForWindow();
  });
  static_cast<void>(frame.unlockForEngine({}));
  taker.join();
  EXPECT_EQ(outcome, 1);
  EXPECT_TRUE(frame.tryLockForWindow());
  EXPECT_FALSE(frame.tryLockForWindow());
  frame.unlockForWindow();
}

// Rows as wide as half a band: two rows a band.
constexpr int32_t kWideRow = static_cast<int32_t>(FrameBuffer::kBandBytes / sizeof(uint32_t) / 2);

// What happened, in order: "copy first-last" for each band, "engine" for an engine's pass.
class Trace {
 public:
  void add(const std::string& entry) {
    std::lock_guard lock(mutex_);
    entries_.push_back(entry);
  }
  std::vector<std::string> entries() {
    std::lock_guard lock(mutex_);
    return entries_;
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> entries_;
};

std::string copied(PixelRows band) {
  return "copy " + std::to_string(band.first) + "-" + std::to_string(band.last);
}

TEST(FrameBufferBandsTest, BandsLetAWaitingEngineRunItsPassBetweenThem) {
  FrameBuffer frame;
  ASSERT_TRUE(frame.allocate(kWideRow, 7));
  Trace trace;
  ASSERT_TRUE(frame.lockForWindow([] { return false; }));
  std::thread engine;
  const bool all = frame.copyInBands(
      frame.takeChangedRows(), [] { return false; },
      [&](PixelRows band) {
        trace.add(copied(band));
        if (band.first != 0) return;
        // The engine wants the frame during the first band.
        engine = std::thread([&] {
          EXPECT_TRUE(frame.lockForEngine());
          trace.add("engine");
          static_cast<void>(frame.unlockForEngine({}));
        });
        while (!frame.engineWaits()) std::this_thread::yield();
      });
  EXPECT_TRUE(all);
  EXPECT_FALSE(frame.tryLockForWindow()) << "held by the window side after the last band";
  EXPECT_FALSE(frame.heldByEngine());
  frame.unlockForWindow();
  engine.join();
  EXPECT_EQ(trace.entries(),
            (std::vector<std::string>{"copy 0-1", "engine", "copy 2-3", "copy 4-5", "copy 6-6"}));
}

TEST(FrameBufferBandsTest, AnInterruptionBetweenBandsGivesTheRestBack) {
  FrameBuffer frame;
  ASSERT_TRUE(frame.allocate(kWideRow, 7));
  frame.setRefreshPeriod(kForever);
  Trace trace;
  std::atomic<bool> release = false;
  std::atomic<bool> interrupt = false;
  ASSERT_TRUE(frame.lockForWindow([] { return false; }));
  std::thread engine;
  const bool all = frame.copyInBands(
      frame.takeChangedRows(), [&] { return interrupt.load(); },
      [&](PixelRows band) {
        trace.add(copied(band));
        // The engine takes the frame after this band and keeps it until released.
        engine = std::thread([&] {
          EXPECT_TRUE(frame.lockForEngine());
          interrupt = true;
          frame.wake();
          while (!release) std::this_thread::yield();
          static_cast<void>(frame.unlockForEngine({}));
        });
        while (!frame.engineWaits()) std::this_thread::yield();
      });
  EXPECT_FALSE(all);
  release = true;
  engine.join();
  EXPECT_EQ(trace.entries(), (std::vector<std::string>{"copy 0-1"}));
  EXPECT_TRUE(frame.refreshDue()) << "the rest is due at once";
  const PixelRows rest = frame.takeChangedRows();
  EXPECT_EQ(rest.first, 2);
  EXPECT_EQ(rest.last, 6);
}

}  // namespace

}  // namespace eng

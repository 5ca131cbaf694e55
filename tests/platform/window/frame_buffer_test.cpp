// The frame buffer's lock and refresh states, without a window: what decides whether the
// window side sleeps, ticks or is woken.
#include "platform/window/frame_buffer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace eng {

namespace {

class FrameBufferTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(frame.allocate(16, 24)); }

  // The window side's refresh at a tick: takes the rows it would copy.
  PixelRows windowTick() {
    if (!frame.refreshDue(true)) return {};
    EXPECT_TRUE(frame.lockForWindow([] { return false; }));
    const PixelRows rows = frame.takeChangedRows();
    frame.unlockForWindow();
    return rows;
  }

  FrameBuffer frame;
};

TEST_F(FrameBufferTest, RefreshStatesFromFirstFrameToWaitAndWake) {
  const PixelRows first = windowTick();
  EXPECT_EQ(first.first, 0);
  EXPECT_EQ(first.last, 23);
  EXPECT_FALSE(frame.waitingForChanges());

  // A tick with nothing to show: the window side may sleep until woken.
  EXPECT_TRUE(windowTick().empty());
  EXPECT_TRUE(frame.waitingForChanges());

  // Releases that change nothing never ask for a wake.
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(frame.lockForEngine());
    EXPECT_FALSE(frame.unlockForEngine({}));
  }
  EXPECT_TRUE(frame.waitingForChanges());

  // The first change asks once; the woken window refreshes off its tick.
  ASSERT_TRUE(frame.lockForEngine());
  EXPECT_TRUE(frame.unlockForEngine({8, 15}));
  ASSERT_TRUE(frame.lockForEngine());
  EXPECT_FALSE(frame.unlockForEngine({0, 3})) << "a second wake before the window looked";
  EXPECT_TRUE(frame.refreshDue(false));
  EXPECT_FALSE(frame.refreshDue(false));
  const PixelRows rows = frame.takeChangedRows();
  EXPECT_EQ(rows.first, 0);
  EXPECT_EQ(rows.last, 15);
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

}  // namespace

}  // namespace eng

#include "event_queue.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

InputEvent key(int32_t scancode) {
  return {EventKind::KeyDown, {scancode, 0, 0, 0}};
}

InputEvent move(int32_t x, int32_t y, int32_t dx, int32_t dy) {
  return {EventKind::MouseMove, {x, y, dx, dy}};
}

std::vector<InputEvent> drain(EventQueue& queue) {
  std::vector<InputEvent> events;
  InputEvent event{};
  while (queue.poll(&event)) {
    events.push_back(event);
  }
  return events;
}

void expectEvent(const InputEvent& actual, const InputEvent& expected) {
  EXPECT_EQ(actual.kind, expected.kind);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(actual.data[i], expected.data[i]) << "data word " << i;
  }
}

TEST(EventQueue, FullRingDropsOldestAndKeepsOrder) {
  EventQueue queue;
  for (int32_t i = 0; i < EventQueue::kSlots; ++i) {
    queue.post(key(i));
  }
  EXPECT_EQ(queue.size(), EventQueue::kCapacity);
  const std::vector<InputEvent> events = drain(queue);
  ASSERT_EQ(events.size(), 127u);
  for (int32_t i = 0; i < 127; ++i) {
    EXPECT_EQ(events[i].scancode(), i + 1);
  }
  EXPECT_EQ(queue.size(), 0);
}

TEST(EventQueue, RingKeepsWorkingAcrossWrapAround) {
  EventQueue queue;
  InputEvent event{};
  for (int32_t i = 0; i < 3 * EventQueue::kSlots; ++i) {
    queue.post(key(i));
    queue.post(key(i + 1000));
    ASSERT_TRUE(queue.poll(&event));
    EXPECT_EQ(event.scancode(), i);
    ASSERT_TRUE(queue.poll(&event));
    EXPECT_EQ(event.scancode(), i + 1000);
  }
  EXPECT_EQ(queue.size(), 0);
}

TEST(EventQueue, PollOnEmptyLeavesRecordUntouched) {
  EventQueue queue;
  InputEvent event{77, {1, 2, 3, 4}};
  EXPECT_FALSE(queue.poll(&event));
  expectEvent(event, {77, {1, 2, 3, 4}});

  queue.post(key(5));
  queue.clear();
  EXPECT_FALSE(queue.poll(&event));
  expectEvent(event, {77, {1, 2, 3, 4}});
}

TEST(EventQueue, CoalescingMergesMotionIntoNewestWaitingMotion) {
  EventQueue queue;
  queue.postCoalescingMotion(move(10, 20, 1, 2));
  queue.postCoalescingMotion(move(15, 18, 5, -2));
  queue.postCoalescingMotion(move(-3, 30, -18, 12));
  ASSERT_EQ(queue.size(), 1);
  InputEvent event{};
  ASSERT_TRUE(queue.poll(&event));
  expectEvent(event, move(-3, 30, -12, 12));

  // Once polled, the next move starts a fresh record.
  queue.postCoalescingMotion(move(1, 1, 4, 4));
  ASSERT_TRUE(queue.poll(&event));
  expectEvent(event, move(1, 1, 4, 4));
}

TEST(EventQueue, CoalescingNeverMergesOtherKindsOrAcrossThem) {
  EventQueue queue;
  const InputEvent enter{EventKind::MouseEnter, {5, 5, 0, 0}};
  const InputEvent down{EventKind::ButtonDown, {MouseButton::Left, 0, 0, 0}};
  queue.postCoalescingMotion(enter);
  queue.postCoalescingMotion(move(6, 5, 1, 0));  // after a MouseEnter: stays separate
  queue.postCoalescingMotion(down);
  queue.postCoalescingMotion(down);              // repeated non-motion: both kept
  queue.postCoalescingMotion(move(7, 5, 1, 0));  // after a button: stays separate
  queue.postCoalescingMotion(move(9, 6, 2, 1));  // merges into the one just before

  const std::vector<InputEvent> events = drain(queue);
  ASSERT_EQ(events.size(), 5u);
  expectEvent(events[0], enter);
  expectEvent(events[1], move(6, 5, 1, 0));
  expectEvent(events[2], down);
  expectEvent(events[3], down);
  expectEvent(events[4], move(9, 6, 3, 1));
}

TEST(EventQueue, CoalescedMotionSaturatesInsteadOfOverflowing) {
  EventQueue queue;
  queue.postCoalescingMotion(move(0, 0, INT32_MAX - 1, INT32_MIN + 1));
  queue.postCoalescingMotion(move(0, 0, 5, -5));
  InputEvent event{};
  ASSERT_TRUE(queue.poll(&event));
  EXPECT_EQ(event.dx(), INT32_MAX);
  EXPECT_EQ(event.dy(), INT32_MIN);
}

TEST(EventQueue, ConcurrentPostAndPollLoseNothingBelowCapacity) {
  EventQueue queue;
  constexpr int32_t kEvents = 20000;
  std::thread poster([&] {
    for (int32_t i = 0; i < kEvents; ++i) {
      while (queue.size() >= EventQueue::kCapacity) {
        std::this_thread::yield();
      }
      queue.post(key(i));
    }
  });
  InputEvent event{};
  int32_t expected = 0;
  while (expected < kEvents) {
    if (queue.poll(&event)) {
      // EXPECT, not ASSERT: the poster must be drained and joined either way.
      EXPECT_EQ(event.scancode(), expected);
      expected = event.scancode() + 1;
    }
  }
  poster.join();
}

}  // namespace

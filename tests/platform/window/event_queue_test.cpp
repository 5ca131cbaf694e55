#include "platform/window/event_queue.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "tests/support/input_event_matchers.h"

namespace eng {

namespace {

using E = InputEvent;

E key(int32_t scancode) {
  return {EventKind::KeyDown, {scancode, 0, 0, 0}};
}

E move(int32_t x, int32_t y, int32_t dx, int32_t dy) {
  return {EventKind::MouseMove, {x, y, dx, dy}};
}

E wheel(int32_t position) {
  return {EventKind::Wheel, {position, 0, 0, 0}};
}

E horizontalWheel(int32_t position) {
  return {EventKind::HorizontalWheel, {position, 0, 0, 0}};
}

E axis(int32_t pad, int32_t which, int32_t value) {
  return {EventKind::PadAxisMotion, {pad, which, value, 0}};
}

E padDown(int32_t pad, int32_t button) {
  return {EventKind::PadButtonDown, {pad, button, 0, 0}};
}

const E kClose{EventKind::CloseRequest, {}};
const E kEnter{EventKind::MouseEnter, {5, 5, 0, 0}};
const E kDown{EventKind::ButtonDown, {MouseButton::Left, 0, 0, 0}};

std::vector<E> drain(EventQueue& queue) {
  std::vector<E> events;
  E event{};
  while (queue.poll(&event)) {
    events.push_back(event);
  }
  return events;
}

std::vector<E> keys(int32_t first, int32_t last) {
  std::vector<E> events;
  for (int32_t i = first; i <= last; ++i) {
    events.push_back(key(i));
  }
  return events;
}

std::vector<E> operator+(std::vector<E> a, const std::vector<E>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(EventQueue, FullRingDropsOldestAndKeepsOrder) {
  EventQueue queue;
  for (const E& event : keys(0, EventQueue::kSlots - 1)) {
    queue.post(event);
  }
  EXPECT_EQ(queue.size(), EventQueue::kCapacity);
  EXPECT_EQ(drain(queue), keys(1, 127));
  EXPECT_EQ(queue.size(), 0);
}

TEST(EventQueue, RingKeepsWorkingAcrossWrapAround) {
  EventQueue queue;
  E event{};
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
  E event{77, {1, 2, 3, 4}};
  EXPECT_FALSE(queue.poll(&event));
  EXPECT_EQ(event, (E{77, {1, 2, 3, 4}}));

  queue.post(key(5));
  queue.post(kClose);
  queue.clear();
  EXPECT_FALSE(queue.poll(&event));
  EXPECT_EQ(event, (E{77, {1, 2, 3, 4}}));
  // The close went with the rest: a new one is queued, not absorbed.
  queue.post(kClose);
  EXPECT_EQ(drain(queue), std::vector{kClose});
}

// Posted in order, nothing polled in between, then drained.
struct PolicyCase {
  const char* name;
  std::vector<E> posted;
  std::vector<E> drained;
};

class EventQueuePolicy : public ::testing::TestWithParam<PolicyCase> {};

TEST_P(EventQueuePolicy, DrainsWhatThePolicyKeeps) {
  EventQueue queue;
  for (const E& event : GetParam().posted) {
    queue.post(event);
  }
  EXPECT_EQ(drain(queue), GetParam().drained);
}

const PolicyCase kPolicyCases[] = {
    {"MotionMergesIntoNewestWaitingMotion",
     {move(10, 20, 1, 2), move(15, 18, 5, -2), move(-3, 30, -18, 12)},
     {move(-3, 30, -12, 12)}},
    {"MotionNeverMergesAcrossOtherKinds",
     {kEnter, move(6, 5, 1, 0), kDown, kDown, move(7, 5, 1, 0), move(9, 6, 2, 1)},
     {kEnter, move(6, 5, 1, 0), kDown, kDown, move(9, 6, 3, 1)}},
    {"MotionBackWhereItStartedLeavesNoMove",
     {kEnter, move(11, 5, 5, 0), move(6, 5, -5, 0)},
     {kEnter}},
    {"MotionAfterAnUndoneMoveStartsAFreshOne",
     {move(11, 5, 5, -1), move(6, 6, -5, 1), move(7, 6, 1, 0)},
     {move(7, 6, 1, 0)}},
    {"MotionWithOneSumZeroStillMerges",
     {move(13, 5, 3, 0), move(10, 7, -3, 2)},
     {move(10, 7, 0, 2)}},
    {"SaturatedMotionIsNotZero",
     {move(0, 0, INT32_MAX - 1, INT32_MIN + 1), move(0, 0, 5, -5)},
     {move(0, 0, INT32_MAX, INT32_MIN)}},
    {"WheelStepsMergeIntoTheNewestOfTheirKind",
     {wheel(1), wheel(2), wheel(1), horizontalWheel(-1), horizontalWheel(-2)},
     {wheel(1), horizontalWheel(-2)}},
    {"WheelStepsNeverMergeAcrossOtherEvents",
     {wheel(1), kDown, wheel(2), horizontalWheel(1), wheel(3)},
     {wheel(1), kDown, wheel(2), horizontalWheel(1), wheel(3)}},
    {"AxisMotionMergesIntoTheNewestOfItsPadAndAxis",
     {axis(0, 0, 9000), axis(0, 0, 12000), axis(0, 0, 0), axis(0, 1, 9000), axis(1, 1, 9000),
      axis(1, 1, -9000)},
     {axis(0, 0, 0), axis(0, 1, 9000), axis(1, 1, -9000)}},
    {"AxisMotionNeverMergesAcrossOtherEvents",
     {axis(0, 0, 9000), padDown(0, 1), axis(0, 0, 12000)},
     {axis(0, 0, 9000), padDown(0, 1), axis(0, 0, 12000)}},
    {"RepeatedPadButtonsAreAllKept",
     {padDown(0, 1), padDown(0, 1), padDown(1, 1)},
     {padDown(0, 1), padDown(0, 1), padDown(1, 1)}},
    {"RepeatedKeysAndButtonsAreAllKept",
     {key(3), key(3), kDown, kDown},
     {key(3), key(3), kDown, kDown}},
    {"WaitingCloseAbsorbsANewOne", {kClose, key(1), kClose, kClose}, {kClose, key(1)}},
    {"CloseAtTheHeadOfAFullQueueStaysAndTheOthersDropOldestFirst",
     std::vector{kClose} + keys(0, 199), std::vector{kClose} + keys(74, 199)},
    {"CloseInsideAFullQueueKeepsItsPlace", keys(0, 49) + std::vector{kClose} + keys(100, 199),
     keys(24, 49) + std::vector{kClose} + keys(100, 199)},
    {"CloseLastOfAFullQueueStays", keys(0, 126) + std::vector{kClose},
     keys(1, 126) + std::vector{kClose}},
};

INSTANTIATE_TEST_SUITE_P(Posting, EventQueuePolicy, ::testing::ValuesIn(kPolicyCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(EventQueue, PolledCloseLetsTheNextOneIn) {
  EventQueue queue;
  queue.post(kClose);
  queue.post(key(1));
  E event{};
  ASSERT_TRUE(queue.poll(&event));
  EXPECT_EQ(event, kClose);
  queue.post(kClose);
  EXPECT_EQ(drain(queue), (std::vector{key(1), kClose}));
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
  E event{};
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

}  // namespace eng

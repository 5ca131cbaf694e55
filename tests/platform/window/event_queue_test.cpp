/*
 * Checks which events survive, and in what order, when a queue is posted to, polled, cleared and
 * filled past its capacity. Small builders make single events and runs of numbered keys, which are
 * joined into a posted sequence and the sequence expected back. The policy table feeds one
 * parameterised test that posts everything before polling anything, so a case overflows only
 * through its own length. The remaining tests poll between posts, or post from a second thread, to
 * exercise the ring as it turns over.
 */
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

// The value is a position, not a step, so a later one replaces an earlier one without any summing:
// wheel(1) pushed out ahead of wheel(2) leaves plain wheel(2).
E wheel(int32_t position) {
  return {EventKind::Wheel, {position, 0, 0, 0}};
}

E horizontalWheel(int32_t position) {
  return {EventKind::HorizontalWheel, {position, 0, 0, 0}};
}

// An enter carries motion just as a move does, which lets it take in the motion of an older move:
// 3, 4 folded into 1, 1 gives 4, 5 at the enter's own position.
E enter(int32_t x, int32_t y, int32_t dx, int32_t dy) {
  return {EventKind::MouseEnter, {x, y, dx, dy}};
}

E only(int32_t kind) {
  return {kind, {}};
}

// Pad and axis number together decide which later motion may replace this one; the value is not
// summed, so 9000 followed by 12000 ends as 12000.
E axis(int32_t pad, int32_t which, int32_t value) {
  return {EventKind::PadAxisMotion, {pad, which, value, 0}};
}

E padDown(int32_t pad, int32_t button) {
  return {EventKind::PadButtonDown, {pad, button, 0, 0}};
}

const E kClose{EventKind::CloseRequest, {}};
const E kEnter{EventKind::MouseEnter, {5, 5, 0, 0}};
const E kDown{EventKind::ButtonDown, {MouseButton::Left, 0, 0, 0}};

// Polls until the queue reports empty, so the result is both the surviving events and their order,
// and the queue can be reused afterwards.
std::vector<E> drain(EventQueue& queue) {
  std::vector<E> events;
  E event{};
  while (queue.poll(&event)) {
    events.push_back(event);
  }
  return events;
}

// Both ends are included, so keys(1, 127) is 127 events; a last below first gives none. Distinct
// scancodes make a dropped or swapped key visible in a comparison.
std::vector<E> keys(int32_t first, int32_t last) {
  std::vector<E> events;
  for (int32_t i = first; i <= last; ++i) {
    events.push_back(key(i));
  }
  return events;
}

// The left side is taken by value and extended, so the operands stay as they were and longer
// sequences chain from left to right.
std::vector<E> operator+(std::vector<E> a, const std::vector<E>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(EventQueue, FullRingDropsOldestAndKeepsOrder) {
  EventQueue queue;
  // Posts one event per slot, 128 in all. The ring holds one fewer than it has slots, so key 0 is
  // pushed out and 1 to 127 remain.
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
  // At most two events wait at a time, so nothing is dropped, yet 768 posts take the ring round
  // six times. The second key of each pair is offset by 1000, so a swapped or stale slot cannot
  // pass for the right one.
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
  // Nonzero values throughout, so that a failed poll which zeroed or partly wrote the record would
  // show.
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

// Nothing is polled until every event is in, so a case of up to 127 events tests plain waiting and
// a longer one tests what gives way.
TEST_P(EventQueuePolicy, DrainsWhatThePolicyKeeps) {
  EventQueue queue;
  for (const E& event : GetParam().posted) {
    queue.post(event);
  }
  EXPECT_EQ(drain(queue), GetParam().drained);
}

// Moves of +1 across, from x = 1, numbered from 1: what a quick stroke posts.
std::vector<E> stroke(int32_t first, int32_t last) {
  std::vector<E> events;
  for (int32_t i = first; i <= last; ++i) {
    // Each move carries the motion from the one before, so folding must preserve the total: move 1
    // into move 2 gives x = 2 with motion 2, and 128 moves still add up to 128.
    events.push_back(move(i, 0, 1, 0));
  }
  return events;
}

// Fills the ring: n keys after what is given.
std::vector<E> thenKeys(std::vector<E> events, int32_t n) {
  // The count decides when the ring overflows. One move, 125 keys and a second move make 127,
  // which fits; the key(7) after them is the 128th and forces the oldest move out. Numbering from
  // 200 keeps these keys apart from the single keys 7 and 8 posted around them.
  return events + keys(200, 200 + n - 1);
}

// Expected lists of overflowing cases follow from counting: a close and keys 0 to 199 are 201
// events, of which 127 fit, so the close and the last 126 keys, 74 to 199, remain. A fold that
// cancels out frees a second slot, which is why that case ends with 126 events.
const PolicyCase kPolicyCases[] = {
    // Below capacity every event waits as posted: a game drawing with the pointer gets
    // every point of the stroke, and a wheel every step.
    {"MovesBelowCapacityAllWait",
     {move(10, 20, 1, 2), move(15, 18, 5, -2), move(-3, 30, -18, 12)},
     {move(10, 20, 1, 2), move(15, 18, 5, -2), move(-3, 30, -18, 12)}},
    {"AMoveAndItsUndoBothWait",
     {kEnter, move(11, 5, 5, 0), move(6, 5, -5, 0)},
     {kEnter, move(11, 5, 5, 0), move(6, 5, -5, 0)}},
    {"WheelStepsBelowCapacityAllWait",
     {wheel(1), wheel(2), wheel(3), horizontalWheel(-1), horizontalWheel(-2)},
     {wheel(1), wheel(2), wheel(3), horizontalWheel(-1), horizontalWheel(-2)}},
    {"AxisMotionBelowCapacityAllWaits",
     {axis(0, 0, 9000), axis(0, 0, 12000), axis(0, 0, 0), axis(0, 1, 9000), axis(1, 1, 9000),
      axis(1, 1, -9000)},
     {axis(0, 0, 9000), axis(0, 0, 12000), axis(0, 0, 0), axis(0, 1, 9000), axis(1, 1, 9000),
      axis(1, 1, -9000)}},
    {"AxisMotionNeverMergesAcrossOtherEvents",
     {axis(0, 0, 9000), padDown(0, 1), axis(0, 0, 12000)},
     {axis(0, 0, 9000), padDown(0, 1), axis(0, 0, 12000)}},
    {"RepeatedPadButtonsAreAllKept",
     {padDown(0, 1), padDown(0, 1), padDown(1, 1)},
     {padDown(0, 1), padDown(0, 1), padDown(1, 1)}},
    {"RepeatedKeysAndButtonsAreAllKept",
     {key(3), key(3), kDown, kDown},
     {key(3), key(3), kDown, kDown}},
    // 128 moves unpolled: the 127 last, the first folded into the second.
    {"AFullRingFoldsItsOldestMoveIntoTheNext", stroke(1, 128),
     std::vector{move(2, 0, 2, 0)} + stroke(3, 128)},
    {"AnOldestMoveFoldsIntoTheNextMovePastOtherEvents",
     thenKeys({move(5, 5, 3, 4)}, 125) + std::vector{move(9, 9, 1, 1), key(7)},
     keys(200, 324) + std::vector{move(9, 9, 4, 5), key(7)}},
    {"AnOldestMoveFoldsIntoTheNextEnter",
     thenKeys({move(5, 5, 3, 4), only(EventKind::MouseLeave)}, 124) +
         std::vector{enter(9, 9, 1, 1), key(7)},
     std::vector{only(EventKind::MouseLeave)} + keys(200, 323) +
         std::vector{enter(9, 9, 4, 5), key(7)}},
    {"AnOldestMoveFoldsIntoTheMoveBeingPosted",
     thenKeys({move(5, 5, 3, 4)}, 126) + std::vector{move(9, 9, 1, 1)},
     keys(200, 325) + std::vector{move(9, 9, 4, 5)}},
    {"FoldedMotionThatComesToNothingTakesTheLaterMoveOutToo",
     thenKeys({move(5, 5, 3, 4)}, 125) + std::vector{move(2, 1, -3, -4), key(7), key(8)},
     keys(200, 324) + std::vector{key(7), key(8)}},
    {"SaturatedMotionIsNotNothing",
     thenKeys({move(0, 0, INT32_MAX - 1, INT32_MIN + 1)}, 126) + std::vector{move(0, 0, 5, -5)},
     keys(200, 325) + std::vector{move(0, 0, INT32_MAX, INT32_MIN)}},
    {"AnOldestMoveWithNoLaterOneWaitsForTheNextPosted",
     thenKeys({move(5, 5, 3, 4)}, 126) + std::vector{key(7), key(8), move(9, 9, 1, 1)},
     keys(202, 325) + std::vector{key(7), key(8), move(9, 9, 4, 5)}},
    {"AnOldestWheelStepGoesIntoTheNextStepOfItsWheel",
     thenKeys({wheel(1), horizontalWheel(1), wheel(2)}, 124) + std::vector{key(7), key(8)},
     std::vector{wheel(2)} + keys(200, 323) + std::vector{key(7), key(8)}},
    // An axis is a state: a full queue's oldest motion goes into the next one of its pad and
    // axis, past other pads' and axes' motion; with none it is dropped.
    {"AnOldestAxisMotionGoesIntoTheNextOfItsPadAndAxis",
     thenKeys({axis(0, 0, 9000), axis(1, 0, 500), axis(0, 1, 700), axis(0, 0, 12000)}, 123) +
         std::vector{key(7)},
     std::vector{axis(1, 0, 500), axis(0, 1, 700), axis(0, 0, 12000)} + keys(200, 322) +
         std::vector{key(7)}},
    {"AnOldestAxisMotionWithNoLaterOneIsDropped",
     thenKeys({axis(0, 0, 9000), axis(1, 0, 500)}, 125) + std::vector{key(7)},
     std::vector{axis(1, 0, 500)} + keys(200, 324) + std::vector{key(7)}},
    {"AnOldestWheelStepWithNoLaterOneIsDropped", thenKeys({wheel(1)}, 126) + std::vector{key(7)},
     keys(200, 325) + std::vector{key(7)}},
    {"WaitingCloseAbsorbsANewOne", {kClose, key(1), kClose, kClose}, {kClose, key(1)}},
    {"CloseAtTheHeadOfAFullQueueStaysAndTheOthersDropOldestFirst",
     std::vector{kClose} + keys(0, 199), std::vector{kClose} + keys(74, 199)},
    {"CloseAtTheHeadStaysWhileTheMoveAfterItFolds",
     std::vector{kClose, move(5, 5, 3, 4)} + keys(200, 324) + std::vector{move(9, 9, 1, 1)},
     std::vector{kClose} + keys(200, 324) + std::vector{move(9, 9, 4, 5)}},
    {"CloseInsideAFullQueueKeepsItsPlace", keys(0, 49) + std::vector{kClose} + keys(100, 199),
     keys(24, 49) + std::vector{kClose} + keys(100, 199)},
    {"CloseLastOfAFullQueueStays", keys(0, 126) + std::vector{kClose},
     keys(1, 126) + std::vector{kClose}},
};

// The case name becomes part of the test name, so GoogleTest needs each one to be unique and made
// of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Posting, EventQueuePolicy, ::testing::ValuesIn(kPolicyCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(EventQueue, PolledCloseLetsTheNextOneIn) {
  EventQueue queue;
  queue.post(kClose);
  queue.post(key(1));
  E event{};
  ASSERT_TRUE(queue.poll(&event));
  EXPECT_EQ(event, kClose);
  // Only a close still waiting absorbs another. The first has been polled, so this one is queued,
  // and it lands behind key 1 instead of taking the old place at the head.
  queue.post(kClose);
  EXPECT_EQ(drain(queue), (std::vector{key(1), kClose}));
}

TEST(EventQueue, ConcurrentPostAndPollLoseNothingBelowCapacity) {
  EventQueue queue;
  constexpr int32_t kEvents = 20000;
  std::thread poster([&] {
    for (int32_t i = 0; i < kEvents; ++i) {
      // Only this thread adds events and polling can only lower the size, so room seen here is
      // still there at the post. Without the wait, a slow reader would make the ring drop its
      // oldest keys.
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
      // Continues from the key just read instead of counting, so one gap reports one failure and
      // not a mismatch for every key after it.
      expected = event.scancode() + 1;
    }
  }
  poster.join();
}

}  // namespace

}  // namespace eng

// Fuzzes the event queue: post, postCoalescingMotion, poll, clear and bursts that overflow
// it, against a std::deque model. After every step the queue must agree with the model:
//   - at most 127 events wait; a post to a full queue drops the oldest;
//   - poll hands out the oldest event unchanged, and leaves the record untouched when none
//     waits;
//   - a coalescing MouseMove merges into the newest waiting event when that is a MouseMove
//     too (its x and y replaced, dx and dy added, saturating at the int32 limits), and is
//     queued like any other event otherwise; plain post never merges;
//   - size() counts what waits, and clear() empties it.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>
#include <limits>

#include "event_queue.h"
#include "fuzz_check.h"
#include "fuzz_input.h"

namespace {

// Events that can wait at once: the ring keeps one of its 128 slots empty.
constexpr std::size_t kModelCapacity = 127;
static_assert(EventQueue::kCapacity == kModelCapacity);
// Largest burst one step posts: enough to overflow the queue twice over.
constexpr int kMaxBurst = 255;
// Marks a record that poll must leave alone.
constexpr InputEvent kUntouched = {-7, {-7, -7, -7, -7}};

bool same(const InputEvent& a, const InputEvent& b) {
  return std::memcmp(&a, &b, sizeof(InputEvent)) == 0;
}

int32_t saturatingSum(int32_t a, int32_t b) {
  const int64_t sum = int64_t{a} + b;
  return static_cast<int32_t>(std::clamp<int64_t>(sum, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

class QueueModel {
 public:
  void post(const InputEvent& event) {
    if (waiting_.size() == kModelCapacity) waiting_.pop_front();
    waiting_.push_back(event);
  }

  void postCoalescingMotion(const InputEvent& event) {
    if (event.kind == EventKind::MouseMove && !waiting_.empty() &&
        waiting_.back().kind == EventKind::MouseMove) {
      InputEvent& newest = waiting_.back();
      newest.data[0] = event.data[0];
      newest.data[1] = event.data[1];
      newest.data[2] = saturatingSum(newest.data[2], event.data[2]);
      newest.data[3] = saturatingSum(newest.data[3], event.data[3]);
      return;
    }
    post(event);
  }

  std::deque<InputEvent>& waiting() { return waiting_; }

 private:
  std::deque<InputEvent> waiting_;
};

// Kinds weighted towards MouseMove, so that merging and its absence both come up often;
// the last choice takes any int32, kinds the queue has never heard of included.
int32_t kindFrom(FuzzInput& in) {
  constexpr int32_t kKinds[] = {EventKind::MouseMove,   EventKind::MouseMove, EventKind::MouseMove,
                                EventKind::MouseEnter,  EventKind::KeyDown,   EventKind::ButtonDown,
                                EventKind::CloseRequest};
  const uint8_t choice = in.byte() % (std::size(kKinds) + 1);
  return choice < std::size(kKinds) ? kKinds[choice] : in.int32();
}

// Data words: mostly small, sometimes the int32 limits (to reach saturation), sometimes any.
int32_t wordFrom(FuzzInput& in) {
  const uint8_t choice = in.byte();
  switch (choice % 4) {
    case 0:
      return std::numeric_limits<int32_t>::max() - (choice >> 2);
    case 1:
      return std::numeric_limits<int32_t>::min() + (choice >> 2);
    case 2:
      return in.int32();
    default:
      return static_cast<int8_t>(in.byte());
  }
}

InputEvent eventFrom(FuzzInput& in) {
  InputEvent event{};
  event.kind = kindFrom(in);
  for (int32_t& word : event.data) word = wordFrom(in);
  return event;
}

enum Step : uint8_t { kPost, kPostCoalescing, kPoll, kClear, kBurst, kDrain, kStepCount };

void pollOnce(EventQueue& queue, QueueModel& model) {
  InputEvent record = kUntouched;
  const bool got = queue.poll(&record);
  FUZZ_CHECK(got == !model.waiting().empty());
  if (got) {
    FUZZ_CHECK(same(record, model.waiting().front()));
    model.waiting().pop_front();
  } else {
    FUZZ_CHECK(same(record, kUntouched));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  FuzzInput in(data, size);
  EventQueue queue;
  QueueModel model;
  while (!in.empty()) {
    const uint8_t step = in.byte();
    switch (step % kStepCount) {
      case kPost: {
        const InputEvent event = eventFrom(in);
        queue.post(event);
        model.post(event);
        break;
      }
      case kPostCoalescing: {
        const InputEvent event = eventFrom(in);
        queue.postCoalescingMotion(event);
        model.postCoalescingMotion(event);
        break;
      }
      case kPoll:
        pollOnce(queue, model);
        break;
      case kClear:
        queue.clear();
        model.waiting().clear();
        break;
      case kBurst: {
        // One event repeated with a running first word, so that order and loss are visible.
        const bool coalescing = (step & 0x80) != 0;
        InputEvent event = eventFrom(in);
        for (int n = in.byte() % (kMaxBurst + 1); n > 0; --n) {
          event.data[0] = static_cast<int32_t>(static_cast<uint32_t>(event.data[0]) + 1);
          if (coalescing) {
            queue.postCoalescingMotion(event);
            model.postCoalescingMotion(event);
          } else {
            queue.post(event);
            model.post(event);
          }
        }
        break;
      }
      case kDrain:
        while (!model.waiting().empty()) pollOnce(queue, model);
        pollOnce(queue, model);
        break;
    }
    FUZZ_CHECK(queue.size() == static_cast<int32_t>(model.waiting().size()));
    FUZZ_CHECK(queue.size() <= EventQueue::kCapacity);
  }
  return 0;
}

// Fuzzes the event queue's posting policy: post, poll, clear and bursts that overflow it,
// against a std::deque model written the plain way. After every step the queue must agree
// with the model:
//   - at most 127 events wait; a post to a full queue drops the oldest event that is not a
//     CloseRequest, and at most one CloseRequest waits (a waiting one absorbs a new one);
//   - poll hands out the oldest event unchanged, and leaves the record untouched when none
//     waits;
//   - below capacity every event is queued as posted, nothing merges;
//   - a full queue's oldest event (not a CloseRequest) that is a MouseMove folds into the
//     next MouseMove or MouseEnter after it, the posted one included (dx and dy added,
//     saturating at the int32 limits; a MouseMove whose sums are both 0 goes too); with
//     none, its motion waits for the next one posted; an oldest Wheel or HorizontalWheel
//     goes (into a later one of its kind, whose count carries it, or not);
//   - size() counts what waits, and clear() empties it.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>
#include <limits>

#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_input.h"
#include "platform/window/event_queue.h"

namespace eng {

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

bool isClose(const InputEvent& event) {
  return event.kind == EventKind::CloseRequest;
}

class QueueModel {
 public:
  void post(const InputEvent& event) {
    if (isClose(event) && std::any_of(waiting_.begin(), waiting_.end(), isClose)) return;
    InputEvent incoming = event;
    if (owed_) {
      if (takesMotion(incoming)) {
        owed_ = false;
        if (!addMotion(owedDx_, owedDy_, incoming)) return;
      }
    }
    if (waiting_.size() == kModelCapacity) {
      const auto oldest = std::find_if_not(waiting_.begin(), waiting_.end(), isClose);
      const InputEvent dropped = *oldest;
      const auto later = waiting_.erase(oldest);
      if (dropped.kind == EventKind::MouseMove) {
        const auto taker = std::find_if(later, waiting_.end(), takesMotion);
        if (taker != waiting_.end()) {
          if (!addMotion(dropped.data[2], dropped.data[3], *taker)) waiting_.erase(taker);
        } else if (takesMotion(incoming)) {
          if (!addMotion(dropped.data[2], dropped.data[3], incoming)) return;
        } else if (owed_) {
          owedDx_ = saturatingSum(owedDx_, dropped.data[2]);
          owedDy_ = saturatingSum(owedDy_, dropped.data[3]);
          owed_ = owedDx_ != 0 || owedDy_ != 0;
        } else {
          owed_ = true;
          owedDx_ = dropped.data[2];
          owedDy_ = dropped.data[3];
        }
      }
    }
    waiting_.push_back(incoming);
  }

  void clear() {
    waiting_.clear();
    owed_ = false;
  }

  std::deque<InputEvent>& waiting() { return waiting_; }
  const std::deque<InputEvent>& waiting() const { return waiting_; }

 private:
  static bool takesMotion(const InputEvent& event) {
    return event.kind == EventKind::MouseMove || event.kind == EventKind::MouseEnter;
  }
  // Adds motion into event; false when it is a MouseMove left with none.
  static bool addMotion(int32_t dx, int32_t dy, InputEvent& event) {
    event.data[2] = saturatingSum(dx, event.data[2]);
    event.data[3] = saturatingSum(dy, event.data[3]);
    return event.kind != EventKind::MouseMove || event.data[2] != 0 || event.data[3] != 0;
  }

  std::deque<InputEvent> waiting_;
  bool owed_ = false;  // motion dropped with nothing to take it, for the next one posted
  int32_t owedDx_ = 0;
  int32_t owedDy_ = 0;
};

// Kinds weighted towards MouseMove, so that merging and its absence both come up often;
// the last choice takes any int32, kinds the queue has never heard of included.
int32_t kindFrom(FuzzInput& in) {
  constexpr int32_t kKinds[] = {
      EventKind::MouseMove,    EventKind::MouseMove, EventKind::MouseMove,
      EventKind::MouseEnter,   EventKind::KeyDown,   EventKind::ButtonDown,
      EventKind::CloseRequest, EventKind::Wheel,     EventKind::HorizontalWheel};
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

// A move that takes the newest waiting move back, so that zero sums come up often; any
// move when the newest is not one.
InputEvent undoingMoveFrom(FuzzInput& in, const QueueModel& model) {
  InputEvent event = eventFrom(in);
  event.kind = EventKind::MouseMove;
  const std::deque<InputEvent>& waiting = model.waiting();
  if (!waiting.empty() && waiting.back().kind == EventKind::MouseMove) {
    event.data[2] = static_cast<int32_t>(0u - static_cast<uint32_t>(waiting.back().data[2]));
    event.data[3] = static_cast<int32_t>(0u - static_cast<uint32_t>(waiting.back().data[3]));
  }
  return event;
}

enum Step : uint8_t { kPost, kPostUndoingMove, kPoll, kClear, kBurst, kDrain, kStepCount };

void postBoth(EventQueue& queue, QueueModel& model, const InputEvent& event) {
  queue.post(event);
  model.post(event);
}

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

}  // namespace eng

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace eng;
  FuzzInput in(data, size);
  EventQueue queue;
  QueueModel model;
  while (!in.empty()) {
    const uint8_t step = in.byte();
    switch (step % kStepCount) {
      case kPost:
        postBoth(queue, model, eventFrom(in));
        break;
      case kPostUndoingMove:
        postBoth(queue, model, undoingMoveFrom(in, model));
        break;
      case kPoll:
        pollOnce(queue, model);
        break;
      case kClear:
        queue.clear();
        model.clear();
        break;
      case kBurst: {
        // One event repeated with a running first word, so that order and loss are visible;
        // every other burst step byte also puts a CloseRequest in, after as many events as
        // the byte after the count says.
        const bool withClose = (step / kStepCount) % 2 == 1;
        InputEvent event = eventFrom(in);
        const int count = in.byte() % (kMaxBurst + 1);
        const int closeAfter = withClose ? in.byte() : -1;
        for (int n = 0; n < count; ++n) {
          if (n == closeAfter) postBoth(queue, model, {EventKind::CloseRequest, {}});
          event.data[0] = static_cast<int32_t>(static_cast<uint32_t>(event.data[0]) + 1);
          postBoth(queue, model, event);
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

// Fuzzes handler lists: sequences of add, +=, remove, -= and invoke on two lists of one kind
// (any of the six), over a handful of routines, against a std::vector model. After every
// step both lists must match their models:
//   - count, and the routines in the order they were added, a removal having taken out the
//     first equal entry only;
//   - capacity even, grown by two exactly when an add found the array full, never shrunk;
//     no array exactly while capacity is 0;
// and every invocation calls each entry once, in order, with the same arguments, every
// pointer argument shared so that each handler sees what the earlier ones wrote to it.
// ASan's leak check covers the lists' destruction at the end of each input.
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <tuple>
#include <utility>
#include <vector>

#include <engine/handler_list.h>
#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_input.h"

namespace {

// Enough routines for duplicates, removals of absent ones and reorderings to be common.
constexpr int kRoutineCount = 5;
// Largest run of one routine added in a single step: reaches several growths at once.
constexpr int kMaxRun = 31;

// What one handler call saw, argument by argument (pointers as address, then pointee).
struct Call {
  int id = 0;
  std::vector<int64_t> seen;
};
std::vector<Call> calls;

void observe(std::vector<int64_t>& seen, int32_t value) {
  seen.push_back(value);
}
void observe(std::vector<int64_t>& seen, float value) {
  seen.push_back(std::bit_cast<uint32_t>(value));
}
// Shared answers (cancel flag, veto bits): each handler counts itself in.
void observe(std::vector<int64_t>& seen, int32_t* shared) {
  seen.push_back(reinterpret_cast<intptr_t>(shared));
  seen.push_back(*shared);
  ++*shared;
}
void observe(std::vector<int64_t>& seen, InputEvent* event) {
  seen.push_back(reinterpret_cast<intptr_t>(event));
  seen.push_back(event->data[0]);
  ++event->data[0];
}

// What the call at position `position` of an invocation should have seen.
void expect(std::vector<int64_t>& seen, int32_t value, int) {
  seen.push_back(value);
}
void expect(std::vector<int64_t>& seen, float value, int) {
  seen.push_back(std::bit_cast<uint32_t>(value));
}
void expect(std::vector<int64_t>& seen, int32_t* shared, int position) {
  seen.push_back(reinterpret_cast<intptr_t>(shared));
  seen.push_back(position);
}
void expect(std::vector<int64_t>& seen, InputEvent* event, int position) {
  seen.push_back(reinterpret_cast<intptr_t>(event));
  seen.push_back(position);
}

template <int Id, typename... Args>
void handler(Args... args) {
  Call call{Id, {}};
  (observe(call.seen, args), ...);
  calls.push_back(std::move(call));
}

// The arguments of one invocation; pointer arguments point into it.
struct Arguments {
  int32_t shared = 0;
  InputEvent event = {};

  template <typename T>
  T next(FuzzInput& in) {
    if constexpr (std::is_same_v<T, int32_t>) {
      return in.int32();
    } else if constexpr (std::is_same_v<T, float>) {
      return std::bit_cast<float>(in.int32());
    } else if constexpr (std::is_same_v<T, int32_t*>) {
      return &shared;
    } else {
      static_assert(std::is_same_v<T, InputEvent*>);
      event = {in.int32(), {0, in.int32(), in.int32(), in.int32()}};
      return &event;
    }
  }
};

struct ListModel {
  std::vector<int> ids;
  int32_t capacity = 0;

  void add(int id) {
    if (static_cast<int32_t>(ids.size()) == capacity) capacity += 2;
    ids.push_back(id);
  }
  void remove(int id) {
    for (auto it = ids.begin(); it != ids.end(); ++it) {
      if (*it == id) {
        ids.erase(it);
        return;
      }
    }
  }
};

enum Step : uint8_t { kAdd, kAddOperator, kRemove, kRemoveOperator, kInvoke, kAddRun, kStepCount };

template <int32_t Line, typename... Args>
class Driver {
 public:
  using List = HandlerList<Line, Args...>;
  using Routine = typename List::Routine;

  void run(FuzzInput& in) {
    while (!in.empty()) {
      const uint8_t step = in.byte();
      const int which = (step & 0x80) != 0 ? 1 : 0;
      List& list = lists_[which];
      ListModel& model = models_[which];
      const int id = in.byte() % kRoutineCount;
      switch (step % kStepCount) {
        case kAdd:
          list.add(kRoutines[id]);
          model.add(id);
          break;
        case kAddOperator:
          FUZZ_CHECK(&(list += kRoutines[id]) == &list);
          model.add(id);
          break;
        case kRemove:
          list.remove(kRoutines[id]);
          model.remove(id);
          break;
        case kRemoveOperator:
          FUZZ_CHECK(&(list -= kRoutines[id]) == &list);
          model.remove(id);
          break;
        case kInvoke:
          invoke(in, list, model);
          break;
        case kAddRun:
          for (int n = in.byte() % (kMaxRun + 1); n > 0; --n) {
            list.add(kRoutines[id]);
            model.add(id);
          }
          break;
      }
      check(lists_[0], models_[0]);
      check(lists_[1], models_[1]);
    }
  }

 private:
  template <std::size_t... I>
  static constexpr std::array<Routine, sizeof...(I)> makeRoutines(std::index_sequence<I...>) {
    return {&handler<static_cast<int>(I), Args...>...};
  }
  static constexpr std::array<Routine, kRoutineCount> kRoutines =
      makeRoutines(std::make_index_sequence<kRoutineCount>());

  static void invoke(FuzzInput& in, List& list, const ListModel& model) {
    Arguments arguments;
    // Braced initialisation reads the input left to right.
    const std::tuple<Args...> values{arguments.template next<Args>(in)...};
    const InputEvent eventBefore = arguments.event;
    calls.clear();
    std::apply([&](auto... a) { list.invoke(a...); }, values);

    FUZZ_CHECK(calls.size() == model.ids.size());
    for (std::size_t position = 0; position < calls.size(); ++position) {
      FUZZ_CHECK(calls[position].id == model.ids[position]);
      std::vector<int64_t> expected;
      std::apply([&](auto... a) { (expect(expected, a, static_cast<int>(position)), ...); },
                 values);
      FUZZ_CHECK(calls[position].seen == expected);
    }
    // Handlers wrote only what they were given to share.
    if constexpr ((std::is_same_v<Args, int32_t*> || ...)) {
      FUZZ_CHECK(arguments.shared == static_cast<int32_t>(calls.size()));
    }
    if constexpr ((std::is_same_v<Args, InputEvent*> || ...)) {
      FUZZ_CHECK(arguments.event.data[0] == static_cast<int32_t>(calls.size()));
      FUZZ_CHECK(arguments.event.kind == eventBefore.kind);
      FUZZ_CHECK(std::memcmp(arguments.event.data + 1, eventBefore.data + 1, sizeof(int32_t) * 3) ==
                 0);
    }
  }

  static void check(const List& list, const ListModel& model) {
    FUZZ_CHECK(list.count() == static_cast<int32_t>(model.ids.size()));
    FUZZ_CHECK(list.capacity() == model.capacity);
    FUZZ_CHECK(list.capacity() % 2 == 0);
    FUZZ_CHECK(list.count() <= list.capacity());
    FUZZ_CHECK((list.routines() == nullptr) == (list.capacity() == 0));
    for (std::size_t i = 0; i < model.ids.size(); ++i) {
      FUZZ_CHECK(list.routines()[i] == kRoutines[static_cast<std::size_t>(model.ids[i])]);
    }
  }

  List lists_[2];
  ListModel models_[2];
};

template <typename Kind>
struct DriverOf;
template <int32_t Line, typename... Args>
struct DriverOf<HandlerList<Line, Args...>> {
  using type = Driver<Line, Args...>;
};

template <typename Kind>
void runKind(FuzzInput& in) {
  typename DriverOf<Kind>::type driver;
  driver.run(in);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  FuzzInput in(data, size);
  switch (in.byte() % 6) {
    case 0:
      runKind<ActionList>(in);
      break;
    case 1:
      runKind<SwitchHandlerList>(in);
      break;
    case 2:
      runKind<IntHandlerList>(in);
      break;
    case 3:
      runKind<IntPairHandlerList>(in);
      break;
    case 4:
      runKind<UpdateHandlerList>(in);
      break;
    case 5:
      runKind<QuitQueryList>(in);
      break;
  }
  return 0;
}

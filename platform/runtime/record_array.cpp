// Growable arrays of records with construct and destroy routines.
//
// Elements keep their position from the start of the storage when the bounds change: the
// first min(old, new) elements stay, whatever the new lower bound.
#include <cstring>
#include <limits>

#include <engine/rt.h>

namespace {

std::byte* element(const RtArray& array, int32_t index) {
  return static_cast<std::byte*>(array.data) + static_cast<std::size_t>(index) * array.elementSize;
}

// Destroys elements from the last down to index keep, dropping each one from the count
// before the next, so an exit from inside a routine leaves only live elements counted.
void destroyFrom(RtArray& array, int32_t keep, RtDestroyRoutine destroy) {
  while (array.count > keep) {
    --array.count;
    if (destroy != nullptr) destroy(element(array, array.count));
  }
}

}  // namespace

int32_t rtResizeArray(RtArray& array, std::size_t elementSize, RtConstructRoutine construct,
                      RtDestroyRoutine destroy, int32_t lower, int32_t upper) {
  if (elementSize == 0 || (array.count > 0 && elementSize != array.elementSize)) {
    return kRtErrorIllegalCall;
  }
  const int64_t wanted = upper >= lower ? int64_t{upper} - lower + 1 : 0;
  if (wanted > std::numeric_limits<int32_t>::max()) return kRtErrorOutOfMemory;
  const auto newCount = static_cast<int32_t>(wanted);
  if (static_cast<std::size_t>(newCount) > std::numeric_limits<std::size_t>::max() / elementSize) {
    return kRtErrorOutOfMemory;
  }
  const std::size_t bytes = static_cast<std::size_t>(newCount) * elementSize;

  if (newCount <= array.count) {
    destroyFrom(array, newCount, destroy);
    if (newCount == 0) {
      rtFree(array.data);
      array.data = nullptr;
    } else if (void* smaller = rtReallocate(array.data, bytes); smaller != nullptr) {
      array.data = smaller;  // a failed shrink keeps the larger block, which is just as good
    }
    array.elementSize = elementSize;
    array.lower = lower;
    return 0;
  }

  void* grown = rtReallocate(array.data, bytes);
  if (grown == nullptr) return kRtErrorOutOfMemory;
  array.data = grown;
  array.elementSize = elementSize;
  array.lower = lower;
  // New records start from zero bytes; the count follows each construction, so an exit from
  // inside a routine leaves only constructed elements counted.
  std::memset(element(array, array.count), 0,
              bytes - static_cast<std::size_t>(array.count) * elementSize);
  while (array.count < newCount) {
    std::byte* fresh = element(array, array.count);
    if (construct != nullptr) construct(fresh);
    ++array.count;
  }
  return 0;
}

void rtClearArray(RtArray& array, RtDestroyRoutine destroy) {
  destroyFrom(array, 0, destroy);
  rtFree(array.data);
  array.data = nullptr;
  array.lower = 0;
}

// The screen table and addScreen. Every Screen is a block of its own that never moves, so a
// handler list that is running stays valid when a handler adds a screen; only the array of
// pointers to them grows.
#include <memory>

#include <engine/engine.h>

namespace {
// Pointer slots added per growth of the table; games have a handful of screens.
constexpr int32_t kSlotGrowth = 4;

struct FreeBlock {
  void operator()(void* block) const noexcept { rtFree(block); }
};
}  // namespace

ScreenTable::~ScreenTable() {
  for (int32_t i = size_ - 1; i >= 0; --i) {
    std::destroy_at(slots_[i]);
    rtFree(slots_[i]);
  }
  rtFree(slots_);
}

bool ScreenTable::grow() {
  if (size_ == capacity_) {
    if (capacity_ > INT32_MAX - kSlotGrowth) return false;
    void* grown =
        rtReallocate(slots_, sizeof(Screen*) * static_cast<std::size_t>(capacity_ + kSlotGrowth));
    if (grown == nullptr) return false;
    slots_ = static_cast<Screen**>(grown);
    capacity_ += kSlotGrowth;
  }
  std::unique_ptr<void, FreeBlock> block(rtReallocate(nullptr, sizeof(Screen)));
  if (block == nullptr) return false;
  slots_[size_] = std::construct_at(static_cast<Screen*>(block.release()));
  ++size_;
  return true;
}

int32_t addScreen() {
  if (!screens.grow()) rtRaiseError(kRtErrorOutOfMemory, kAddScreenOutOfMemoryLine, "engine");
  // Counted from the table itself, so the count never names a screen that does not exist.
  screenCount = screens.size();
  return screenCount - 1;
}

/// @file
/// Handler lists: the engine's one callback mechanism. A list holds plain routine addresses
/// of one signature and calls them all, in the order they were added, with the same
/// arguments; there is no early stop and nothing a handler returns is looked at.
///
/// Lock rule: every operation holds the list's own lock for its whole run, handler calls
/// included, and the lock is not re-entrant. So a handler must not add to, remove from,
/// invoke or destroy the list that is running it, nor call anything that does; it may use
/// any other list. An operation that would wait for the lock its own thread holds would wait
/// for ever: it ends the process instead, through the usual exit sequence, with runtime
/// error 1 (illegal function call) at the kind's line. Operations from other threads wait
/// until an invocation ends.
#pragma once

#include <cstddef>
#include <cstdint>

#include <engine/gfx.h>
#include <engine/rt.h>

// Not game API: the engine's own namespace.
namespace eng::handler_list_detail {
/// Called as the destruction of every list begins (defined by the engine core, which can
/// watch the teardown order at process exit). Any thread.
void teardownBegins(const void* list) noexcept;
}  // namespace eng::handler_list_detail

/// A list of routines of one signature, called in the order they were added, under the lock
/// rule above. ErrorLine is the source line its error reports name; Args, what every routine
/// is called with.
template <int32_t ErrorLine, typename... Args>
class HandlerList {
 public:
  /// A handler: a plain routine, no user data.
  using Routine = void (*)(Args...);

  /// Source line that this kind's error reports name: out of memory and re-entry.
  static constexpr int32_t kErrorLine = ErrorLine;

  /// A lock that cannot be created ends the process as a list that cannot grow does.
  HandlerList() noexcept : lock_(rtMutexCreate()) {
    if (lock_ == nullptr) rtRaiseError(kRtErrorOutOfMemory, ErrorLine, "engine");
  }

  /// Also completes when the process ends while this list is being invoked (a handler raised
  /// a runtime error): the invocation's frame will never resume, so the held lock is not
  /// waited for.
  ~HandlerList() {
    eng::handler_list_detail::teardownBegins(this);
    const bool taken = rtMutexTryLock(lock_) != 0;
    if (capacity_ > 0) rtFree(routines_);
    if (taken) rtMutexUnlock(lock_);
    rtMutexDestroy(lock_);
  }

  /// A copy would share the lock and the array, and both would free them.
  HandlerList(const HandlerList&) = delete;
  HandlerList& operator=(const HandlerList&) = delete;

  /// Appends routine, which must be a routine (not null): duplicates and null are not checked,
  /// and invoke calls every entry. Grows two slots at a time. Out of memory releases the
  /// lock, then ends the process with runtime error 4.
  /// Any thread; waits while another thread holds the list (re-entry: see the lock rule).
  void add(Routine routine) {
    RtMutexGuard guard = hold();
    if (count_ == capacity_) {
      void* grown =
          capacity_ > kMaxCapacity - kGrowth
              ? nullptr
              : rtReallocate(routines_,
                             sizeof(Routine) * static_cast<std::size_t>(capacity_ + kGrowth));
      if (grown == nullptr) {
        // The teardown at exit must find the lock free.
        guard.unlock();
        rtRaiseError(kRtErrorOutOfMemory, ErrorLine, "engine");
      }
      routines_ = static_cast<Routine*>(grown);
      capacity_ += kGrowth;
    }
    ++count_;
    routines_[count_ - 1] = routine;
  }

  /// Takes out the first (earliest added) entry equal to routine; later duplicates stay.
  /// The array never shrinks. Any thread, under the same lock rule as add.
  void remove(Routine routine) {
    RtMutexGuard guard = hold();
    const int32_t n = count_;
    for (int32_t i = 0; i < n; ++i) {
      if (routines_[i] != routine) continue;
      --count_;
      for (int32_t j = i; j < count_; ++j) routines_[j] = routines_[j + 1];
      return;
    }
  }

  /// Calls every routine with args. The number of calls is fixed when the call starts.
  /// Allocates nothing and copies nothing. Any thread, under the same lock rule as add; the
  /// lock is held across the handler calls.
  void invoke(Args... args) {
    RtMutexGuard guard = hold();
    const int32_t n = count_;
    for (int32_t i = 0; i < n; ++i) routines_[i](args...);
  }

  /// add(routine), as games write it: list += f.
  HandlerList& operator+=(Routine routine) {
    add(routine);
    return *this;
  }
  /// remove(routine): list -= f.
  HandlerList& operator-=(Routine routine) {
    remove(routine);
    return *this;
  }

  /// Whether an operation holds the list at this moment: one of its handlers is running (or
  /// another thread's operation is under way). For checks before the list is destroyed,
  /// which must not happen while it runs. Any thread; takes nothing it does not give back.
  bool busy() const {
    if (rtMutexTryLock(lock_) == 0) return true;
    rtMutexUnlock(lock_);
    return false;
  }

  /// Unlocked reads for tests and diagnostics, on the engine's thread.
  ///@{
  int32_t count() const { return count_; }
  int32_t capacity() const { return capacity_; }
  ///@}
  /// Null exactly while capacity() is 0.
  const Routine* routines() const { return routines_; }

 private:
  /// Linear growth: lists are short and registered once.
  static constexpr int32_t kGrowth = 2;
  /// capacity is an int32; a list this long counts as out of memory.
  static constexpr int32_t kMaxCapacity = INT32_MAX;

  /// Takes the lock for one operation. Waiting for it on the thread that holds it could never
  /// end: that is the lock rule broken, reported as an illegal function call.
  RtMutexGuard hold() {
    if (rtMutexLockUnlessHeldHere(lock_) == 0) {
      rtRaiseError(kRtErrorIllegalCall, ErrorLine, "engine");
    }
    return RtMutexGuard(lock_, kRtMutexAlreadyTaken);
  }

  RtMutex lock_ = nullptr;
  Routine* routines_ = nullptr;
  int32_t count_ = 0;
  int32_t capacity_ = 0;
};

/// ()
using ActionList = HandlerList<293>;
/// (target screen index, cancel flag shared by all handlers)
using SwitchHandlerList = HandlerList<294, int32_t, int32_t*>;
/// (a number of the game's own)
using IntHandlerList = HandlerList<295, int32_t>;
/// (two numbers of the game's own)
using IntPairHandlerList = HandlerList<296, int32_t, int32_t>;
/// (elapsed seconds, kind argument, the main loop's event record)
using UpdateHandlerList = HandlerList<297, float, int32_t, InputEvent*>;
/// (veto bits shared by all handlers)
using QuitQueryList = HandlerList<327, int32_t*>;

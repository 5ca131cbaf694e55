// Sleep on Windows.
#include <windows.h>

#include "platform/runtime/sleep_platform.h"

namespace {

// Asks for a waitable timer that keeps to its due time to well under a millisecond (Windows
// 10 1803 and later); older systems refuse the flag.
#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

// 100-nanosecond units per millisecond, as waitable timers count.
constexpr LONGLONG kTimerUnitsPerMs = 10000;

// Whether Sleep itself keeps to the millisecond. It does under Wine (its ntdll exports
// wine_get_version): there Sleep is the host's own sleep, with no request to Wine's server,
// while each set and each wait of a waitable timer is a round trip to that server, three
// wake-ups of the sleeping thread a sleep instead of one. Windows' own Sleep ends on a tick
// of the timer resolution, so that a 1 ms sleep there may take up to 2 ms. Any thread.
bool sleepIsExact() {
  static const bool exact = [] {
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
  }();
  return exact;
}

// A sleeping thread's timer, made at its first sleep and kept for the thread's life; null
// where the system has none or Sleep is exact, and the sleep is a plain Sleep on the raised
// timer resolution (process_win32.cpp).
class SleepTimer {
 public:
  SleepTimer()
      : handle_(sleepIsExact() ? nullptr
                               : CreateWaitableTimerExW(nullptr, nullptr,
                                                        CREATE_WAITABLE_TIMER_HIGH_RESOLUTION,
                                                        TIMER_ALL_ACCESS)) {}
  ~SleepTimer() {
    if (handle_ != nullptr) CloseHandle(handle_);
  }
  SleepTimer(const SleepTimer&) = delete;
  SleepTimer& operator=(const SleepTimer&) = delete;

  void sleep(int32_t ms) {
    LARGE_INTEGER due{};
    due.QuadPart = -static_cast<LONGLONG>(ms) * kTimerUnitsPerMs;  // negative: relative
    if (handle_ == nullptr || !SetWaitableTimer(handle_, &due, 0, nullptr, nullptr, FALSE) ||
        WaitForSingleObject(handle_, INFINITE) != WAIT_OBJECT_0) {
      Sleep(static_cast<DWORD>(ms));
    }
  }

 private:
  HANDLE handle_;
};

}  // namespace

// Any thread, no lock: each thread sleeps on a timer of its own.
void eng::sleepMilliseconds(int32_t ms) {
  thread_local SleepTimer timer;
  timer.sleep(ms);
}

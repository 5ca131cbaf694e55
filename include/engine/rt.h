/// @file
/// Runtime services: clock, random generator, sleep, printing into the window's text layer,
/// text helpers, growable record arrays, mutexes, the fatal error report, process start and end.
///
/// Thread rule: apart from the mutexes and rtReallocate/rtFree, these services keep unguarded
/// state and are called from the engine's thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// ---- Clock and sleep ----

/// Seconds from a monotonic high-resolution counter; only differences mean anything.
double rtTimer();

/// Sleeps ms milliseconds. Mode 1 is a plain sleep that no input cuts short; it is the only
/// mode this runtime has, and other values behave the same.
void rtSleep(int32_t ms, int32_t mode);

// ---- Random generator ----

/// Seeds the generator. Algorithm 0 selects MT19937 (the only one): state word 0 is the seed
/// truncated toward zero, low 32 bits; word i = word(i-1) * 1664525 + 1013904223 (mod 2^32).
/// The first draw after seeding rebuilds the whole state.
void rtRandomize(double seed, int32_t algorithm);

/// n != 0: the next tempered MT19937 word * 2^-32, so 0 <= r < 1.
/// n == 0: the last value again (0 before any draw).
/// Before any rtRandomize the generator runs from seed 0.
double rtRandom(float n);

/// Rounds to the nearest int32, ties to even; values beyond int32 saturate, NaN gives 0.
/// Every floating-point to int32 conversion in the engine goes through this.
int32_t rtRoundToInt(double value);

// ---- Printing ----

/// Bits of the print mask.
namespace PrintMask {
enum : int32_t {
  Newline = 1,  ///< end the item with "\r\n"
  Pad = 2,      ///< pad with spaces to the next 14-column print zone
};
}  // namespace PrintMask

/// Width of one print zone: zones start at columns 1, 15, 29, ...
inline constexpr int32_t kPrintZoneWidth = 14;

/// File 0 is the window's text layer; other files are not supported and print nothing.
/// Pad counts the columns written since the last CR or LF modulo the text width and pads to
/// the next zone, or writes "\r\n" instead when that zone would start beyond width - 14
/// (1-based zone column > width - 14; for 80 columns the zones at 1 to 57 are used).
/// The next zone is strictly after the current column. With Pad and Newline both set the
/// padding comes first. Without a window nothing is written but columns are still counted.
void rtPrintText(int32_t file, std::string_view text, int32_t mask);

/// As rtPrintText with the number written as by "% d": a space before values >= 0.
void rtPrintInt(int32_t file, int32_t value, int32_t mask);

// ---- Text ----

/// Decimal text, "-" before negative values, no leading space.
std::string rtIntToText(int32_t value);

/// a followed by b.
std::string rtConcat(std::string_view a, std::string_view b);

// ---- Memory ----

/// Every allocation in the engine that can fail goes through here, so that tests can make it
/// fail (platform/runtime/rt_testing.h). realloc semantics: block may be null; on failure returns
/// null and block stays valid and unchanged. bytes 0 frees block and returns null; more than
/// PTRDIFF_MAX bytes (no object can be that large) fail at once. Thread-safe.
void* rtReallocate(void* block, std::size_t bytes) noexcept;

/// Releases a block from rtReallocate; null does nothing. Thread-safe.
void rtFree(void* block) noexcept;

// ---- Growable record arrays ----

/// An array of records with bounds lower..upper (count 0 when empty). Plain data: the
/// elements belong to whoever resizes and clears it.
struct RtArray {
  void* data = nullptr;         ///< count elements, one after another
  std::size_t elementSize = 0;  ///< bytes of one element
  int32_t lower = 0;            ///< the first element's bound
  int32_t count = 0;            ///< elements held: bounds lower to lower + count - 1
};

/// Builds or destroys one element in place, for rtResizeArray and rtClearArray.
///@{
using RtConstructRoutine = void (*)(void* element);
using RtDestroyRoutine = void (*)(void* element);
///@}

/// Resizes array to the bounds lower..upper, keeping the elements that stay. Existing elements
/// move bytewise (neither copied nor destroyed), so earlier element addresses become invalid;
/// new elements are constructed in ascending order; elements cut off are destroyed, last
/// first. New elements start as zero bytes; a null routine is skipped. Elements keep their
/// position from the start when lower changes. Returns 0, or 4 (out of memory) with the
/// array unchanged, or 1 (illegal function call), also unchanged, for elementSize 0 or one
/// that differs from the size of the elements the array holds.
int32_t rtResizeArray(RtArray& array, std::size_t elementSize, RtConstructRoutine construct,
                      RtDestroyRoutine destroy, int32_t lower, int32_t upper);

/// Destroys every element, last first, frees the storage and leaves the array empty.
void rtClearArray(RtArray& array, RtDestroyRoutine destroy);

// ---- Mutexes ----

struct RtMutexObject;
/// A semaphore of count one: not recursive (locking it again on the holding thread waits for
/// ever) and not owned (any thread may unlock). Thread-safe.
using RtMutex = RtMutexObject*;

/// Returns a new, unlocked mutex, or null when out of memory.
RtMutex rtMutexCreate();
// mutex, here and below, is one that rtMutexCreate returned, not null (but for destroy).
/// Waits without time-out.
void rtMutexLock(RtMutex mutex);
/// As rtMutexLock (-1 once taken), except when the mutex is held by the calling thread, the
/// one that took it and has not released it: then that wait would never end, so it returns 0
/// at once and takes nothing. A mutex held by another thread is still waited for.
int32_t rtMutexLockUnlessHeldHere(RtMutex mutex);
/// Takes the mutex if it is free: -1 when taken, 0 when it is held.
int32_t rtMutexTryLock(RtMutex mutex);
/// The mutex must be held (by any thread).
void rtMutexUnlock(RtMutex mutex);
/// The mutex must not be held by anyone who will still unlock it. Null does nothing.
void rtMutexDestroy(RtMutex mutex);

/// Tag for RtMutexGuard: the caller has taken the mutex already.
struct RtMutexAlreadyTaken {};
/// The tag's value: RtMutexGuard(mutex, kRtMutexAlreadyTaken).
inline constexpr RtMutexAlreadyTaken kRtMutexAlreadyTaken{};

/// Holds a runtime mutex for one scope, or until unlock(). Same thread rule as the mutex.
class RtMutexGuard {
 public:
  /// Takes the mutex, waiting for it.
  explicit RtMutexGuard(RtMutex mutex) : mutex_(mutex) { rtMutexLock(mutex_); }
  /// Takes over a mutex that the caller has just taken, to release it at the scope's end.
  RtMutexGuard(RtMutex mutex, RtMutexAlreadyTaken) : mutex_(mutex) {}
  ~RtMutexGuard() { unlock(); }
  RtMutexGuard(const RtMutexGuard&) = delete;
  RtMutexGuard& operator=(const RtMutexGuard&) = delete;

  /// Releases the mutex early, before a call that never returns (rtRaiseError); the scope's
  /// end then releases nothing.
  void unlock() {
    if (mutex_ == nullptr) return;
    rtMutexUnlock(mutex_);
    mutex_ = nullptr;
  }

 private:
  RtMutex mutex_ = nullptr;
};

// ---- Errors and process ----

/// Runtime error codes.
///@{
inline constexpr int32_t kRtErrorIllegalCall = 1;
inline constexpr int32_t kRtErrorOutOfMemory = 4;
inline constexpr int32_t kRtErrorIndexOutOfBounds = 5;
///@}

/// Ends the process with the exit status code, as the platform keeps it (its low 8 bits on
/// POSIX, where 256 reads as 0). As the last step of the exit sequence, after the window is
/// closed and the engine torn down, standard error receives
/// "\r\nAborting due to runtime error <code> (<message>) at line <line> of <module>()\r\n\r\n"
/// (a null module written as empty).
/// Raised inside the exit sequence that rtEnd or rtRaiseError began, it writes the first report at
/// once and stops the process without the remaining exit steps.
[[noreturn]] void rtRaiseError(int32_t code, int32_t line, const char* module);

/// Records the program's arguments and opens /dev/null on any of standard input, output and
/// error that the program was started with closed, so that no library's messages can land in
/// a file or socket that takes one of those numbers later. Call first in main.
void rtStart(int argc, char** argv);

/// The program file's name without folder and extension ("demo" for /usr/bin/demo.exe), from
/// argv[0] as rtStart recorded it, else from /proc/self/exe. A leading dot is kept.
std::string rtProgramName();

/// Ends the process with status through the normal exit sequence (status as the platform
/// keeps it, as for rtRaiseError).
[[noreturn]] void rtEnd(int32_t status);

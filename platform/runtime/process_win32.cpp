// Process start and the error report on Windows.
#include <windows.h>
// After windows.h, which it needs.
#include <timeapi.h>

#include <algorithm>
#include <array>

#include "platform/runtime/process_platform.h"

namespace {

// Longest program path asked of the system: the long-path limit. Longer ones are cut.
constexpr DWORD kExecutablePathCapacity = 32768;
// The timer resolution the engine's 1 ms sleep needs, in milliseconds; the default is about
// 15.6 ms, which would make every pass of the main loop that long.
constexpr UINT kTimerResolutionMs = 1;

bool missing(HANDLE handle) {
  return handle == nullptr || handle == INVALID_HANDLE_VALUE;
}

// Gives the resolution back when the process ends, after every other static.
struct TimerResolution {
  TimerResolution() = default;
  ~TimerResolution() {
    if (raised) timeEndPeriod(kTimerResolutionMs);
  }
  TimerResolution(const TimerResolution&) = delete;
  TimerResolution& operator=(const TimerResolution&) = delete;
  bool raised = false;
};
__attribute__((init_priority(101))) TimerResolution timerResolution;

}  // namespace

namespace eng {

const char* const kPathSeparators = "/\\";

// A program started without a console (or with a stream closed by its parent) has no
// handle there; the null device stands in, so writes succeed and go nowhere.
void fillMissingStandardStreams() {
  for (const DWORD which : {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE}) {
    if (!missing(GetStdHandle(which))) continue;
    const HANDLE null =
        CreateFileA("NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    if (!missing(null)) SetStdHandle(which, null);
  }
}

void startPlatform() {
  timerResolution.raised = timeBeginPeriod(kTimerResolutionMs) == TIMERR_NOERROR;
  fillMissingStandardStreams();
}

// WriteFile, not the C library's text mode, which would turn the report's "\r\n" into
// "\r\r\n".
void writeStandardError(const char* bytes, std::size_t length) {
  const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
  if (missing(error)) return;
  std::size_t written = 0;
  while (written < length) {
    DWORD n = 0;
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(length - written, MAXDWORD));
    if (!WriteFile(error, bytes + written, chunk, &n, nullptr) || n == 0) break;
    written += n;
  }
}

std::string executablePath() {
  std::string path(kExecutablePathCapacity, '\0');
  const DWORD n = GetModuleFileNameA(nullptr, path.data(), kExecutablePathCapacity);
  path.resize(n < kExecutablePathCapacity ? n : 0);
  return path;
}

}  // namespace eng

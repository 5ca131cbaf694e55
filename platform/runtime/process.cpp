// Process start and end, and the fatal error report.
//
// Exit order: the window's close step (std::atexit, registered when the window first opens)
// and the engine's teardown (statics constructed after this file's runtime object) both run
// before the runtime object's destructor, which is the last step and writes the pending
// report. The thread that ends the process claims the end first, so that two threads never
// run the exit sequence at once; everything else here is the engine's thread's.
#if !defined(_WIN32)
#include <pthread.h>
#include <signal.h>
#endif

#include <algorithm>
#include <array>
#include <atomic>
#include <cfenv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>

#if defined(__EMSCRIPTEN__)
#include <emscripten/threading.h>
#endif

#include <engine/rt.h>
#include "platform/runtime/print_column.h"
#include "platform/runtime/process_end.h"
#include "platform/runtime/process_platform.h"
#include "platform/runtime/rt_testing.h"

namespace eng {
namespace {

struct ErrorMessage {
  int32_t code = 0;
  const char* text = "";
};

constexpr std::array kErrorMessages{
    ErrorMessage{kRtErrorIllegalCall, "illegal function call"},
    ErrorMessage{2, "file not found"},
    ErrorMessage{3, "input/output error"},
    ErrorMessage{kRtErrorOutOfMemory, "out of memory"},
    ErrorMessage{5, "index out of bounds"},
    ErrorMessage{6, "overflow"},
};
constexpr const char* kUnknownErrorMessage = "unknown error";

// The longest report with a module name of a few hundred characters; longer names are cut.
constexpr std::size_t kReportCapacity = 512;

// Status of an end whose own status is not known here: a plain exit() from another thread,
// cut short. 1 is what a normal quit gives.
constexpr int32_t kUnknownEndStatus = 1;

// A thread that waits for another to end the process sleeps this long between looks; the
// process ends under it, so the length only bounds the wake-ups.
constexpr auto kWaitForEndSlice = std::chrono::hours(1);

// Constant-initialised: valid before any static constructor runs. A fixed buffer, because
// the report usually says that memory ran out.
struct ProcessState {
  std::array<char, kReportCapacity> report{};
  std::size_t reportLength = 0;
  int32_t reportCode = 0;
  int endSignal = 0;                      // the last step ends the process by this signal
  int32_t endStatus = kUnknownEndStatus;  // the status std::exit was given here
  bool exitStarted = false;               // std::exit has been called: the exit sequence runs
  int argc = 0;
  char** argv = nullptr;
};
constinit ProcessState process;
// The thread running the exit sequence, by the address of its threadMark; null before.
// Atomic, since any thread may end the process. Outside ProcessState, which is assigned
// whole at start.
thread_local char threadMark = 0;
constinit std::atomic<const char*> exitingThread{nullptr};

const char* messageFor(int32_t code) {
  for (const ErrorMessage& message : kErrorMessages) {
    if (message.code == code) return message.text;
  }
  return kUnknownErrorMessage;
}

void writePendingReport() {
  rtWriteStandardError(std::string_view(process.report.data(), process.reportLength));
  process.reportLength = 0;
}

// The end by a signal, after the report: its default action, whatever the game had made of it.
void endBySignal() {
#if !defined(__EMSCRIPTEN__) && !defined(_WIN32)
  const int signal = process.endSignal;
  if (signal == 0) return;
  std::fflush(nullptr);
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  ::sigaction(signal, &action, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
  ::raise(signal);
#endif
}

// A second std::exit from inside the exit sequence (an exit step that raises an error or
// ends the process) is undefined, so that case writes the report now and stops at once. On
// another thread than the one ending the process, it waits to be ended with it.
bool claimExit() {
#if defined(__EMSCRIPTEN__)
  // The browser runs the exit steps on its main thread for whichever worker called exit, so
  // that thread carries on the end that the worker claimed; it must never wait there.
  if (emscripten_is_main_browser_thread()) return true;
#endif
  const char* none = nullptr;
  const char* self = &threadMark;
  return exitingThread.compare_exchange_strong(none, self) || none == self;
}

[[noreturn]] void endProcess(int32_t status) {
  if (!claimExit()) rtWaitForEnd();
  if (process.reportLength > 0) status = process.reportCode;
  if (process.exitStarted) {
    writePendingReport();
    endBySignal();
    std::_Exit(status);
  }
  process.exitStarted = true;
  process.endStatus = status;
  std::exit(status);
}

// The runtime's own start and last exit step; constructed before every other static (101 is
// the first priority open to programs) and therefore destroyed after all of them.
class RuntimeLifetime {
 public:
  RuntimeLifetime() {
    process = ProcessState{};
    rtResetRandom();
    rtResetPrintColumn();
    rtFailAllocationsAfter(-1);
    std::fesetround(FE_TONEAREST);
    // Before any other static of the program can open a file.
    startPlatform();
  }
  ~RuntimeLifetime() {
    writePendingReport();
    endBySignal();
  }
  RuntimeLifetime(const RuntimeLifetime&) = delete;
  RuntimeLifetime& operator=(const RuntimeLifetime&) = delete;
};

__attribute__((init_priority(101))) RuntimeLifetime runtimeLifetime;

}  // namespace
}  // namespace eng

using eng::endProcess;
using eng::messageFor;
using eng::process;

void rtRaiseError(int32_t code, int32_t line, const char* module) {
  // The first report stands: an error raised while the process is already ending keeps it.
  if (process.reportLength == 0) {
    const int n =
        std::snprintf(process.report.data(), process.report.size(),
                      "\r\nAborting due to runtime error %d (%s) at line %d of %s()\r\n\r\n", code,
                      messageFor(code), line, module != nullptr ? module : "");
    process.reportLength =
        n < 0 ? 0 : std::min(static_cast<std::size_t>(n), process.report.size() - 1);
    process.reportCode = code;
  }
  endProcess(code);
}

void rtStart(int argc, char** argv) {
  eng::fillMissingStandardStreams();
  process.argc = argc;
  process.argv = argv;
}

std::string rtProgramName() {
  std::string path = process.argc > 0 && process.argv != nullptr && process.argv[0] != nullptr
                         ? std::string(process.argv[0])
                         : eng::executablePath();
  const std::size_t slash = path.find_last_of(eng::kPathSeparators);
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  // A leading dot names a hidden file; it starts no extension.
  const std::size_t dot = name.find_last_of('.');
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  return name;
}

void rtEnd(int32_t status) {
  endProcess(status);
}

namespace eng {

bool rtClaimExitSequence() {
  if (!claimExit()) return false;
  process.exitStarted = true;
  return true;
}

bool rtEndingElsewhere() {
  const char* exiting = exitingThread.load();
  return exiting != nullptr && exiting != &threadMark;
}

void rtWaitForEnd() {
  for (;;) std::this_thread::sleep_for(kWaitForEndSlice);
}

void rtEndWithReport(int32_t status, std::string_view line, int signal) {
  if (!claimExit()) rtWaitForEnd();
  if (process.reportLength == 0) {
    const std::size_t length = std::min(line.size(), process.report.size());
    std::copy_n(line.data(), length, process.report.data());
    process.reportLength = length;
    process.reportCode = status;
    process.endSignal = signal;
  }
  endProcess(status);
}

void rtEndNow() {
  writePendingReport();
  endBySignal();
  std::_Exit(process.endStatus);
}

void rtWriteStandardError(std::string_view text) {
  writeStandardError(text.data(), text.size());
}

}  // namespace eng

// Process start and end, and the fatal error report.
//
// Exit order: the window's close step (std::atexit, registered when the window opens) and
// the engine's teardown (statics constructed after this file's runtime object) both run
// before the runtime object's destructor, which is the last step and writes the pending
// report. Engine thread only.
#include <algorithm>
#include <array>
#include <cfenv>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include <engine/rt.h>
#include "platform/runtime/process_platform.h"
#include "platform/runtime/rt_testing.h"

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

// Constant-initialised: valid before any static constructor runs. A fixed buffer, because
// the report usually says that memory ran out.
struct ProcessState {
  std::array<char, kReportCapacity> report{};
  std::size_t reportLength = 0;
  int32_t reportCode = 0;
  bool exiting = false;  // std::exit has been called by this runtime
  int argc = 0;
  char** argv = nullptr;
};
constinit ProcessState process;

const char* messageFor(int32_t code) {
  for (const ErrorMessage& message : kErrorMessages) {
    if (message.code == code) return message.text;
  }
  return kUnknownErrorMessage;
}

void writePendingReport() {
  writeStandardError(process.report.data(), process.reportLength);
  process.reportLength = 0;
}

// A second std::exit from inside the exit sequence (an exit step that raises an error or
// ends the process) is undefined, so that case writes the report now and stops at once.
[[noreturn]] void endProcess(int32_t status) {
  if (process.reportLength > 0) status = process.reportCode;
  if (process.exiting) {
    writePendingReport();
    std::_Exit(status);
  }
  process.exiting = true;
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
  ~RuntimeLifetime() { writePendingReport(); }
  RuntimeLifetime(const RuntimeLifetime&) = delete;
  RuntimeLifetime& operator=(const RuntimeLifetime&) = delete;
};

__attribute__((init_priority(101))) RuntimeLifetime runtimeLifetime;

}  // namespace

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
  fillMissingStandardStreams();
  process.argc = argc;
  process.argv = argv;
}

std::string rtProgramName() {
  std::string path = process.argc > 0 && process.argv != nullptr && process.argv[0] != nullptr
                         ? std::string(process.argv[0])
                         : executablePath();
  const std::size_t slash = path.find_last_of(kPathSeparators);
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  // A leading dot names a hidden file; it starts no extension.
  const std::size_t dot = name.find_last_of('.');
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  return name;
}

void rtEnd(int32_t status) {
  endProcess(status);
}

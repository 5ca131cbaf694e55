#include "platform/window/termination_signals.h"

#if defined(__unix__) && !defined(__EMSCRIPTEN__)

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <string>
#include <system_error>
#include <thread>

#include <engine/gfx.h>
#include <engine/rt.h>

#include "platform/runtime/process_end.h"

namespace eng {

namespace {

constexpr std::array kSignals{SIGINT, SIGTERM, SIGHUP};
// A close request that found the frame held is tried again this often: the main loop lets
// go of it for a millisecond in every pass.
constexpr int kPostRetryMs = 1;
// Signal numbers read from the pipe at a time; more wait for the next read.
constexpr size_t kReadBatch = 16;
// Exit status should the signal's own end not take: 128 + its number, as shells report it.
constexpr int32_t kSignalStatusBase = 128;

// Where the close request of the last signal stands.
enum class Phase : int {
  None,     // no signal waits for an answer
  Waiting,  // arrived; its close request waits for the frame to be posted
  Posted,   // in the event queue
  Taken,    // the game polled it; its next poll says that it refused
};

std::atomic<Phase> phase{Phase::None};
std::atomic<int> lastSignal{0};
// Written before the handlers are installed, read by them.
int pipeWrite = -1;
pid_t owner = 0;
std::array<bool, kSignals.size()> installedHere{};

const char* signalName(int signal) {
  switch (signal) {
    case SIGINT:
      return "SIGINT";
    case SIGTERM:
      return "SIGTERM";
    case SIGHUP:
      return "SIGHUP";
    default:
      return "a signal";
  }
}

// Async-signal-safe: a write to a non-blocking pipe (a full one drops the number; enough
// are waiting then). In a forked copy of the process the pipe is the original's, so the
// signal takes its default action there. A C routine, as the system calls it; static, so that
// it adds no name to the program.
extern "C" {
static void onTerminationSignal(int signal) {
  const int savedErrno = errno;
  if (getpid() != owner) {
    ::signal(signal, SIG_DFL);
    ::raise(signal);
  } else {
    const unsigned char number = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t written = ::write(pipeWrite, &number, 1);
  }
  errno = savedErrno;
}
}  // extern "C"

// The signals back to their default action: one more ends the process at once, should the
// exit sequence itself not end.
void restoreDefaults() {
  for (size_t i = 0; i < kSignals.size(); ++i) {
    if (installedHere[i]) {
      ::signal(kSignals[i], SIG_DFL);
    }
  }
}

[[noreturn]] void endBySignal(int signal, const char* why) {
  restoreDefaults();
  std::string line = rtProgramName();
  line += ": ended by ";
  line += signalName(signal);
  line += ": ";
  line += why;
  line += "\n";
  rtEndWithReport(kSignalStatusBase + signal, line, signal);
}

void arrived(int signal) {
  if (phase.load() == Phase::None) {
    lastSignal.store(signal);
    phase.store(Phase::Waiting);
    return;
  }
  endBySignal(signal, "it came again before the game had answered the first");
}

// The reading thread: signals in, close requests out, posted as the window side posts,
// holding the frame's window lock.
void watch(int pipeRead, WindowHost& host) {
  for (;;) {
    pollfd wait{pipeRead, POLLIN, 0};
    const bool posting = phase.load() == Phase::Waiting;
    if (::poll(&wait, 1, posting ? kPostRetryMs : -1) > 0) {
      std::array<unsigned char, kReadBatch> numbers{};
      const ssize_t got = ::read(pipeRead, numbers.data(), numbers.size());
      for (ssize_t i = 0; i < got; ++i) {
        arrived(numbers[static_cast<size_t>(i)]);
      }
    }
    if (phase.load() == Phase::Waiting && host.frame().tryLockForWindow()) {
      // Posted before it is in the queue: the poll that takes it must find it so.
      Phase expected = Phase::Waiting;
      if (phase.compare_exchange_strong(expected, Phase::Posted)) {
        InputEvent close{};
        close.kind = EventKind::CloseRequest;
        host.post(close);
      }
      host.frame().unlockForWindow();
    }
  }
}

}  // namespace

namespace termination_signals {

void install(WindowHost& host) {
  static bool tried = false;
  if (tried) {
    return;
  }
  tried = true;
  std::array<bool, kSignals.size()> wanted{};
  bool any = false;
  for (size_t i = 0; i < kSignals.size(); ++i) {
    struct sigaction current {};
    if (::sigaction(kSignals[i], nullptr, &current) == 0 && (current.sa_flags & SA_SIGINFO) == 0 &&
        current.sa_handler == SIG_DFL) {
      wanted[i] = true;
      any = true;
    }
  }
  int ends[2] = {-1, -1};
  if (!any || ::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) {
    return;
  }
  try {
    std::thread(watch, ends[0], std::ref(host)).detach();
  } catch (const std::system_error&) {
    // No thread to read them: the signals keep their default action.
    ::close(ends[0]);
    ::close(ends[1]);
    return;
  }
  pipeWrite = ends[1];
  owner = ::getpid();
  for (size_t i = 0; i < kSignals.size(); ++i) {
    if (!wanted[i]) {
      continue;
    }
    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    installedHere[i] = ::sigaction(kSignals[i], &action, nullptr) == 0;
  }
}

void polled(bool tookClose) {
  const Phase now = phase.load();
  if (now == Phase::Taken) {
    if (lastSignal.load() == SIGTERM) {
      endBySignal(SIGTERM, "the game refused to quit");
    }
    Phase expected = Phase::Taken;
    phase.compare_exchange_strong(expected, Phase::None);
  } else if (now == Phase::Posted && tookClose) {
    Phase expected = Phase::Posted;
    phase.compare_exchange_strong(expected, Phase::Taken);
  }
}

void reset() {
  Phase expected = Phase::Posted;
  if (!phase.compare_exchange_strong(expected, Phase::None)) {
    expected = Phase::Taken;
    phase.compare_exchange_strong(expected, Phase::None);
  }
}

}  // namespace termination_signals

}  // namespace eng

#else

namespace eng::termination_signals {

void install(WindowHost&) {}
void polled(bool) {}
void reset() {}

}  // namespace eng::termination_signals

#endif

// Process start and the error report on Linux (and other POSIX systems).
#include <fcntl.h>
#if defined(__linux__)
#include <sys/prctl.h>
#endif
#include <unistd.h>

#include <array>
#include <cerrno>

#include "platform/runtime/process_platform.h"

namespace {

// Longest program path read back from /proc/self/exe: Linux's PATH_MAX. Longer ones are cut.
constexpr std::size_t kExecutablePathCapacity = 4096;

#if defined(__linux__)
// Kernel timer slack in nanoseconds for the engine's thread: the least the kernel grants,
// so that the main loop's 1 ms sleep lasts 1 ms and not ~1.07 ms. (A browser has no such
// setting.)
constexpr unsigned long kTimerSlackNs = 1;
#endif

}  // namespace

namespace eng {

const char* const kPathSeparators = "/";

// A process started with fd 0, 1 or 2 closed hands that number to the next file it opens:
// the X connection, say, and then a library's warning to standard error goes into the
// protocol stream. /dev/null takes each closed one first. open() returns the lowest free
// number, which is the closed one when they are filled in order.
void fillMissingStandardStreams() {
  for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int opened = ::open("/dev/null", O_RDWR);
    if (opened >= 0 && opened != fd) {
      ::dup2(opened, fd);
      ::close(opened);
    }
  }
}

void startPlatform() {
#if defined(__linux__)
  prctl(PR_SET_TIMERSLACK, kTimerSlackNs);
#endif
  fillMissingStandardStreams();
}

void writeStandardError(const char* bytes, std::size_t length) {
  std::size_t written = 0;
  while (written < length) {
    const ssize_t n = ::write(STDERR_FILENO, bytes + written, length - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    written += static_cast<std::size_t>(n);
  }
}

std::string executablePath() {
  std::array<char, kExecutablePathCapacity> path{};
  const ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size() - 1);
  return n > 0 ? std::string(path.data(), static_cast<std::size_t>(n)) : std::string();
}

}  // namespace eng

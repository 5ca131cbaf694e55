/*
 * Runs Xvfb as a child process, learns its display number through a pipe and points DISPLAY at it.
 * The constructor forks, waits for the number, saves the old DISPLAY and makes a trial connection
 * before it sets ready_. Failures leave ready_ false and a reason in error_. stop() ends and reaps
 * the child, both for a failed start and for the destructor.
 */
#include "harness/x11/virtual_display.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/Xlib.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace x11 {
namespace {

// A loaded machine can take a few seconds to start a server; more means it is broken.
constexpr int kStartTimeoutMs = 10000;
// How long the server gets to end after SIGTERM before it is killed.
constexpr auto kStopGrace = std::chrono::seconds(2);

}  // namespace

VirtualDisplay::VirtualDisplay(ScreenGeometry screen,
                               const std::vector<std::string>& withoutExtensions)
    : screen_(screen), owner_(getpid()) {
  int fds[2] = {-1, -1};
  if (pipe(fds) != 0) {
    error_ = std::string("pipe: ") + std::strerror(errno);
    return;
  }
  // The child inherits this descriptor under the same number: pipe() sets no close-on-exec flag,
  // so it survives execvp.
  const std::string fdText = std::to_string(fds[1]);
  const std::string screenText =
      std::to_string(screen.width) + "x" + std::to_string(screen.height) + "x24";
  std::vector<std::string> arguments{"Xvfb",     "-displayfd", fdText, "-screen", "0",
                                     screenText, "-nolisten",  "tcp",  "-noreset"};
  for (const std::string& extension : withoutExtensions) {
    arguments.insert(arguments.end(), {"-extension", extension});
  }
  // These pointers lead into the strings of arguments, which must not change or go away before
  // execvp.
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  pid_ = fork();
  if (pid_ == 0) {
    close(fds[0]);
    // A test that crashes must not leave its server behind.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    // The server's chatter (font path, xkb warnings) is not the test's output.
    const int devNull = open("/dev/null", O_WRONLY);
    dup2(devNull, STDOUT_FILENO);
    dup2(devNull, STDERR_FILENO);
    execvp("Xvfb", argv.data());
    // Reached only when execvp fails. _exit skips the exit handlers and buffered output copied
    // from the parent, and closing the pipe lets the parent's read end at once.
    _exit(127);
  }
  // With this copy open, the pipe would never report its end, and a server that died early would
  // be noticed only at the timeout.
  close(fds[1]);
  if (pid_ < 0) {
    close(fds[0]);
    error_ = std::string("fork: ") + std::strerror(errno);
    return;
  }
  // Xvfb writes the display number once it accepts connections.
  std::string number;
  pollfd wait{fds[0], POLLIN, 0};
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartTimeoutMs);
  // The number may come in pieces, "9" and then "9\n"; one deadline covers all the reads together.
  while (number.find('\n') == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0 || poll(&wait, 1, static_cast<int>(left.count())) <= 0) {
      error_ = "Xvfb did not report a display in time";
      break;
    }
    char buffer[32];
    const ssize_t got = read(fds[0], buffer, sizeof buffer);
    if (got <= 0) {
      error_ = "Xvfb ended before it was ready (is it installed?)";
      break;
    }
    number.append(buffer, static_cast<size_t>(got));
  }
  close(fds[0]);
  if (!error_.empty()) {
    stop();
    return;
  }
  number.erase(number.find('\n'));
  name_ = ":" + number;
  // Saved only once a number has arrived, so after an earlier failure the destructor finds nothing
  // to restore and leaves DISPLAY alone.
  if (const char* previous = std::getenv("DISPLAY")) {
    hadDisplay_ = true;
    previousDisplay_ = previous;
  }
  setenv("DISPLAY", name_.c_str(), 1);
  if (Display* probe = XOpenDisplay(name_.c_str())) {
    XCloseDisplay(probe);
    ready_ = true;
  } else {
    error_ = "Xvfb reported " + name_ + " but does not accept a connection";
    stop();
  }
}

VirtualDisplay::~VirtualDisplay() {
  if (getpid() != owner_) {
    return;
  }
  stop();
  if (hadDisplay_) {
    setenv("DISPLAY", previousDisplay_.c_str(), 1);
  } else if (!name_.empty()) {
    unsetenv("DISPLAY");
  }
}

void VirtualDisplay::stop() {
  // Makes a second call harmless, and keeps -1 from reaching kill(), where it would mean every
  // process we may signal.
  if (pid_ <= 0) {
    return;
  }
  kill(pid_, SIGTERM);
  const auto deadline = std::chrono::steady_clock::now() + kStopGrace;
  // Zero means the child still runs; its process id ends the loop and has reaped it.
  while (waitpid(pid_, nullptr, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      // Also ends a server that a test has stopped, since SIGTERM stays pending until a stopped
      // process continues.
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  pid_ = -1;
  ready_ = false;
}

}  // namespace x11

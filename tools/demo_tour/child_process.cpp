/*
 * Starts a program with posix_spawn, its output going to two memory files, and polls for its end
 * with waitpid. The constructor leaves either a positive pid_ or a text in error_. Once exit_ is
 * filled the child has been reaped, and waitForExit and the destructor no longer touch its process
 * id.
 */
#include "child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

extern char** environ;

namespace {

// How often waitForExit looks at the child: short against any timeout a caller gives.
constexpr std::chrono::milliseconds kExitPollInterval{5};

// Reads a whole memory file from its start; the child may still be appending to it.
std::string readAll(int fd) {
  std::string text;
  if (fd < 0) {
    return text;
  }
  char buffer[4096];
  off_t offset = 0;
  for (;;) {
    // Reading at an explicit offset leaves the file position alone; the child's descriptor shares
    // that position, so moving it would misplace the child's next write.
    const ssize_t got = pread(fd, buffer, sizeof buffer, offset);
    if (got <= 0) {
      break;
    }
    text.append(buffer, static_cast<size_t>(got));
    offset += got;
  }
  return text;
}

ChildExit fromWaitStatus(int status) {
  if (WIFEXITED(status)) {
    return {true, WEXITSTATUS(status), 0};
  }
  return {false, 0, WTERMSIG(status)};
}

}  // namespace

std::string ChildExit::describe() const {
  return exited ? "exit status " + std::to_string(status)
                : "killed by signal " + std::to_string(signal);
}

ChildProcess::ChildProcess(const std::string& program) {
  // Memory files, not pipes: the child can never block on output nobody reads yet.
  outFd_ = memfd_create("child-stdout", MFD_CLOEXEC);
  errFd_ = memfd_create("child-stderr", MFD_CLOEXEC);
  if (outFd_ < 0 || errFd_ < 0) {
    error_ = std::string("memfd_create: ") + std::strerror(errno);
    return;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  // The copies dup2 makes lose the close-on-exec flag, so the child keeps the memory files only as
  // descriptors 1 and 2.
  posix_spawn_file_actions_adddup2(&actions, outFd_, STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, errFd_, STDERR_FILENO);
  std::string name = program;
  char* argv[] = {name.data(), nullptr};
  pid_t pid = -1;
  const int failed = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawn returns the error number itself, so the text comes from that, not from errno.
  if (failed != 0) {
    error_ = "cannot start " + program + ": " + std::strerror(failed);
    return;
  }
  pid_ = pid;
}

ChildProcess::~ChildProcess() {
  // After a reap the id may belong to another process, so it must not be signalled.
  if (pid_ > 0 && !exit_) {
    kill(pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
  }
  if (outFd_ >= 0) {
    close(outFd_);
  }
  if (errFd_ >= 0) {
    close(errFd_);
  }
}

std::optional<ChildExit> ChildProcess::waitForExit(std::chrono::milliseconds timeout) {
  if (exit_ || pid_ <= 0) {
    return exit_;
  }
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    int status = 0;
    const pid_t done = waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
      exit_ = fromWaitStatus(status);
      return exit_;
    }
    if (done < 0 && errno != EINTR) {
      return std::nullopt;
    }
    // Checked after waitpid, so a timeout of 0 still looks once and catches a child that has
    // already ended.
    if (std::chrono::steady_clock::now() >= deadline) {
      return std::nullopt;
    }
    std::this_thread::sleep_for(kExitPollInterval);
  }
}

std::string ChildProcess::standardOutput() const {
  return readAll(outFd_);
}

std::string ChildProcess::standardError() const {
  return readAll(errFd_);
}

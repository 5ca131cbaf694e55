#include "harness/child_process/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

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

ChildProcess::ChildProcess(const std::string& program, ChildOptions options) {
  // Memory files, not pipes, unless asked: the child can never block on output nobody reads.
  int pipeWrite = -1;
  if (options.pipeOutput) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
      error_ = std::string("pipe2: ") + std::strerror(errno);
      return;
    }
    pipeFd_ = fds[0];
    pipeWrite = fds[1];
  } else {
    outFd_ = memfd_create("child-stdout", MFD_CLOEXEC);
  }
  if (!options.shareError && !options.closeError) {
    errFd_ = memfd_create("child-stderr", MFD_CLOEXEC);
  }
  if ((!options.pipeOutput && outFd_ < 0) ||
      (!options.shareError && !options.closeError && errFd_ < 0)) {
    error_ = std::string("memfd_create: ") + std::strerror(errno);
    if (pipeWrite >= 0) {
      close(pipeWrite);
    }
    return;
  }
  int inputRead = -1;
  if (options.pipeInput) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
      error_ = std::string("pipe2: ") + std::strerror(errno);
      if (pipeWrite >= 0) {
        close(pipeWrite);
      }
      return;
    }
    inputRead = fds[0];
    inputFd_ = fds[1];
    // A child that has ended closed its end: writing then is an error to report (EPIPE),
    // not a signal that ends this process.
    signal(SIGPIPE, SIG_IGN);
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (inputRead >= 0) {
    posix_spawn_file_actions_adddup2(&actions, inputRead, STDIN_FILENO);
  } else {
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  }
  posix_spawn_file_actions_adddup2(&actions, options.pipeOutput ? pipeWrite : outFd_,
                                   STDOUT_FILENO);
  if (options.closeError) {
    posix_spawn_file_actions_addclose(&actions, STDERR_FILENO);
  } else if (!options.shareError) {
    posix_spawn_file_actions_adddup2(&actions, errFd_, STDERR_FILENO);
  }
  std::vector<std::string> words{program};
  words.insert(words.end(), options.arguments.begin(), options.arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int failed = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // Only the child writes to the pipe, so the reader sees end of file when it ends; only the
  // child reads the other.
  if (pipeWrite >= 0) {
    close(pipeWrite);
  }
  if (inputRead >= 0) {
    close(inputRead);
  }
  if (failed != 0) {
    error_ = "cannot start " + program + ": " + std::strerror(failed);
    return;
  }
  pid_ = pid;
  owner_ = getpid();
}

ChildProcess::~ChildProcess() {
  if (getpid() == owner_) {
    kill();
  }
  for (const int fd : {outFd_, errFd_, pipeFd_, inputFd_}) {
    if (fd >= 0) {
      close(fd);
    }
  }
}

bool ChildProcess::writeInput(const std::string& text) {
  if (inputFd_ < 0) {
    return false;
  }
  for (size_t done = 0; done < text.size();) {
    const ssize_t n = write(inputFd_, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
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
    if (std::chrono::steady_clock::now() >= deadline) {
      return std::nullopt;
    }
    std::this_thread::sleep_for(kExitPollInterval);
  }
}

void ChildProcess::kill() {
  if (pid_ <= 0 || exit_) {
    return;
  }
  ::kill(pid_, SIGKILL);
  int status = 0;
  pid_t done = -1;
  do {
    done = waitpid(pid_, &status, 0);
  } while (done < 0 && errno == EINTR);
  exit_ = done == pid_ ? fromWaitStatus(status) : ChildExit{false, 0, SIGKILL};
}

std::string ChildProcess::standardOutput() const {
  return readAll(outFd_);
}

std::string ChildProcess::standardError() const {
  return readAll(errFd_);
}

double ChildProcess::cpuSeconds() const {
  if (pid_ <= 0 || exit_) {
    return -1;
  }
  return processCpuSeconds(pid_);
}

double processCpuSeconds(pid_t pid) {
  const std::string id = std::to_string(pid);
  // Each thread's time on a CPU in nanoseconds (schedstat's first field): utime and stime
  // count whole clock ticks, too coarse for an idle program over a few seconds.
  const std::filesystem::path tasks = "/proc/" + id + "/task";
  std::error_code error;
  long long nanoseconds = 0;
  bool any = false;
  for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
    std::ifstream file(task.path() / "schedstat");
    long long onCpu = 0;
    if (file >> onCpu) {
      nanoseconds += onCpu;
      any = true;
    }
  }
  if (any) {
    return static_cast<double>(nanoseconds) / 1e9;
  }
  std::ifstream file("/proc/" + id + "/stat");
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // The command name may hold spaces; the fields after it start past its closing ')'.
  const size_t nameEnd = text.rfind(')');
  if (nameEnd == std::string::npos || nameEnd + 2 > text.size()) {
    return -1;
  }
  std::istringstream fields(text.substr(nameEnd + 2));
  std::string field;
  // After the name: state is field 3; utime and stime are fields 14 and 15.
  for (int i = 3; i < 14; ++i) {
    fields >> field;
  }
  long long utime = 0;
  long long stime = 0;
  if (!(fields >> utime >> stime)) {
    return -1;
  }
  return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

int64_t ChildProcess::residentKiB() const {
  if (pid_ <= 0 || exit_) {
    return -1;
  }
  std::ifstream file("/proc/" + std::to_string(pid_) + "/status");
  std::string line;
  while (std::getline(file, line)) {
    if (line.rfind("VmRSS:", 0) == 0) {
      // "VmRSS:    12345 kB"
      std::istringstream value(line.substr(6));
      int64_t kib = -1;
      return value >> kib ? kib : -1;
    }
  }
  return -1;
}

// A program the benchmark starts and ends: its standard output comes back through a pipe,
// and its CPU time and resident memory are read from /proc.
//
// Thread rule: one thread owns the object; output() may be read on any one thread while
// nothing else reads it. Not copyable: it owns the process and the pipe.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <string>

namespace bench {

class ChildProcess {
 public:
  // Starts path with no arguments and this process's environment (DISPLAY included).
  explicit ChildProcess(const std::string& path);
  // Ends the program by its process id if it still runs.
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }
  // Read end of the program's standard output.
  int output() const { return outputFd_; }

  // Waits up to timeout for the program to end; its exit status, or -1 when it did not end
  // (or was killed by a signal).
  int wait(std::chrono::milliseconds timeout);
  // SIGKILL by process id, then reaps it.
  void kill();

  // utime + stime of every thread so far, in seconds; -1 when unreadable.
  double cpuSeconds() const;
  // VmRSS in KiB; -1 when unreadable.
  int64_t residentKiB() const;

 private:
  pid_t pid_ = -1;
  int outputFd_ = -1;
  bool reaped_ = false;
  int status_ = -1;
};

}  // namespace bench

// A program run as a child process, for driving built programs from the end-to-end tests,
// the headless tour and the examples' check, and for the benchmarks that measure them.
//
//   ChildProcess demo("/path/to/demo");   // inherits the environment (DISPLAY)
//   auto end = demo.waitForExit(5s);      // nullopt while it still runs
//   demo.standardError();                 // everything it wrote there
//
// Thread rule: one thread uses an object, except that the read end of a piped standard output
// may be read on any one other thread while the object lives. Not copyable: it owns the child,
// which the destructor kills by its process id and reaps if it still runs; in a forked copy of
// the owner (a death test) the destructor leaves it alone, it belongs to the original.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct ChildExit {
  bool exited = false;  // ended by exit(); otherwise by the signal below
  int status = 0;       // exit status when exited
  int signal = 0;       // terminating signal when not exited
  bool operator==(const ChildExit&) const = default;
  // "exit status 1" or "killed by signal 11".
  std::string describe() const;
};

// Where the child's standard output and error go. By default both go to memory files, read
// back whole with standardOutput() and standardError().
struct ChildOptions {
  // Standard output into a pipe instead, for output read as it comes from outputPipe(). The
  // reader must keep up: the child blocks once the pipe is full.
  bool pipeOutput = false;
  // Standard error shared with this process instead, so the child's complaints show here.
  bool shareError = false;
  // Standard error closed, as a shell's 2>&- leaves it (overrides shareError).
  bool closeError = false;
  // Arguments after the program's name.
  std::vector<std::string> arguments{};
  // Standard input from a pipe that writeInput() feeds, instead of reading nothing.
  bool pipeInput = false;
};

// CPU time of all live threads of process pid so far, in seconds, read as for
// ChildProcess::cpuSeconds (any process of ours, a server that a harness started say); -1
// when unreadable.
double processCpuSeconds(pid_t pid);

class ChildProcess {
 public:
  // Starts program (a path, or a name looked up in PATH) with options.arguments after its
  // name; standard input reads nothing, or what writeInput() writes (pipeInput).
  explicit ChildProcess(const std::string& program, ChildOptions options = {});
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool started() const { return pid_ > 0; }
  // Why it did not start; empty when it did.
  const std::string& error() const { return error_; }
  // -1 when it did not start.
  pid_t pid() const { return pid_; }

  // Waits until the child ends or timeout passes; nullopt on timeout. Once it has ended,
  // later calls return the same result at once.
  std::optional<ChildExit> waitForExit(std::chrono::milliseconds timeout);
  // SIGKILL by process id, then reaps it; nothing once it has ended.
  void kill();

  // What the child has written so far; "" for a stream that is piped, shared or closed.
  std::string standardOutput() const;
  std::string standardError() const;
  // Read end of the piped standard output (pipeOutput); -1 otherwise. Owned by this object;
  // reads reach end of file once the child has ended.
  int outputPipe() const { return pipeFd_; }
  // Writes text to the child's standard input (pipeInput) whole; false when it cannot (no
  // pipe, or the child has closed its end).
  bool writeInput(const std::string& text);

  // CPU time of all its live threads so far, in seconds (nanosecond schedstat counts, else
  // utime + stime); -1 when unreadable (not started or already reaped).
  double cpuSeconds() const;
  // Its resident memory (VmRSS) in KiB; -1 when unreadable.
  int64_t residentKiB() const;

 private:
  pid_t pid_ = -1;
  pid_t owner_ = -1;  // the process that started the child
  std::optional<ChildExit> exit_;
  int outFd_ = -1;    // memory file for standard output
  int errFd_ = -1;    // memory file for standard error
  int pipeFd_ = -1;   // read end of the standard output pipe
  int inputFd_ = -1;  // write end of the standard input pipe
  std::string error_;
};

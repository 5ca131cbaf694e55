// A program run as a child process with its output kept in memory, for driving the built
// demo from its end-to-end test and from the headless tour.
//
//   ChildProcess demo("/path/to/demo");   // inherits the environment (DISPLAY)
//   auto end = demo.waitForExit(5s);      // nullopt while it still runs
//   demo.standardError();                 // everything it wrote there
//
// Thread rule: one thread uses an object. Not copyable: it owns the child, which the
// destructor kills by its process id and reaps if it still runs.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>

struct ChildExit {
  bool exited = false;  // ended by exit(); otherwise by the signal below
  int status = 0;       // exit status when exited
  int signal = 0;       // terminating signal when not exited
  bool operator==(const ChildExit&) const = default;
  // "exit status 1" or "killed by signal 11".
  std::string describe() const;
};

class ChildProcess {
 public:
  // Starts program with no arguments besides its name; standard input reads nothing,
  // standard output and error go to memory files.
  explicit ChildProcess(const std::string& program);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool started() const { return pid_ > 0; }
  // Why it did not start; empty when it did.
  const std::string& error() const { return error_; }

  // Waits until the child ends or timeout passes; nullopt on timeout. Once it has ended,
  // later calls return the same result at once.
  std::optional<ChildExit> waitForExit(std::chrono::milliseconds timeout);

  // What the child has written so far.
  std::string standardOutput() const;
  std::string standardError() const;

 private:
  pid_t pid_ = -1;
  std::optional<ChildExit> exit_;
  int outFd_ = -1;
  int errFd_ = -1;
  std::string error_;
};

// without_threads PROGRAM [ARGUMENT...]: runs PROGRAM in a process that can start no thread
// (thread_refusal.h), as on a system out of threads.
//
// Exit status 125 when threads cannot be refused here; otherwise PROGRAM's.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "tests/support/thread_refusal.h"

namespace {

// Tells "cannot refuse threads here" from the program's own failure.
constexpr int kCannotRefuse = 125;

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s PROGRAM [ARGUMENT...]\n", argv[0]);
    return kCannotRefuse;
  }
  if (!refuseThreads()) {
    std::fprintf(stderr, "%s: cannot refuse threads here: %s\n", argv[0], std::strerror(errno));
    return kCannotRefuse;
  }
  execv(argv[1], argv + 1);
  std::fprintf(stderr, "%s: cannot run %s: %s\n", argv[0], argv[1], std::strerror(errno));
  return kCannotRefuse;
}

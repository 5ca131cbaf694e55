// error_report_child CASE: a Windows program that ends through the fatal error report, for
// the test that reads the report's bytes as a parent process gets them (process_test.cpp).
// It is a game of the scripted driver, so that the engine's own report runs the whole exit
// sequence as in a game:
//   engine    a handler list cannot grow: the engine's out-of-memory report, status 4
//   unknown   rtRaiseError(77, 5, "game"): a code without a message of its own
//   at-exit   rtEnd(1), during whose exit sequence an error is raised: that report wins
// Anything else ends it with status 2.
#include <cstdlib>
#include <cstring>

#include <engine/engine.h>

#include "platform/runtime/rt_testing.h"

namespace {

void nothing() {}

void raiseWhileEnding() {
  rtRaiseError(kRtErrorOutOfMemory, 294, "engine");
}

}  // namespace

int main(int argc, char** argv) {
  rtStart(argc, argv);
  const char* which = argc > 1 ? argv[1] : "";
  if (std::strcmp(which, "engine") == 0) {
    eng::rtFailAllocationsAfter(0);
    onInit += nothing;
  } else if (std::strcmp(which, "unknown") == 0) {
    rtRaiseError(77, 5, "game");
  } else if (std::strcmp(which, "at-exit") == 0) {
    std::atexit(raiseWhileEnding);
    rtEnd(1);
  }
  rtEnd(2);
}

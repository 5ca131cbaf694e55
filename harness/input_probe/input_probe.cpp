// A program that tells what input reaches a game: it opens a window of the input table's
// size (tests/support/input_table.h), windowed with NoSwitch and with gamepads (for the pad
// table, tests/support/pad_table.h), centres the pointer as the
// engine does at start, and prints every event it polls as one line on standard output:
//
//   event KIND A B C D
//
// For the tests that drive a game from outside its process: the web driver's browser test,
// which reads the lines from the page's console, and the Windows build's tests under Wine,
// driven from the X server's side. A test asks it for more with commands:
//   busy        hold the frame-buffer lock, as a long pass does; prints "busy"
//   idle        release it again; prints "idle"
//   pace N      run the paced game of the table's paced row (paced_drawing.h) for N drawings
//               at most; prints "paced SHOWN_AT_OPEN DRAWN MOVES COLOUR" when done, "settled
//               COUNT" once the window had time to show the last drawing, "later COUNT" a
//               while after that (the colour in decimal, counts of gfxFramesShown)
//   title TEXT  windowSetTitle(TEXT); prints "titled"
// On the web the page stores them in shared memory (inputProbeBusy(), inputProbePace(): a
// nonzero word is busy, or N); elsewhere they come as lines on standard input. Arguments:
// --title TEXT sets the title before the window opens; --no-centring leaves the pointer
// where it is (the table's rows start from there).
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <engine/gfx.h>
#include <engine/rt.h>
#include <engine/window_title.h>

#include "harness/input_probe/paced_drawing.h"

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#define INPUT_PROBE_EXPORT EMSCRIPTEN_KEEPALIVE
#else
#define INPUT_PROBE_EXPORT
#endif
#if defined(_WIN32)
#include <windows.h>
// clang-format off: shellapi.h needs windows.h first
#include <shellapi.h>
// clang-format on
#endif

namespace {

// The input table's drawing area.
constexpr int32_t kWidth = 320;
constexpr int32_t kHeight = 200;
// The pause between polls when nothing waits, as the engine's loop sleeps.
constexpr int32_t kIdleMs = 1;
// Long enough for a loaded machine to show the paced drawings at any refresh rate.
constexpr auto kPaceLimit = std::chrono::seconds(20);
// Many refresh periods: the window has shown what was marked.
constexpr auto kSettle = std::chrono::milliseconds(250);

std::atomic<int32_t> busy{0};
std::atomic<int32_t> pace{0};
static_assert(std::atomic<int32_t>::is_always_lock_free, "stored from another thread as a word");
// A title asked for on standard input, waiting for the loop.
std::mutex titleMutex;
std::string pendingTitle;
bool titlePending = false;

void say(const char* line) {
  std::printf("%s\n", line);
  std::fflush(stdout);
}

#if !defined(__EMSCRIPTEN__)
// Standard input's commands, on a thread of their own; the loop acts on them.
void readCommands() {
  // The longest command line read: a title and its word.
  constexpr size_t kCommandCapacity = 1024;
  char line[kCommandCapacity];
  while (std::fgets(line, sizeof(line), stdin) != nullptr) {
    line[std::strcspn(line, "\r\n")] = '\0';
    if (std::strcmp(line, "busy") == 0) {
      busy.store(1);
    } else if (std::strcmp(line, "idle") == 0) {
      busy.store(0);
    } else if (std::strncmp(line, "pace ", 5) == 0) {
      pace.store(std::atoi(line + 5));
    } else if (std::strncmp(line, "title ", 6) == 0) {
      const std::lock_guard lock(titleMutex);
      pendingTitle = line + 6;
      titlePending = true;
    }
  }
}
#endif

// The arguments after the program's name, in UTF-8: Windows hands main its arguments in the
// system's code page, so there they are taken from the wide command line.
std::vector<std::string> argumentsOf(int argc, char** argv) {
  std::vector<std::string> arguments;
#if defined(_WIN32)
  (void)argc;
  (void)argv;
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  for (int i = 1; wide != nullptr && i < count; ++i) {
    const int n = WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<size_t>(n > 0 ? n - 1 : 0), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, text.data(), n, nullptr, nullptr);
    arguments.push_back(text);
  }
  LocalFree(wide);
#else
  arguments.assign(argv + 1, argv + argc);
#endif
  return arguments;
}

void runPaced(int32_t drawings, uint32_t shownAtOpen) {
  paced_drawing::Game game;
  const auto until = std::chrono::steady_clock::now() + kPaceLimit;
  while (game.drawn < drawings && std::chrono::steady_clock::now() < until) {
    game.pass(kWidth, kHeight);
    rtSleep(kIdleMs, 1);
  }
  std::printf("paced %u %d %u %u\n", shownAtOpen, game.drawn, gfxFramesShown() - game.start,
              game.lastColour);
  std::fflush(stdout);
  std::this_thread::sleep_for(kSettle);
  std::printf("settled %u\n", gfxFramesShown());
  std::fflush(stdout);
  std::this_thread::sleep_for(kSettle);
  std::printf("later %u\n", gfxFramesShown());
  std::fflush(stdout);
}

}  // namespace

extern "C" INPUT_PROBE_EXPORT int32_t* inputProbeBusy() {
  return reinterpret_cast<int32_t*>(&busy);
}

extern "C" INPUT_PROBE_EXPORT int32_t* inputProbePace() {
  return reinterpret_cast<int32_t*>(&pace);
}

int main(int argc, char** argv) {
  rtStart(argc, argv);
  bool centring = true;
  const std::vector<std::string> arguments = argumentsOf(argc, argv);
  for (size_t i = 0; i < arguments.size(); ++i) {
    if (arguments[i] == "--title" && i + 1 < arguments.size()) {
      windowSetTitle(arguments[++i]);
    } else if (arguments[i] == "--no-centring") {
      centring = false;
    }
  }
  if (gfxOpenWindow(kWidth, kHeight, 32, 1, WindowFlags::NoSwitch | WindowFlags::Gamepads, 0) !=
      0) {
    rtEnd(1);
  }
  const uint32_t shownAtOpen = gfxFramesShown();
  if (centring) gfxSetPointer(kWidth / 2, kHeight / 2, 0, -1);
#if !defined(__EMSCRIPTEN__)
  std::thread(readCommands).detach();
#endif
  say("open");
  for (;;) {
    if (busy.load() != 0) {
      gfxLock();
      say("busy");
      while (busy.load() != 0) {
        rtSleep(kIdleMs, 1);
      }
      gfxUnlock(0, -1);
      say("idle");
    }
    if (const int32_t drawings = pace.exchange(0); drawings > 0) {
      runPaced(drawings, shownAtOpen);
    }
    {
      std::unique_lock lock(titleMutex);
      if (titlePending) {
        const std::string title = pendingTitle;
        titlePending = false;
        lock.unlock();
        windowSetTitle(title);
        say("titled");
      }
    }
    InputEvent e{};
    if (gfxPollEvent(&e) != 0) {
      std::printf("event %d %d %d %d %d\n", e.kind, e.data[0], e.data[1], e.data[2], e.data[3]);
      std::fflush(stdout);
      continue;
    }
    rtSleep(kIdleMs, 1);
  }
}

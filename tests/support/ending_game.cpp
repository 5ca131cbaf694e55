// ending_game [OPTION...]: a small game on the SDL driver for the tests of how a process
// ends (signals, a game's own thread, a display that goes away). It reports on standard
// output, unbuffered, one line per thing that happened:
//   looping     the main loop's first pass
//   asked       onQuitQuery ran
//   quit        onQuit ran
//   own handler the game's own SIGINT handler ran
//   torn down   the game's statics were destroyed: the exit sequence got that far
// Options: veto (refuse every quit), hang (onQuitQuery never returns), fullscreen,
// own-sigint (a SIGINT handler of the game's own, installed before the engine starts),
// ignore-sighup, thread-exit / thread-rtend (a thread of the game's ends the process with
// status 3 while the loop runs).
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string_view>
#include <thread>

#include <engine/engine.h>

namespace {

// The thread's wait before it ends the process: the loop is well into its passes by then.
constexpr auto kThreadEndDelay = std::chrono::milliseconds(100);
// Status of the end from the game's own thread: neither a quit's 1 nor a signal's.
constexpr int kThreadEndStatus = 3;

struct Options {
  bool veto = false;
  bool hang = false;
  bool fullscreen = false;
  bool ownSigint = false;
  bool ignoreSighup = false;
  bool threadExit = false;
  bool threadRtEnd = false;
};
Options options;
int32_t screen = kNoScreen;
bool looping = false;

void say(const char* line) {
  [[maybe_unused]] const ssize_t written = write(STDOUT_FILENO, line, std::strlen(line));
}

struct TornDown {
  TornDown() = default;
  TornDown(const TornDown&) = delete;
  TornDown& operator=(const TornDown&) = delete;
  ~TornDown() { say("torn down\n"); }
};
TornDown tornDown;

extern "C" void ownSigint(int) {
  say("own handler\n");
}

void asked(int32_t* veto) {
  say("asked\n");
  if (options.veto) *veto = 1;
  while (options.hang) std::this_thread::sleep_for(std::chrono::hours(1));
}

void quit() {
  say("quit\n");
}

void update(float, int32_t, InputEvent*) {
  if (looping) return;
  looping = true;
  say("looping\n");
  if (options.threadExit || options.threadRtEnd) {
    std::thread([] {
      std::this_thread::sleep_for(kThreadEndDelay);
      if (options.threadExit) std::exit(kThreadEndStatus);
      rtEnd(kThreadEndStatus);
    }).detach();
  }
}

void init() {
  screen = addScreen();
  screens[screen].onUpdate += update;
  showScreen(screen);
}

}  // namespace

int main(int argc, char** argv) {
  rtStart(argc, argv);
  for (int i = 1; i < argc; ++i) {
    const std::string_view option = argv[i];
    options.veto |= option == "veto";
    options.hang |= option == "hang";
    options.fullscreen |= option == "fullscreen";
    options.ownSigint |= option == "own-sigint";
    options.ignoreSighup |= option == "ignore-sighup";
    options.threadExit |= option == "thread-exit";
    options.threadRtEnd |= option == "thread-rtend";
  }
  if (options.ownSigint) signal(SIGINT, ownSigint);
  if (options.ignoreSighup) signal(SIGHUP, SIG_IGN);
  onInit += init;
  onQuitQuery += asked;
  onQuit += quit;
  engineStart(640, 480, options.fullscreen ? -1 : 0, WindowFlags::NoSwitch);
  rtEnd(1);
}

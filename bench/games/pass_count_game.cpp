// The pass counter for the figures under Wine and in the browser: the demo's screen, whose update
// handler also counts the main loop's passes and writes "<seconds> <passes>" to standard output
// about once a second (rtTimer's seconds, passes so far), so that the pass period is counted where
// it happens instead of guessed from a thread's wake-ups. Runs on engine::win32, and on
// engine::web.
#include <cstdio>

#include <engine/engine.h>

namespace {

// How often a count line is written: often enough for a 5 s measure to start and end
// within a second of its bounds, seldom enough to cost nothing against the passes.
constexpr double kReportSeconds = 1.0;

int64_t passes = 0;       // engine's thread only
double nextReport = 0.0;  // engine's thread only

void counterShown() {
  rtPrintText(0, "main screen shown", PrintMask::Newline);
}

void counterUpdate(float /*elapsed*/, int32_t /*kind*/, InputEvent* /*event*/) {
  ++passes;
  const double now = rtTimer();
  if (now < nextReport) return;
  nextReport = now + kReportSeconds;
  std::printf("%.6f %lld\n", now, static_cast<long long>(passes));
  std::fflush(stdout);
}

void counterInit() {
  const int32_t screen = addScreen();
  screens[screen].onShow += counterShown;
  screens[screen].onUpdate += counterUpdate;
  showScreen(screen);
}

const bool kRegistered = (onInit += counterInit, true);

}  // namespace

int main(int argc, char** argv) {
  rtStart(argc, argv);
  engineStart(640, 480, 0, WindowFlags::NoSwitch);
  rtEnd(1);
}

// The main loop: one event per pass, window-level events to the global lists, the current
// screen's onUpdate on every pass, the frame buffer held except for the sleep. A window
// opened with WindowFlags::FramePaced lengthens the sleep of a pass that took no event to
// the window's next frame (gfxSleepFramePaced); otherwise every pass sleeps 1 ms.
#include <engine/engine.h>

namespace {
// Kind argument for passes without an event and for kinds update handlers do not see.
constexpr int32_t kNoKind = -1;
// Each pass sleeps this long with the frame buffer released, so the loop never spins and the
// window thread gets its turn.
constexpr int32_t kPassSleepMs = 1;
constexpr int32_t kPlainSleep = 1;  // rtSleep mode: not cut short by input
// gfxUnlock rows meaning the whole screen.
constexpr int32_t kAllRows = -1;

// Runs what the event's kind asks of the engine and returns the kind argument for onUpdate.
int32_t dispatch(int32_t kind) {
  // Signed on purpose: kinds below 1, which the platform never produces, pass as they are.
  if (kind < EventKind::DoubleClick) return kind;
  switch (kind) {
    case EventKind::MouseEnter:
      onMouseEnter.invoke();
      break;
    case EventKind::MouseLeave:
      onMouseLeave.invoke();
      break;
    case EventKind::FocusGained:
      onFocusGained.invoke();
      break;
    case EventKind::FocusLost:
      onFocusLost.invoke();
      break;
    case EventKind::CloseRequest:
      static_cast<void>(requestQuit(0));
      break;
    case EventKind::HorizontalWheel:
      return kind;
    default:
      break;
  }
  return kNoKind;
}
}  // namespace

void runMainLoop() {
  if (loopRunning != 0) return;
  if (currentScreen < 0) return;
  double previousReading = rtTimer();
  InputEvent event{};
  loopRunning = -1;
  onLoopStart.invoke();
  // After onLoopStart: a quit it accepted does not stop the loop.
  keepLooping = -1;
  gfxLock();
  do {
    const double reading = rtTimer();
    const float elapsed = static_cast<float>(reading - previousReading);
    previousReading = reading;
    const bool took = gfxPollEvent(&event) != 0;
    const int32_t kind = took ? dispatch(event.kind) : kNoKind;
    // Read after the dispatch: a window-event handler's switch counts in this pass.
    screens[currentScreen].onUpdate.invoke(elapsed, kind, &event);
    gfxUnlock(kAllRows, kAllRows);
    // A pass that took an event sleeps 1 ms alone, so that waiting events come at the full
    // pass rate.
    if (took || gfxSleepFramePaced(kPassSleepMs) == 0) {
      rtSleep(kPassSleepMs, kPlainSleep);
    }
    gfxLock();
  } while (keepLooping != 0);
  gfxUnlock(kAllRows, kAllRows);
}

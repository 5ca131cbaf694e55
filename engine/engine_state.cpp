// The engine's one state object, the order in which it is built and torn down, and the
// hooks that watch or repeat that (engine_testing.h).
#include <memory>

#include <engine/engine.h>

#include "engine/engine_testing.h"

namespace {
// Static initialisation priority of the engine's state: after the runtime's own state (101),
// which must outlive it, and before every ordinary static object, so that game code may
// register handlers from its static initialisers and the teardown runs after theirs.
constexpr int kEngineInitPriority = 200;

// Told of every list as its destruction begins; null but in tests.
void (*teardownObserver)(const void* list) = nullptr;
}  // namespace

EngineState engine __attribute__((init_priority(kEngineInitPriority)));

namespace eng {

void handler_list_detail::teardownBegins(const void* list) noexcept {
  if (teardownObserver != nullptr) teardownObserver(list);
}

void engineObserveListTeardown(void (*observer)(const void* list)) {
  teardownObserver = observer;
}

void engineReset() {
  teardownObserver = nullptr;
  std::destroy_at(&engine);
  std::construct_at(&engine);
}

bool engineListRunning() {
  for (const ActionList* list : {&onInit, &onQuit, &onLoopStart, &onMouseEnter, &onMouseLeave,
                                 &onFocusGained, &onFocusLost}) {
    if (list->busy()) return true;
  }
  if (onQuitQuery.busy()) return true;
  for (int32_t i = 0; i < screens.size(); ++i) {
    const Screen& screen = screens[i];
    if (screen.onShow.busy() || screen.onSwitch.busy() || screen.intHandlers.busy() ||
        screen.intPairHandlers.busy() || screen.onUpdate.busy()) {
      return true;
    }
  }
  return false;
}

void engineEndLoop() {
  keepLooping = 0;
}

}  // namespace eng

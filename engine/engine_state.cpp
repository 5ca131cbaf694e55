// The engine's one state object and the order in which it is built and torn down.
#include <engine/engine.h>

namespace {
// Static initialisation priority of the engine's state: after the runtime's own state (101),
// which must outlive it, and before every ordinary static object, so that game code may
// register handlers from its static initialisers and the teardown runs after theirs.
constexpr int kEngineInitPriority = 200;
}  // namespace

EngineState engine __attribute__((init_priority(kEngineInitPriority)));

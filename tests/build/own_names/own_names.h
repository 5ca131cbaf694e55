// A game whose own code uses names that the engine's internals once had at global scope (a
// clock function, an event queue, a frame buffer), with the engine's old signatures: linked
// with any driver, both must keep their own. Engine's thread.
#pragma once

#include <string>

// The top row the game prints when its names and the engine's were kept apart.
inline const std::string kOwnNamesApart = "own names: the game's and the engine's apart";

// Registers the game's one screen in onInit, as a game's main does.
void ownNamesInit();

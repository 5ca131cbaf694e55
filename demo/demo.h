// The demo game: one screen that prints "main screen shown" and then a line of four numbers
// (x, y, dx, dy) per mouse move. Everything runs on the engine's thread.
#pragma once

#include <cstdint>

#include <engine/engine.h>

// Index of the demo's one screen; set by demoInit.
extern int32_t mainScreen;

// Adds demoInit to onInit. Runs once during process start, from a static initialiser.
void demoRegister();

// onInit handler: adds the main screen, registers its handlers and shows it, which runs the
// main loop until the game quits.
void demoInit();

// onShow handler of the main screen.
void mainScreenShown();

// onUpdate handler of the main screen: prints the record's x, y, dx, dy when the pass took a
// mouse move (kind argument 4; the record alone would still hold the last move).
void mainScreenUpdate(float elapsedSeconds, int32_t kind, InputEvent* event);

/// @file
/// The window's title. It starts as the program file's name (gfxOpenWindow).
///
/// Thread rule: any thread (a game's own too), at any time. Calls from several threads take
/// turns, and the window shows the last one made. Called before the window opens, the window
/// opens with this title instead.
#pragma once

#include <string_view>

/// Shows title (UTF-8) as the window's title: the title bar on the desktop, the page's title
/// in a browser. Bytes that are not UTF-8 show as U+FFFD; a NUL byte ends the title. An empty
/// title set before the window opens leaves it the program's name.
void windowSetTitle(std::string_view title);

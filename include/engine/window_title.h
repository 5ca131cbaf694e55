/// @file
/// The window's title. It starts as the program file's name (gfxOpenWindow).
///
/// Thread rule: the engine's thread, at any time. Called before the window opens, the window
/// opens with this title instead.
#pragma once

#include <string_view>

/// Shows title (UTF-8) as the window's title: the title bar on the desktop, the page's title
/// in a browser.
void windowSetTitle(std::string_view title);

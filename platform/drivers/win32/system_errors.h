// Reports of failed system calls that say what was being done, which call failed and the
// system's own words for why (FormatMessage), so that a player's "could not be opened" line
// names the error instead of a bare number.
//
// Thread rule: plain functions; any thread (GetLastError is per thread: read it on the thread
// whose call failed, before any other call).
#pragma once

#include <windows.h>

#include <string>

namespace eng::win32 {

// The system's text for error, in UTF-8, without the full stop and line end it ends with;
// empty when the system has none.
std::string systemMessage(DWORD error);

// "creating the window: CreateWindowEx failed: Invalid window handle (error 1400)". An error
// of 0 is a call that failed without saying why: the text says so. Where the system has no
// display to show a window on (under Wine: no X server reached), the text ends saying that.
std::string failureText(const char* doing, const char* call, DWORD error);

}  // namespace eng::win32

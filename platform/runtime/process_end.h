// How the process ends when the end does not come from the engine's thread through rtEnd:
// another thread ends it (a game's own thread, a platform library giving up on its window
// thread), or a signal does. The window services use these; games use rtEnd.
//
// Thread rule: any thread. Exactly one thread runs the exit sequence; whoever comes second
// waits for it to end the process (or, when it is that thread itself, ends it at once).
#pragma once

#include <cstdint>
#include <string_view>

namespace eng {

// For an exit step (std::exit has been called on this thread): takes the exit sequence for
// the calling thread, true when it is this thread's (now or already), false while another
// thread runs it. An end asked for inside it then stops the process at once.
bool rtClaimExitSequence();

// Whether another thread has begun to end the process.
bool rtEndingElsewhere();

// Another thread runs the exit sequence and ends this thread with the process: waits for it.
[[noreturn]] void rtWaitForEnd();

// Ends the process through the exit sequence, as rtEnd does, with line (one line, ended by
// "\n") as the last word on standard error, written by the runtime's last step as a report
// is. With signal not 0 the process is then ended by that signal, its default action, so
// that its parent learns what ended it (a shell ends a script on Ctrl+C only so); status is
// the fallback. An earlier pending report stands.
[[noreturn]] void rtEndWithReport(int32_t status, std::string_view line, int signal);

// The exit sequence cannot go on (the engine's thread does not stop): writes the pending
// report and ends the process now, by the pending signal or with the status of the end
// under way (1 when the end came from a plain exit() whose status is not known).
[[noreturn]] void rtEndNow();

// Writes text to standard error at once, all of it, without stdio's buffer or lock.
void rtWriteStandardError(std::string_view text);

}  // namespace eng

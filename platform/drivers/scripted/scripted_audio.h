// The scripted driver's sound as its window half sees it.
//
// Thread rule: the engine's (the test's) thread.
#pragma once

namespace eng {

// At every poll: mixes what the engine's clock says has played since the output opened.
void scriptedAudioPoll();

// scripted::reset's part, after the sound front end's reset closed the output: the device present
// at its own rate, the capture forgotten.
void scriptedAudioReset();

}  // namespace eng

// How the web driver keeps a browser's output fed from the mixer, in either program: at each
// turn of its output side it is told whether the page's AudioWorklet plays (the context
// runs), how many frames it holds that it has not played yet, and how many it has played as
// silence for want of them. While it plays, blocks are pulled until it holds the fill level,
// which starts low (latency) and grows by a block each time the worklet went short, up to a
// limit: browsers render in bursts of their own size (Firefox several quanta at once),
// which the fill must cover. While it does not play (before the first key or pointer
// press, or a context the browser suspended), every sound moves on in real time unheard, as
// with a device gone, so that nothing old is heard when it starts.
//
// Plain C++ (no emscripten), so that the native tests check it.
//
// Thread rule: one output side at a time: the driver's own thread with threads, the page's
// turns on the main thread without; start before the first turn, while no turn runs.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/audio/audio_driver.h"

namespace eng::web {

class AudioFeed {
 public:
  // Where pulled frames go: the shared ring, or a message to the worklet.
  class Sink {
   public:
    virtual ~Sink() = default;
    virtual void write(const float* stereo, int32_t frames) = 0;
  };

  // Pulls blockFrames at a time from source at rate, keeping fillFrames or more with the
  // worklet while it plays, and up to maxFillFrames once it went short. now: seconds on any
  // steady clock, the same at every turn.
  void start(AudioSource& source, int32_t rate, int32_t blockFrames, int32_t fillFrames,
             int32_t maxFillFrames, double now);

  // One turn; missing is the worklet's count of frames it played as silence, ever. Returns
  // the frames written to sink.
  int32_t turn(bool playing, int64_t held, int64_t missing, double now, Sink& sink);

  // Frames moved on unheard so far.
  int64_t skippedFrames() const { return skipped_; }
  // The fill level now.
  int32_t fillFrames() const { return fillFrames_; }

 private:
  AudioSource* source_ = nullptr;
  int32_t rate_ = 0;
  int32_t blockFrames_ = 0;
  int32_t fillFrames_ = 0;
  int32_t maxFillFrames_ = 0;
  int64_t missing_ = 0;  // the worklet's count at the last turn
  std::vector<float> block_;
  // While not playing: when that began, and the frames skipped since.
  bool silentSpell_ = true;
  double silentSince_ = 0;
  int64_t silentSkipped_ = 0;
  int64_t skipped_ = 0;
};

}  // namespace eng::web

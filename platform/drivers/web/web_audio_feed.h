// How the web driver keeps a browser's output fed from the mixer, in either program: at each
// turn of its output side it is told whether the page's AudioWorklet plays (the context
// runs) and how many frames it holds that it has not played yet. While it plays, blocks are
// pulled until it holds the fill level; while it does not (before the first key or pointer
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
  // worklet while it plays. now: seconds on any steady clock, the same at every turn.
  void start(AudioSource& source, int32_t rate, int32_t blockFrames, int32_t fillFrames,
             double now);

  // One turn; returns the frames written to sink.
  int32_t turn(bool playing, int64_t held, double now, Sink& sink);

  // Frames moved on unheard so far.
  int64_t skippedFrames() const { return skipped_; }

 private:
  AudioSource* source_ = nullptr;
  int32_t rate_ = 0;
  int32_t blockFrames_ = 0;
  int32_t fillFrames_ = 0;
  std::vector<float> block_;
  // While not playing: when that began, and the frames skipped since.
  bool silentSpell_ = true;
  double silentSince_ = 0;
  int64_t silentSkipped_ = 0;
  int64_t skipped_ = 0;
};

}  // namespace eng::web

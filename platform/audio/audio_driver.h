// What a sound driver implements. The front end (audio_services.cpp) implements every
// audio* call once: the checks, the one mixer (mixer.h) and its lock, the voices, music and
// queue, and what no device means. A driver only plays what it pulls:
//
//   open   find the platform's output, start pulling blocks from the source
//   close  stop pulling and give the output back
//   on     whether the device plays now (false while it is gone)
//
// Pulling is the driver's whole contact with the mixer: its output side (a callback of the
// platform's, a thread of its own, a pump that keeps a browser's ring or message port fed)
// calls AudioSource::pull for the next block of stereo float frames at the output's rate,
// whenever it wants them. Nothing there calls game code, and nothing there waits on the
// engine's thread but for the mixer's short lock; the frame lock is never taken.
//
// A program links exactly one driver library, whose sound half defines activeAudioDriver()
// (engine::scripted's plays into memory, engine::web's into the page's AudioWorklet).
#pragma once

#include <cstdint>
#include <string>

// A driver keeps its one instance in an Immortal, which outlives the exit step.
#include "platform/window/immortal.h"

namespace eng {

// The engine's clock as a device keeps time by it: what rtTimer reads, but as none of the
// game's readings, so a recording or a replay of the game's play (replay_hooks.h) leaves it
// alone. The engine's thread, as rtTimer.
double audioDeviceClock();

// The mixer as a driver's output side sees it.
class AudioSource {
 public:
  virtual ~AudioSource() = default;
  // The output side, one thread at a time: writes the next frames stereo float frames
  // (left, right, -1 ... 1) at the opened rate. Takes the mixer's lock for as long as the
  // mixing takes; never waits for anything else.
  virtual void pull(float* stereo, int32_t frames) = 0;
  // The output side, while its device is gone: moves every sound on by frames, as if
  // played, so that nothing waits to be heard when the device comes back.
  virtual void skip(int32_t frames) = 0;
};

struct AudioRequest {
  int32_t rate = 0;         // frames a second; 0: the device's own
  int32_t blockFrames = 0;  // frames of one pull, kMinAudioBlockFrames ... kMaxAudioBlockFrames
};

struct AudioOpened {
  int32_t rate = 0;         // the rate pulled at
  int32_t blockFrames = 0;  // the frames of one pull, as the platform asks them (for reports)
  std::string device;       // the platform's name for it, when it has one
};

class AudioDriver {
 public:
  AudioDriver() = default;
  virtual ~AudioDriver() = default;
  AudioDriver(const AudioDriver&) = delete;
  AudioDriver& operator=(const AudioDriver&) = delete;

  // Engine's thread, closed. Opens the output and starts pulling from source, which
  // outlives it; false when there is no device, with nothing left running and nothing
  // written to standard error. opened tells what was opened.
  virtual bool open(const AudioRequest& request, AudioSource& source, AudioOpened& opened) = 0;

  // Engine's thread or the exit step. Stops pulling; returns once no pull runs or will.
  // Nothing when closed.
  virtual void close() = 0;

  // Any thread: whether the device plays now (open, and not gone).
  virtual bool on() const = 0;
};

// The one sound driver of this program. Defined by the driver library the program links.
AudioDriver& activeAudioDriver();

}  // namespace eng

// One way the Win32 driver's sound reaches the system (wasapi_output.h, waveout_output.h):
// a thread of its own that pulls the mixer's blocks into the system's buffers.
//
// Thread rule: start and stop on the engine's thread or the device watch's (never two at
// once); failed on any thread.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/audio/audio_driver.h"

namespace eng {

class AudioOutput {
 public:
  virtual ~AudioOutput() = default;
  // Opens the default output at rate (0: the device's own) and starts pulling from source,
  // blockFrames at a time where the system lets the program choose. Returns the rate pulled
  // at, 0 when there is no device (nothing left running then); blockFrames is set to the
  // frames of one pull.
  virtual int32_t start(int32_t rate, AudioSource& source, int32_t& blockFrames) = 0;
  // Stops pulling and gives the device back; returns once no pull runs.
  virtual void stop() = 0;
  // Whether the device went away or stopped taking samples since start.
  virtual bool failed() const = 0;
};

// WASAPI, shared and event-driven.
std::unique_ptr<AudioOutput> makeWasapiOutput();
// waveOut, where WASAPI gives no device.
std::unique_ptr<AudioOutput> makeWaveOutOutput();

}  // namespace eng

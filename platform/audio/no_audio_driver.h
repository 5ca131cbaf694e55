// The sound half of a driver whose platform has no output (yet): every open finds no
// device, so every audio* call does nothing, as with no sound card.
//
// Thread rule: any thread; it keeps no state.
#pragma once

#include "platform/audio/audio_driver.h"

namespace eng {

class NoAudioDriver final : public AudioDriver {
 public:
  bool open(const AudioRequest&, AudioSource&, AudioOpened&) override { return false; }
  void close() override {}
  bool on() const override { return false; }
};

}  // namespace eng

// The Win32 driver's sound half.
#include "platform/audio/no_audio_driver.h"
#include "platform/window/immortal.h"

eng::AudioDriver& eng::activeAudioDriver() {
  static Immortal<NoAudioDriver> instance;
  return instance.get();
}

// The web driver's sound half: no output yet, so a page plays no sound and every audio*
// call does nothing (the game runs as with no sound card).
#include "platform/audio/no_audio_driver.h"

eng::AudioDriver& eng::activeAudioDriver() {
  static eng::Immortal<NoAudioDriver> instance;
  return instance.get();
}

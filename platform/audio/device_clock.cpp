// audioDeviceClock: the runtime's clock before a replay's tap.
#include "platform/audio/audio_driver.h"
#include "platform/runtime/replay_hooks.h"

namespace eng {

double audioDeviceClock() {
  return rtClockUntapped();
}

}  // namespace eng

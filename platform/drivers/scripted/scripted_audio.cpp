// The scripted driver's sound: an output with no device that mixes when the test or the
// engine's clock says (scripted_audio.h), into memory.
//
// Thread rule: the engine's (the test's) thread only; the pulls happen there too.
#include <engine/audio.h>
#include <engine/rt.h>
#include <engine/scripted_audio.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/audio/audio_driver.h"
#include "platform/drivers/scripted/scripted_audio.h"

namespace {

class ScriptedAudio final : public eng::AudioDriver {
 public:
  bool open(const eng::AudioRequest& request, eng::AudioSource& source,
            eng::AudioOpened& opened) override {
    if (!present) return false;
    source_ = &source;
    rate_ = request.rate != 0 ? request.rate : deviceRate;
    blockFrames_ = request.blockFrames;
    opened.rate = rate_;
    opened.blockFrames = request.blockFrames;
    opened.device = "scripted";
    openedAt_ = eng::audioDeviceClock();
    played_ = 0;
    capture.clear();
    return true;
  }

  void close() override { source_ = nullptr; }

  bool on() const override { return source_ != nullptr && !lost; }

  void advance(int64_t frames) {
    if (source_ == nullptr) return;
    played_ += frames;
    std::vector<float> block(2 * static_cast<size_t>(blockFrames_));
    while (frames > 0) {
      const auto piece = static_cast<int32_t>(std::min<int64_t>(frames, blockFrames_));
      if (lost) {
        source_->skip(piece);
      } else {
        source_->pull(block.data(), piece);
        const auto room = scripted::kMaxCaptureFrames - static_cast<int64_t>(capture.size() / 2);
        const auto kept = static_cast<size_t>(std::clamp<int64_t>(room, 0, piece));
        capture.insert(capture.end(), block.begin(),
                       block.begin() + static_cast<std::ptrdiff_t>(2 * kept));
      }
      frames -= piece;
    }
  }

  // Up to the frames the engine's clock says have gone by since the open.
  void followClock() {
    if (source_ == nullptr) return;
    const auto due =
        static_cast<int64_t>(std::floor((eng::audioDeviceClock() - openedAt_) * rate_));
    if (due > played_) advance(due - played_);
  }

  bool present = true;
  int32_t deviceRate = scripted::kAudioDeviceRate;
  bool lost = false;
  std::vector<float> capture;

 private:
  eng::AudioSource* source_ = nullptr;
  int32_t rate_ = 0;
  int32_t blockFrames_ = kDefaultAudioBlockFrames;  // the game's, as a device would pull
  double openedAt_ = 0;
  int64_t played_ = 0;  // frames pulled or skipped since the open
};

ScriptedAudio& scriptedAudio() {
  static eng::Immortal<ScriptedAudio> instance;
  return instance.get();
}

}  // namespace

eng::AudioDriver& eng::activeAudioDriver() {
  return scriptedAudio();
}

namespace eng {

void scriptedAudioPoll() {
  scriptedAudio().followClock();
}

void scriptedAudioReset() {
  ScriptedAudio& audio = scriptedAudio();
  audio.present = true;
  audio.deviceRate = scripted::kAudioDeviceRate;
  audio.lost = false;
  audio.capture.clear();
  audio.capture.shrink_to_fit();
}

}  // namespace eng

namespace scripted {

void setAudioDevice(bool present, int32_t rate) {
  scriptedAudio().present = present;
  scriptedAudio().deviceRate = rate;
}

void loseAudioDevice() {
  scriptedAudio().lost = true;
}

void restoreAudioDevice() {
  scriptedAudio().lost = false;
}

void audioAdvance(int64_t frames) {
  scriptedAudio().advance(frames);
}

const std::vector<float>& audioCapture() {
  return scriptedAudio().capture;
}

void audioClearCapture() {
  scriptedAudio().capture.clear();
}

}  // namespace scripted

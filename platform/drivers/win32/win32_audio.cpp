// The Win32 driver's sound half: WASAPI (wasapi_output.cpp), or waveOut where WASAPI gives
// no device (waveout_output.cpp), watched for a device that goes away (device_watch.h);
// opened again the same way, at the same rate. No device is no error, and nothing is
// written anywhere.
//
// Threads: open and close on the engine's thread; each output pulls on a thread of its own;
// the watch's thread looks at it and opens it again.
#include <memory>

#include "platform/audio/audio_driver.h"
#include "platform/audio/device_watch.h"
#include "platform/drivers/win32/audio_output.h"

namespace {

class Win32Audio final : public eng::AudioDriver, eng::DeviceWatch::Device {
 public:
  bool open(const eng::AudioRequest& request, eng::AudioSource& source,
            eng::AudioOpened& opened) override {
    source_ = &source;
    blockFrames_ = request.blockFrames;
    rate_ = startAny(request.rate, opened);
    if (rate_ == 0) return false;
    opened.rate = rate_;
    watch_.start(*this, source, rate_);
    return true;
  }

  void close() override {
    watch_.stop();
    if (output_ != nullptr) output_->stop();
    output_.reset();
  }

  bool on() const override { return watch_.on(); }

  // The watch's side.
  bool lost() override { return output_->failed(); }
  void shut() override { output_->stop(); }
  bool reopen() override {
    eng::AudioOpened opened;
    return startAny(rate_, opened) != 0;
  }

 private:
  // WASAPI, else waveOut; the rate pulled at, 0 when neither has a device.
  int32_t startAny(int32_t rate, eng::AudioOpened& opened) {
    int32_t block = blockFrames_;
    output_ = eng::makeWasapiOutput();
    int32_t got = output_->start(rate, *source_, block);
    opened.device = "WASAPI";
    if (got == 0) {
      block = blockFrames_;
      output_ = eng::makeWaveOutOutput();
      got = output_->start(rate, *source_, block);
      opened.device = "waveOut";
    }
    if (got == 0) output_.reset();
    opened.blockFrames = block;
    return got;
  }

  eng::AudioSource* source_ = nullptr;
  std::unique_ptr<eng::AudioOutput> output_;
  int32_t rate_ = 0;
  int32_t blockFrames_ = 0;
  eng::DeviceWatch watch_;
};

}  // namespace

eng::AudioDriver& eng::activeAudioDriver() {
  static eng::Immortal<Win32Audio> instance;
  return instance.get();
}

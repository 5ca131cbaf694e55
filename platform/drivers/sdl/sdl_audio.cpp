// The SDL driver's sound half: SDL's audio device, its callback pulling the mixer's blocks
// (stereo float frames at the device's rate or the game's) of the game's size (by default
// kDefaultAudioBlockFrames; SDL buffers one block, and asks PulseAudio to keep another), and
// the device watched (device_watch.h), so that a sound server that goes away and comes back
// brings the sound back.
//
// Nothing of the platform's reaches standard error: what SDL's audio back ends and their
// libraries write while the device is sought (ALSA's missing cards among them) is held back
// and dropped, as no device is not an error for the game.
//
// Threads: open and close on the engine's thread; SDL's audio thread calls the callback;
// the watch's thread looks at the device and opens it again. The engine's thread and the
// watch's never make SDL audio calls at once: the watch runs only between open and close.
#include <SDL.h>

#include <string>

#include <engine/audio.h>

#include "platform/audio/audio_driver.h"
#include "platform/audio/device_watch.h"
#include "platform/drivers/sdl/sdl_subsystems.h"
#include "platform/drivers/sdl/standard_error_capture.h"

namespace {

using eng::sdl::StandardErrorCapture;

// The rate of a device that does not say its own.
constexpr int kFallbackRate = 48000;

class SdlAudio final : public eng::AudioDriver, eng::DeviceWatch::Device {
 public:
  bool open(const eng::AudioRequest& request, eng::AudioSource& source,
            eng::AudioOpened& opened) override {
    source_ = &source;
    {
      // What the back ends say while they look for a device is theirs alone.
      StandardErrorCapture capture;
      {
        const auto hold = eng::sdl_subsystems::hold();
        eng::sdl_subsystems::setProcessHints();
        started_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
      }
      if (started_) {
        rate_ = request.rate != 0 ? request.rate : deviceRate();
        blockFrames_ = static_cast<Uint16>(request.blockFrames);
        device_ = openDevice();
      }
      capture.end();
    }
    if (device_ == 0) {
      stopSubsystem();
      return false;
    }
    opened.rate = rate_;
    opened.blockFrames = obtainedFrames_;
    const char* driver = SDL_GetCurrentAudioDriver();
    opened.device = driver != nullptr ? driver : "";
    watch_.start(*this, source, rate_);
    return true;
  }

  void close() override {
    watch_.stop();
    if (watch_.deviceOpen()) SDL_CloseAudioDevice(device_);
    device_ = 0;
    stopSubsystem();
  }

  bool on() const override { return watch_.on(); }

  // The watch's side.
  bool lost() override { return SDL_GetAudioDeviceStatus(device_) == SDL_AUDIO_STOPPED; }
  void shut() override { SDL_CloseAudioDevice(device_); }
  bool reopen() override {
    StandardErrorCapture capture;
    device_ = openDevice();
    capture.end();
    return device_ != 0;
  }
  // Its SDL calls left an error text of SDL's for the thread.
  void watchEnding() override { SDL_TLSCleanup(); }

 private:
  static void SDLCALL callback(void* self, Uint8* stream, int bytes) {
    static_cast<SdlAudio*>(self)->source_->pull(reinterpret_cast<float*>(stream),
                                                bytes / static_cast<int>(2 * sizeof(float)));
  }

  // The default device's own rate, where SDL tells it.
  static int deviceRate() {
    SDL_AudioSpec spec{};
    if (SDL_GetDefaultAudioInfo(nullptr, &spec, 0) == 0 && spec.freq >= kMinAudioRate &&
        spec.freq <= kMaxAudioRate) {
      return spec.freq;
    }
    return kFallbackRate;
  }

  // The default device at rate_, playing; 0 when there is none. SDL converts to whatever
  // the device takes, so the mixer's rate and format hold.
  SDL_AudioDeviceID openDevice() {
    SDL_AudioSpec want{};
    want.freq = rate_;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = blockFrames_;
    want.callback = &SdlAudio::callback;
    want.userdata = this;
    SDL_AudioSpec got{};
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &got, 0);
    if (device != 0) {
      obtainedFrames_ = got.samples;
      SDL_PauseAudioDevice(device, 0);
    }
    return device;
  }

  void stopSubsystem() {
    if (!started_) return;
    const auto hold = eng::sdl_subsystems::hold();
    eng::sdl_subsystems::stop(SDL_INIT_AUDIO);
    started_ = false;
  }

  eng::AudioSource* source_ = nullptr;  // set before the device starts
  SDL_AudioDeviceID device_ = 0;
  int rate_ = 0;
  Uint16 blockFrames_ = kDefaultAudioBlockFrames;
  int obtainedFrames_ = 0;
  bool started_ = false;
  eng::DeviceWatch watch_;
};

}  // namespace

eng::AudioDriver& eng::activeAudioDriver() {
  static eng::Immortal<SdlAudio> instance;
  return instance.get();
}

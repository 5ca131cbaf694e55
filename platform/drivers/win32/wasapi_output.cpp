// The Win32 driver's first way out: WASAPI in shared mode, event-driven, 32-bit float
// stereo, a buffer of two of the game's blocks. The system signals each time its buffer has
// room; the thread fills that room with the mixer's next frames. A device that goes away (its
// client invalidated), or that stops signalling, is a failure the device watch acts on. XAudio2 is
// not used: under Wine with no sound server it crashes where this fails cleanly.
#include <windows.h>

#include <audioclient.h>
#include <avrt.h>
#include <mmdeviceapi.h>

#include <atomic>
#include <future>
#include <thread>

#include "platform/drivers/win32/audio_output.h"

namespace eng {

namespace {

// Not in every toolchain's headers: the system converts the format and rate given to its
// own, at its usual quality.
constexpr DWORD kAutoConvertPcm = 0x80000000;
constexpr DWORD kConvertAtDefaultQuality = 0x08000000;
// A device that has not asked for samples for this long is taken as gone: every real one
// asks every few milliseconds.
constexpr DWORD kSilentDeviceMs = 2000;
constexpr int32_t kChannels = 2;
// WASAPI counts time in units of 100 ns.
constexpr int64_t kHundredNsPerSecond = 10000000;

template <typename T>
void release(T*& object) {
  if (object != nullptr) object->Release();
  object = nullptr;
}

class WasapiOutput final : public AudioOutput {
 public:
  int32_t start(int32_t rate, AudioSource& source, int32_t& blockFrames) override {
    stop();
    failed_.store(false);
    stopEvent_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (stopEvent_ == nullptr) return 0;
    std::promise<int32_t> opened;
    std::future<int32_t> result = opened.get_future();
    const int32_t block = blockFrames;
    thread_ = std::thread([this, rate, block, &source, answer = std::move(opened)]() mutable {
      run(rate, block, source, answer);
    });
    const int32_t got = result.get();
    if (got == 0) {
      thread_.join();
      CloseHandle(stopEvent_);
      stopEvent_ = nullptr;
      return 0;
    }
    blockFrames = blockFrames_;
    return got;
  }

  void stop() override {
    if (!thread_.joinable()) return;
    SetEvent(stopEvent_);
    thread_.join();
    CloseHandle(stopEvent_);
    stopEvent_ = nullptr;
  }

  bool failed() const override { return failed_.load(); }

 private:
  // The whole life of one open device, on its own thread: COM objects stay with the thread
  // that made them.
  void run(int32_t rate, int32_t block, AudioSource& source, std::promise<int32_t>& opened) {
    const bool com = SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED));
    IMMDeviceEnumerator* enumerator = nullptr;
    IMMDevice* device = nullptr;
    IAudioClient* client = nullptr;
    IAudioRenderClient* render = nullptr;
    HANDLE ready = nullptr;
    UINT32 bufferFrames = 0;
    int32_t playing = 0;
    if (SUCCEEDED(CoCreateInstance(__uuidof(MMDeviceEnumerator), nullptr, CLSCTX_ALL,
                                   __uuidof(IMMDeviceEnumerator),
                                   reinterpret_cast<void**>(&enumerator))) &&
        SUCCEEDED(enumerator->GetDefaultAudioEndpoint(eRender, eConsole, &device)) &&
        SUCCEEDED(device->Activate(__uuidof(IAudioClient), CLSCTX_ALL, nullptr,
                                   reinterpret_cast<void**>(&client)))) {
      playing = initialize(client, rate, block);
    }
    if (playing != 0) {
      ready = CreateEventW(nullptr, FALSE, FALSE, nullptr);
      if (ready == nullptr || FAILED(client->SetEventHandle(ready)) ||
          FAILED(client->GetBufferSize(&bufferFrames)) ||
          FAILED(client->GetService(__uuidof(IAudioRenderClient),
                                    reinterpret_cast<void**>(&render))) ||
          !fill(client, render, bufferFrames, source) || FAILED(client->Start())) {
        playing = 0;
      }
    }
    blockFrames_ = static_cast<int32_t>(bufferFrames);
    opened.set_value(playing);  // the caller goes on
    if (playing != 0) {
      // Time-critical, as the system's own audio threads: a loaded machine must not starve it.
      DWORD task = 0;
      HANDLE priority = AvSetMmThreadCharacteristicsW(L"Pro Audio", &task);
      const HANDLE waits[] = {stopEvent_, ready};
      for (;;) {
        const DWORD woke = WaitForMultipleObjects(2, waits, FALSE, kSilentDeviceMs);
        if (woke == WAIT_OBJECT_0) break;
        if (woke != WAIT_OBJECT_0 + 1 || !fill(client, render, bufferFrames, source)) {
          failed_.store(true);
          WaitForSingleObject(stopEvent_, INFINITE);
          break;
        }
      }
      client->Stop();
      if (priority != nullptr) AvRevertMmThreadCharacteristics(priority);
    }
    release(render);
    release(client);
    release(device);
    release(enumerator);
    if (ready != nullptr) CloseHandle(ready);
    if (com) CoUninitialize();
  }

  // Shared mode at rate, float stereo, a buffer of two blocks (the system makes it at least
  // its own period); returns the rate, 0 when the device takes neither that nor its own.
  static int32_t initialize(IAudioClient* client, int32_t rate, int32_t block) {
    WAVEFORMATEX* mix = nullptr;
    if (FAILED(client->GetMixFormat(&mix))) return 0;
    const auto own = static_cast<int32_t>(mix->nSamplesPerSec);
    CoTaskMemFree(mix);
    const int32_t want = rate != 0 ? rate : own;
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_IEEE_FLOAT;
    format.nChannels = kChannels;
    format.nSamplesPerSec = static_cast<DWORD>(want);
    format.wBitsPerSample = 32;
    format.nBlockAlign = kChannels * 4;
    format.nAvgBytesPerSec = format.nSamplesPerSec * format.nBlockAlign;
    const auto buffer =
        static_cast<REFERENCE_TIME>(2 * int64_t{block} * kHundredNsPerSecond / want);
    // The system converts the rate (and a device's other channel count) for us.
    const DWORD flags =
        AUDCLNT_STREAMFLAGS_EVENTCALLBACK | kAutoConvertPcm | kConvertAtDefaultQuality;
    if (SUCCEEDED(
            client->Initialize(AUDCLNT_SHAREMODE_SHARED, flags, buffer, 0, &format, nullptr))) {
      return want;
    }
    // A system that converts nothing still takes its own rate in stereo.
    if (want == own &&
        SUCCEEDED(client->Initialize(AUDCLNT_SHAREMODE_SHARED, AUDCLNT_STREAMFLAGS_EVENTCALLBACK,
                                     buffer, 0, &format, nullptr))) {
      return want;
    }
    return 0;
  }

  // The room the buffer has now, filled with the mixer's next frames.
  static bool fill(IAudioClient* client, IAudioRenderClient* render, UINT32 bufferFrames,
                   AudioSource& source) {
    UINT32 padding = 0;
    if (FAILED(client->GetCurrentPadding(&padding))) return false;
    const UINT32 room = bufferFrames - padding;
    if (room == 0) return true;
    BYTE* data = nullptr;
    if (FAILED(render->GetBuffer(room, &data))) return false;
    source.pull(reinterpret_cast<float*>(data), static_cast<int32_t>(room));
    return SUCCEEDED(render->ReleaseBuffer(room, 0));
  }

  std::thread thread_;
  HANDLE stopEvent_ = nullptr;
  std::atomic<bool> failed_{false};
  int32_t blockFrames_ = 0;  // written by the thread before it answers
};

}  // namespace

std::unique_ptr<AudioOutput> makeWasapiOutput() {
  return std::make_unique<WasapiOutput>();
}

}  // namespace eng

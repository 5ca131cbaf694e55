// The Win32 driver's fallback: waveOut, 16-bit stereo through the wave mapper (which
// converts to the device), a few buffers in turn that its thread refills as the system
// hands them back.
#include <windows.h>

#include <mmsystem.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include <engine/audio.h>

#include "platform/drivers/win32/audio_output.h"

namespace eng {

namespace {

// Buffers in turn, each of the game's block size: the system plays one while the others
// wait (4 x 10.7 ms at 48 kHz by default).
constexpr int32_t kBuffers = 4;
// waveOut tells no rate of the device's: this one every device takes.
constexpr int32_t kDefaultRate = 48000;
constexpr int32_t kChannels = 2;
// As for WASAPI: a device that hands no buffer back for this long is gone.
constexpr DWORD kSilentDeviceMs = 2000;

class WaveOutOutput final : public AudioOutput {
 public:
  int32_t start(int32_t rate, AudioSource& source, int32_t& blockFrames) override {
    stop();
    frames_ = blockFrames;
    failed_.store(false);
    const int32_t want = rate != 0 ? rate : kDefaultRate;
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = kChannels;
    format.nSamplesPerSec = static_cast<DWORD>(want);
    format.wBitsPerSample = 16;
    format.nBlockAlign = kChannels * 2;
    format.nAvgBytesPerSec = format.nSamplesPerSec * format.nBlockAlign;
    done_ = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    stopEvent_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (done_ == nullptr || stopEvent_ == nullptr ||
        waveOutOpen(&wave_, WAVE_MAPPER, &format, reinterpret_cast<DWORD_PTR>(done_), 0,
                    CALLBACK_EVENT) != MMSYSERR_NOERROR) {
      wave_ = nullptr;
      closeEvents();
      return 0;
    }
    samples_.assign(static_cast<size_t>(kBuffers) * frames_ * kChannels, 0);
    mixed_.assign(static_cast<size_t>(frames_) * kChannels, 0.0f);
    for (int32_t i = 0; i < kBuffers; ++i) {
      WAVEHDR& header = headers_[i];
      header = WAVEHDR{};
      header.lpData =
          reinterpret_cast<LPSTR>(samples_.data() + static_cast<size_t>(i) * frames_ * kChannels);
      header.dwBufferLength = frames_ * format.nBlockAlign;
      waveOutPrepareHeader(wave_, &header, sizeof header);
      header.dwFlags |= WHDR_DONE;  // free to fill
    }
    thread_ = std::thread([this, &source] { run(source); });
    return want;
  }

  void stop() override {
    if (!thread_.joinable()) return;
    SetEvent(stopEvent_);
    thread_.join();
    waveOutReset(wave_);
    for (WAVEHDR& header : headers_) waveOutUnprepareHeader(wave_, &header, sizeof header);
    waveOutClose(wave_);
    wave_ = nullptr;
    closeEvents();
  }

  bool failed() const override { return failed_.load(); }

 private:
  void run(AudioSource& source) {
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL);
    const HANDLE waits[] = {stopEvent_, done_};
    bool ok = refill(source);
    while (ok) {
      const DWORD woke = WaitForMultipleObjects(2, waits, FALSE, kSilentDeviceMs);
      if (woke == WAIT_OBJECT_0) return;
      ok = woke == WAIT_OBJECT_0 + 1 && refill(source);
    }
    failed_.store(true);
    WaitForSingleObject(stopEvent_, INFINITE);
  }

  // Every buffer the system has handed back, filled and handed to it again.
  bool refill(AudioSource& source) {
    for (WAVEHDR& header : headers_) {
      if ((header.dwFlags & WHDR_DONE) == 0) continue;
      source.pull(mixed_.data(), frames_);
      auto* out = reinterpret_cast<int16_t*>(header.lpData);
      for (size_t i = 0; i < mixed_.size(); ++i) {
        out[i] = static_cast<int16_t>(std::lround(std::clamp(mixed_[i], -1.0f, 1.0f) * 32767.0f));
      }
      header.dwFlags &= ~static_cast<DWORD>(WHDR_DONE);
      if (waveOutWrite(wave_, &header, sizeof header) != MMSYSERR_NOERROR) return false;
    }
    return true;
  }

  void closeEvents() {
    if (done_ != nullptr) CloseHandle(done_);
    if (stopEvent_ != nullptr) CloseHandle(stopEvent_);
    done_ = stopEvent_ = nullptr;
  }

  HWAVEOUT wave_ = nullptr;
  HANDLE done_ = nullptr;
  HANDLE stopEvent_ = nullptr;
  WAVEHDR headers_[kBuffers] = {};
  std::vector<int16_t> samples_;
  std::vector<float> mixed_;                   // the thread's
  int32_t frames_ = kDefaultAudioBlockFrames;  // of each buffer
  std::thread thread_;
  std::atomic<bool> failed_{false};
};

}  // namespace

std::unique_ptr<AudioOutput> makeWaveOutOutput() {
  return std::make_unique<WaveOutOutput>();
}

}  // namespace eng

// The sound benchmark's bare Windows reference (audio_bench.cpp drives it under Wine): the
// default device through WASAPI, shared and event-driven, 32-bit float stereo at 48000
// frames a second, the buffer the system gives, filled on every signal by a thread that
// writes the click or tone itself. The same protocol as sound_player.cpp: "ready <rate>",
// then "c" a click, "t" a tone, "q" quits.
#include <windows.h>

#include <audioclient.h>
#include <mmdeviceapi.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <thread>
#include <vector>

namespace {

constexpr int kRate = 48000;

std::vector<float> sine(double hertz, int frames) {
  std::vector<float> samples(static_cast<size_t>(frames));
  for (int i = 0; i < frames; ++i) {
    samples[i] = static_cast<float>(0.5 * std::sin(2 * std::numbers::pi * hertz * i / kRate));
  }
  return samples;
}

const std::vector<float> click = sine(1000, kRate / 100);
const std::vector<float> tone = sine(440, 3 * kRate);
std::atomic<const std::vector<float>*> asked{nullptr};
std::atomic<bool> quit{false};

}  // namespace

int main(int, char**) {  // the block frames are the system's here
  CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  IMMDeviceEnumerator* enumerator = nullptr;
  IMMDevice* device = nullptr;
  IAudioClient* client = nullptr;
  IAudioRenderClient* render = nullptr;
  WAVEFORMATEX format{WAVE_FORMAT_IEEE_FLOAT, 2, kRate, kRate * 8, 8, 32, 0};
  const HANDLE ready = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  UINT32 frames = 0;
  if (FAILED(CoCreateInstance(__uuidof(MMDeviceEnumerator), nullptr, CLSCTX_ALL,
                              __uuidof(IMMDeviceEnumerator),
                              reinterpret_cast<void**>(&enumerator))) ||
      FAILED(enumerator->GetDefaultAudioEndpoint(eRender, eConsole, &device)) ||
      FAILED(device->Activate(__uuidof(IAudioClient), CLSCTX_ALL, nullptr,
                              reinterpret_cast<void**>(&client))) ||
      FAILED(client->Initialize(AUDCLNT_SHAREMODE_SHARED,
                                AUDCLNT_STREAMFLAGS_EVENTCALLBACK | 0x80000000 | 0x08000000, 0, 0,
                                &format, nullptr)) ||
      FAILED(client->SetEventHandle(ready)) || FAILED(client->GetBufferSize(&frames)) ||
      FAILED(client->GetService(__uuidof(IAudioRenderClient), reinterpret_cast<void**>(&render)))) {
    std::printf("no device\n");
    return 3;
  }
  std::thread player([&] {
    const std::vector<float>* playing = nullptr;
    size_t at = 0;
    client->Start();
    while (!quit.load()) {
      WaitForSingleObject(ready, 200);
      if (const std::vector<float>* next = asked.exchange(nullptr)) {
        playing = next;
        at = 0;
      }
      UINT32 padding = 0;
      client->GetCurrentPadding(&padding);
      const UINT32 room = frames - padding;
      BYTE* data = nullptr;
      if (room == 0 || FAILED(render->GetBuffer(room, &data))) continue;
      auto* out = reinterpret_cast<float*>(data);
      for (UINT32 i = 0; i < room; ++i) {
        const float value = playing != nullptr && at < playing->size() ? (*playing)[at++] : 0.0f;
        out[2 * i] = value;
        out[2 * i + 1] = value;
      }
      render->ReleaseBuffer(room, 0);
    }
    client->Stop();
  });
  std::printf("ready %d\n", kRate);
  std::fflush(stdout);
  char line[16];
  while (std::fgets(line, sizeof line, stdin) != nullptr) {
    if (line[0] == 'c') asked.store(&click);
    if (line[0] == 't') asked.store(&tone);
    if (line[0] == 'q') break;
  }
  quit.store(true);
  player.join();
  return 0;
}

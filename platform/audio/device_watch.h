// What every real driver does about a device that goes away while the game runs: a thread
// of the output's that notices (Device::lost), gives the device up, moves every sound on in
// real time unheard (AudioSource::skip, so nothing old waits to be heard), tries to open it
// again now and then, and goes back to playing when that works. Drivers use it; the
// scripted driver, which has no real time, does the same by its own clock.
//
// Thread rule: start and stop on the engine's thread (the driver's open and close); the
// Device's calls come on the watch's thread only, never while the driver opens or closes.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "platform/audio/audio_driver.h"

namespace eng {

class DeviceWatch {
 public:
  // The platform's side, called on the watch's thread.
  class Device {
   public:
    virtual ~Device() = default;
    // Whether the open device has gone (stopped by the platform, or failing).
    virtual bool lost() = 0;
    // Gives the lost device up: nothing pulls any more once it returns.
    virtual void shut() = 0;
    // Opens it again at the same rate and starts pulling; false while it is not there.
    virtual bool reopen() = 0;
    // The watch's thread is about to end: what the platform keeps for it goes.
    virtual void watchEnding() {}
  };

  // How often a playing device is looked at: a device gone is noticed within this.
  static constexpr std::chrono::milliseconds kLookEvery{100};
  // How often a gone device is tried again: each try may cost the platform a few
  // milliseconds of searching.
  static constexpr std::chrono::milliseconds kRetryEvery{1000};
  // How often sounds move on while the device is gone: often enough that an effect of a
  // tenth of a second ends on time.
  static constexpr std::chrono::milliseconds kSkipEvery{10};

  DeviceWatch() = default;
  ~DeviceWatch() { stop(); }
  DeviceWatch(const DeviceWatch&) = delete;
  DeviceWatch& operator=(const DeviceWatch&) = delete;

  // The device is open and pulling at rate: watch it.
  void start(Device& device, AudioSource& source, int32_t rate);
  // Ends the watch; returns once its thread has ended. The device is as the watch left it
  // (open, or shut while gone).
  void stop();
  // Whether the device plays now (started, and not gone).
  bool on() const { return on_.load(std::memory_order_acquire); }
  // Whether the device is open now (on, or after stop: whether it needs closing).
  bool deviceOpen() const { return deviceOpen_; }

 private:
  void run();
  void watch();
  // Waits up to for, or until stop; false when stopping.
  bool waitFor(std::chrono::milliseconds time);

  Device* device_ = nullptr;
  AudioSource* source_ = nullptr;
  int32_t rate_ = 0;
  std::atomic<bool> on_{false};
  bool deviceOpen_ = false;  // the watch's thread's while it runs, then the engine's
  std::mutex lock_;
  std::condition_variable wake_;
  bool stopping_ = false;  // guarded by lock_
  std::thread thread_;
};

}  // namespace eng

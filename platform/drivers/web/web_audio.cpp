// The web driver's sound half: the page's AudioWorklet (page/engine_page.js, its sound
// section) plays what the mixer pulls, in either program:
//
//   with threads     a ring of stereo float frames in the program's shared memory, filled
//                    by a thread of this driver's and read by the worklet, lock-free, one
//                    writer and one reader. Its counters (frames written, frames read,
//                    frames the worklet found missing) are in the ring's header, which the
//                    page reads for the tests. The thread waits on the read counter, which
//                    the worklet wakes after each quantum it takes.
//   without threads  blocks posted over the worklet's message port from the page's main
//                    thread, in the browser's turns between the engine's passes (the page
//                    calls engine_web_audio_feed from a short timer and from each message
//                    of the worklet's saying what it played).
//
// The browser starts an AudioContext suspended until the page gets a user activation: the
// page resumes it at the first key press or pointer press (a move is none). Until it runs,
// sounds move on unheard (AudioFeed), and audioOn() is false. A page without AudioContext or
// AudioWorklet has no device: open returns false and nothing is logged.
//
// Threads: open and close on the engine's thread (close: the exit step's too, on the main
// thread); the page's calls (engine_web_audio_state, engine_web_audio_feed) on the main
// thread; with threads, the feed's thread runs between open and close.
#include <emscripten.h>
#include <emscripten/threading.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

#include <engine/audio.h>

#include "platform/audio/audio_driver.h"
#include "platform/drivers/web/web_audio_feed.h"

namespace {

// Frames of the shared ring: what the feed may hold at most (just under its highest fill
// level, three of the largest blocks, and one more block), a power of two so that an index
// is a mask away.
constexpr uint32_t kRingFrames = 32768;
static_assert(kRingFrames >= 4 * kMaxAudioBlockFrames && (kRingFrames & (kRingFrames - 1)) == 0);
// How long the feed's thread waits for the worklet at most: often enough that sounds move
// on in small steps while the context does not run.
constexpr double kFeedWaitMs = 5.0;

// The ring in shared memory as the page's worklet sees it: the header's words by index
// (engine_page.js: kWritten, kRead, kMissing), then the frames.
struct SharedRing {
  std::atomic<uint32_t> written{0};        // frames written, ever (the feed's)
  std::atomic<uint32_t> read{0};           // frames read, ever (the worklet's)
  std::atomic<uint32_t> missingFrames{0};  // frames the worklet played as silence, wanting
  uint32_t unused = 0;
  float frames[2 * kRingFrames] = {};
};
static_assert(sizeof(std::atomic<uint32_t>) == 4);

double nowSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

// The page's side, called on the main thread only.
EM_JS(void, engine_web_page_audio_post, (const float* stereo, int frames),
      { enginePage.audioPost(stereo, frames); });

namespace {

class WebAudio final : public eng::AudioDriver {
 public:
  bool open(const eng::AudioRequest& request, eng::AudioSource& source,
            eng::AudioOpened& opened) override {
    threaded_ = !emscripten_is_main_browser_thread();
    if (threaded_) {
      ring_.written.store(0, std::memory_order_relaxed);
      ring_.read.store(0, std::memory_order_relaxed);
      ring_.missingFrames.store(0, std::memory_order_relaxed);
    }
    // On the main thread at once without threads; proxied there and waited for with them.
    rate_ = MAIN_THREAD_EM_ASM_INT(
        {
          if (!globalThis.enginePage) return 0;
          return enginePage.audioOpen($0, $1, $2, $3);
        },
        request.rate, threaded_ ? reinterpret_cast<intptr_t>(&ring_) : 0,
        static_cast<int>(kRingFrames), request.blockFrames);
    if (rate_ == 0) return false;
    // The ring's reader takes a quantum at a time and wakes the thread: a block ahead is
    // enough where the browser renders quantum by quantum (Chromium); Firefox renders
    // several at once, faster than the thread wakes, and needed two (with one the worklet
    // went short 50 times a second). A message arrives only in a browser's turn, which
    // waits for the engine's pass: with two blocks Chromium went short under four browsers'
    // load; three to start with, and up to five.
    const int32_t block = request.blockFrames;
    feed_.start(source, rate_, block, (threaded_ ? 1 : 3) * block, (threaded_ ? 3 : 5) * block,
                nowSeconds());
    opened.rate = rate_;
    opened.blockFrames = request.blockFrames;
    opened.device = threaded_ ? "AudioWorklet (shared ring)" : "AudioWorklet (messages)";
    open_.store(true, std::memory_order_release);
    if (threaded_) {
      stopping_.store(false, std::memory_order_relaxed);
      thread_ = std::thread([this] { feedRing(); });
    }
    return true;
  }

  void close() override {
    if (!open_.exchange(false, std::memory_order_acq_rel)) return;
    if (thread_.joinable()) {
      stopping_.store(true, std::memory_order_release);
      emscripten_futex_wake(&ring_.read, 1);
      // The exit step runs on the main thread once the program's threads have stopped: the
      // feed's thread may never come back to its loop.
      if (emscripten_is_main_browser_thread()) {
        thread_.detach();
      } else {
        thread_.join();
      }
    }
    playing_.store(false, std::memory_order_release);
    MAIN_THREAD_EM_ASM({
      if (globalThis.enginePage) enginePage.audioClose();
    });
  }

  bool on() const override {
    return open_.load(std::memory_order_acquire) && playing_.load(std::memory_order_acquire);
  }

  // ---- Main thread: the page's calls ----

  void setPlaying(bool playing) { playing_.store(playing, std::memory_order_release); }

  // Without threads: one turn of the feed; held is what the worklet has not played yet,
  // missing what it played as silence.
  void feedMessages(int64_t held, int64_t missing) {
    if (!open_.load(std::memory_order_acquire) || threaded_) return;
    feed_.turn(playing_.load(std::memory_order_acquire), held, missing, nowSeconds(), posting_);
  }

  static WebAudio& driver() {
    static eng::Immortal<WebAudio> instance;
    return instance.get();
  }

 private:
  // Writes into the ring after the frames the worklet has not read yet; the feed never
  // writes more than the ring's room.
  class RingSink final : public eng::web::AudioFeed::Sink {
   public:
    explicit RingSink(SharedRing& ring) : ring_(ring) {}
    void write(const float* stereo, int32_t frames) override {
      uint32_t at = ring_.written.load(std::memory_order_relaxed);
      for (int32_t i = 0; i < frames; ++i, ++at) {
        const uint32_t slot = 2 * (at & (kRingFrames - 1));
        ring_.frames[slot] = stereo[2 * i];
        ring_.frames[slot + 1] = stereo[2 * i + 1];
      }
      // The frames before the counter that tells the worklet they are there.
      ring_.written.store(at, std::memory_order_release);
    }

   private:
    SharedRing& ring_;
  };

  class PostingSink final : public eng::web::AudioFeed::Sink {
   public:
    void write(const float* stereo, int32_t frames) override {
      engine_web_page_audio_post(stereo, frames);
    }
  };

  // The feed's thread, with threads.
  void feedRing() {
    RingSink sink(ring_);
    while (!stopping_.load(std::memory_order_acquire)) {
      const uint32_t read = ring_.read.load(std::memory_order_acquire);
      const uint32_t held = ring_.written.load(std::memory_order_relaxed) - read;
      feed_.turn(playing_.load(std::memory_order_acquire), held,
                 ring_.missingFrames.load(std::memory_order_relaxed), nowSeconds(), sink);
      // Until the worklet has taken more, or a while passed.
      emscripten_futex_wait(&ring_.read, read, kFeedWaitMs);
    }
  }

  // Set by open on the engine's thread before anything else looks.
  bool threaded_ = false;
  int32_t rate_ = 0;
  // The output side's (the feed's thread, or the main thread's turns), once open.
  eng::web::AudioFeed feed_;
  PostingSink posting_;
  std::atomic<bool> open_{false};
  std::atomic<bool> playing_{false};  // the context runs and the worklet is connected
  std::atomic<bool> stopping_{false};
  std::thread thread_;
  alignas(16) SharedRing ring_;
};

}  // namespace

eng::AudioDriver& eng::activeAudioDriver() {
  return WebAudio::driver();
}

// The page's calls, on the main thread.
extern "C" {

// The context began or stopped playing what the worklet gives it.
EMSCRIPTEN_KEEPALIVE void engine_web_audio_state(int playing) {
  WebAudio::driver().setPlaying(playing != 0);
}

// Without threads: the worklet holds held frames not played yet and has played missing as
// silence; feed it.
EMSCRIPTEN_KEEPALIVE void engine_web_audio_feed(double held, double missing) {
  WebAudio::driver().feedMessages(static_cast<int64_t>(held), static_cast<int64_t>(missing));
}

}  // extern "C"

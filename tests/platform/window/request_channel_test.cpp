// Handing tasks to a window thread: each runs there, once, and no caller waits for a thread
// that has gone.
#include "platform/window/request_channel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace eng {

namespace {

// A window thread that serves requests whenever it is woken, until stopped.
class ServingThread {
 public:
  explicit ServingThread(RequestChannel& channel) : channel_(channel) {
    thread_ = std::thread([this] {
      std::unique_lock lock(mutex_);
      while (!stop_) {
        woken_.wait(lock, [this] { return stop_ || channel_.pending(); });
        lock.unlock();
        channel_.serve();
        lock.lock();
      }
    });
  }
  ~ServingThread() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    woken_.notify_all();
    thread_.join();
  }
  ServingThread(const ServingThread&) = delete;
  ServingThread& operator=(const ServingThread&) = delete;

  void wake() {
    { std::lock_guard lock(mutex_); }
    woken_.notify_all();
  }
  std::thread::id id() const { return thread_.get_id(); }

 private:
  RequestChannel& channel_;
  std::mutex mutex_;
  std::condition_variable woken_;
  bool stop_ = false;
  std::thread thread_;
};

TEST(RequestChannelTest, EachTaskRunsOnceOnTheWindowThread) {
  RequestChannel channel;
  ServingThread window(channel);
  for (int i = 0; i < 200; ++i) {
    std::thread::id ranOn;
    int runs = 0;
    ASSERT_TRUE(channel.call(
        [&] {
          ranOn = std::this_thread::get_id();
          ++runs;
        },
        [&] { window.wake(); }));
    ASSERT_EQ(runs, 1);
    ASSERT_EQ(ranOn, window.id());
  }
  EXPECT_FALSE(channel.pending());
}

// Callers on several threads at once (the engine's, and a game's own setting the title) take
// turns: every task runs once, none takes another's place.
TEST(RequestChannelTest, CallersOnSeveralThreadsTakeTurns) {
  constexpr int kCallers = 4;
  constexpr int kCalls = 200;
  RequestChannel channel;
  ServingThread window(channel);
  std::atomic<int> runs{0};
  std::vector<std::thread> callers;
  std::atomic<int> refused{0};
  for (int t = 0; t < kCallers; ++t) {
    callers.emplace_back([&] {
      for (int i = 0; i < kCalls; ++i) {
        int mine = 0;
        if (!channel.call([&] { ++mine; }, [&] { window.wake(); }) || mine != 1) ++refused;
        runs += mine;
      }
    });
  }
  for (std::thread& caller : callers) caller.join();
  EXPECT_EQ(refused.load(), 0);
  EXPECT_EQ(runs.load(), kCallers * kCalls);
}

TEST(RequestChannelTest, AbandonReleasesTheCallerAndRefusesUntilReopened) {
  RequestChannel channel;
  std::atomic<bool> ran = false;
  std::thread ending([&] {
    // The window thread ends without serving what waits.
    while (!channel.pending()) std::this_thread::yield();
    channel.abandon();
  });
  EXPECT_FALSE(channel.call([&] { ran = true; }, [] {}));
  ending.join();
  EXPECT_FALSE(ran);
  EXPECT_FALSE(channel.call([&] { ran = true; }, [] {})) << "refused at once once abandoned";

  channel.reopen();
  ServingThread window(channel);
  EXPECT_TRUE(channel.call([&] { ran = true; }, [&] { window.wake(); }));
  EXPECT_TRUE(ran);
}

// The window thread ends the process from inside a task (a platform library giving up
// there): its exit step abandons the channel on that thread, which must neither wait for
// itself nor keep the caller waiting for a task that never finishes. A task that another
// thread's abandon finds running is finished first.
TEST(RequestChannelTest, AbandonFromInsideATaskReleasesTheCallerAndFromOutsideWaitsForIt) {
  for (const bool fromInside : {true, false}) {
    RequestChannel channel;
    std::mutex mutex;
    std::condition_variable changed;
    bool finished = false;
    bool ended = false;  // what stands for the end of the process
    std::thread window([&] {
      while (!channel.pending()) std::this_thread::yield();
      channel.serve();
    });
    std::thread other;
    // Named, so that it outlives the call: the window thread resumes it after the call
    // returned (a real one would be ending the process).
    const std::function<void()> task = [&] {
      std::unique_lock lock(mutex);
      if (fromInside) {
        lock.unlock();
        channel.abandon();
        lock.lock();
        changed.wait(lock, [&] { return ended; });
      } else {
        lock.unlock();
        other = std::thread([&] { channel.abandon(); });
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        lock.lock();
      }
      finished = true;
    };
    const bool ran = channel.call(task, [] {});
    {
      std::lock_guard lock(mutex);
      EXPECT_EQ(ran, !fromInside) << (fromInside ? "inside" : "outside");
      EXPECT_EQ(finished, !fromInside) << (fromInside ? "inside" : "outside");
      ended = true;
    }
    changed.notify_all();
    window.join();
    if (other.joinable()) other.join();
  }
}

}  // namespace

}  // namespace eng

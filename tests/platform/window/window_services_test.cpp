// The front end over a fake driver whose window side is a thread of its own, as a real
// driver's is: what reaches the window, when it is woken, and how requests cross over.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include <engine/gfx.h>
#include <engine/rt.h>

#include "platform/window/driver.h"
#include "platform/window/front_end_access.h"
#include "platform/window/immortal.h"
#include "platform/window/request_channel.h"
#if defined(ENDING_GAME)
#include "tests/support/ending_game_run.h"
#endif

namespace eng {

namespace {

using namespace std::chrono_literals;

// How long a test waits for the window side before it calls it stuck.
constexpr auto kPatience = 5s;
// The fake's tick while rows may be waiting, as a real window's.
constexpr auto kTick = 10ms;

class FakeDriver final : public Driver {
 public:
  std::string open(const WindowRequest& request, WindowHost& host) override {
    if (!failWith.empty()) return failWith;
    std::lock_guard lock(mutex_);
    host_ = &host;
    request_ = request;
    stop_ = false;
    stopping_.store(false);
    thread_ = std::thread([this] { run(); });
    return {};
  }

  void close() override {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    stopping_.store(true);
    changed_.notify_all();
    host_->frame().wake();
    if (thread_.joinable()) thread_.join();
  }

  void setPointer(const PointerRequest& request) override {
    requests_.call(
        [&] {
          {
            std::lock_guard lock(mutex_);
            pointer_ = request;
            pointerOnWindowSide_ = std::this_thread::get_id() == thread_.get_id();
          }
          if (const auto task = std::exchange(onPointer, nullptr)) task();
        },
        [this] { wake(); });
  }

  void endingElsewhere() override { requests_.abandon(); }

  std::vector<DisplayMode> listModes() override { return modes; }

  void wake() override {
    {
      std::lock_guard lock(mutex_);
      ++wakes_;
      woken_ = true;
    }
    changed_.notify_all();
  }

  bool onWindowThread() const override { return std::this_thread::get_id() == thread_.get_id(); }

  // Engine's thread, before open.
  std::string failWith;
  std::vector<DisplayMode> modes;
  std::function<void()> onWindowSide;  // run once on the window side, then dropped
  std::function<void()> onPointer;     // run once inside a pointer request, then dropped
  std::chrono::steady_clock::duration period = kTick;  // the refresh period of the next open

  // Waits until pred (called under the fake's lock) holds; false after kPatience.
  bool waitFor(const std::function<bool()>& pred) {
    std::unique_lock lock(mutex_);
    return seen_.wait_for(lock, kPatience, pred);
  }
  int wakes() {
    std::lock_guard lock(mutex_);
    return wakes_;
  }
  int turns() {
    std::lock_guard lock(mutex_);
    return turns_;
  }
  std::vector<PixelRows> presented() {
    std::lock_guard lock(mutex_);
    return presented_;
  }
  std::vector<std::chrono::steady_clock::time_point> presentedAt() {
    std::lock_guard lock(mutex_);
    return presentedAt_;
  }
  // Waits until at least `count` presents were made; false after kPatience.
  bool waitForPresents(size_t count) {
    std::unique_lock lock(mutex_);
    return seen_.wait_for(lock, kPatience, [&] { return presented_.size() >= count; });
  }
  // What was presented once more than `shown` presents were made (or kPatience passed).
  std::vector<PixelRows> presentedAfter(size_t shown) {
    std::unique_lock lock(mutex_);
    seen_.wait_for(lock, kPatience, [&] { return presented_.size() > shown; });
    return presented_;
  }
  PointerRequest pointer(bool* onWindowSide) {
    std::lock_guard lock(mutex_);
    *onWindowSide = pointerOnWindowSide_;
    return pointer_;
  }

 private:
  // The window side: the shape of every driver's loop, with a condition variable for the
  // platform's event wait.
  void run() {
    FrameBuffer& frame = host_->frame();
    frame.setRefreshPeriod(period);
    std::unique_lock lock(mutex_);
    while (!stop_) {
      const std::optional<std::chrono::steady_clock::time_point> next = frame.nextRefresh();
      const auto ready = [&] { return stop_ || woken_ || requests_.pending(); };
      if (!next) {
        changed_.wait(lock, ready);
      } else {
        changed_.wait_until(lock, *next, ready);
      }
      woken_ = false;
      ++turns_;
      lock.unlock();
      requests_.serve();
      if (const auto task = std::exchange(onWindowSide, nullptr)) task();
      // As a real driver's, the wait for the frame ends at the close: an engine's thread
      // stopped for an end on another thread may keep the frame for good.
      if (frame.refreshDue() && frame.lockForWindow([this] { return stopping_.load(); })) {
        const PixelRows rows = frame.takeChangedRows();
        const auto at = std::chrono::steady_clock::now();
        frame.unlockForWindow();
        lock.lock();
        if (!rows.empty()) {
          presented_.push_back(rows);
          presentedAt_.push_back(at);
        }
        lock.unlock();
        if (!rows.empty()) host_->frameShown();
      }
      lock.lock();
      seen_.notify_all();
    }
    lock.unlock();
    requests_.abandon();
  }

  std::mutex mutex_;  // guards everything below
  std::condition_variable changed_;
  std::condition_variable seen_;
  WindowHost* host_ = nullptr;
  WindowRequest request_;
  bool stop_ = false;
  bool woken_ = false;
  int wakes_ = 0;
  int turns_ = 0;
  std::vector<PixelRows> presented_;
  std::vector<std::chrono::steady_clock::time_point> presentedAt_;  // when each was taken
  PointerRequest pointer_;
  bool pointerOnWindowSide_ = false;
  RequestChannel requests_;
  std::thread thread_;
  // stop_ for the frame's wait, which may read only atomics.
  std::atomic<bool> stopping_{false};
};

// Never destroyed, as a real driver: a process ended on the window side must not tear the
// driver down under the engine's thread.
Immortal<FakeDriver> immortalFake;
FakeDriver& fake = immortalFake.get();

}  // namespace

Driver& activeDriver() {
  return fake;
}

namespace {

class WindowServicesTest : public testing::Test {
 protected:
  void SetUp() override {
    static char path[] = "/games/fake_probe";
    static char* argv[] = {path, nullptr};
    rtStart(1, argv);
  }
  void TearDown() override {
    window_services::reset();
    fake.period = kTick;
  }

  void open() {
    ASSERT_EQ(gfxOpenWindow(64, 48, 32, 1, WindowFlags::NoSwitch, 0), GfxResult::Ok);
    // The first frame shown, and a tick that found nothing more: the window side sleeps.
    ASSERT_TRUE(fake.waitFor([&] { return window_services::frame().waitingForChanges(); }));
  }
};

TEST_F(WindowServicesTest, AnIdleLoopPresentsNothingAndWakesNothing) {
  open();
  const size_t shown = fake.presented().size();
  const int turns = fake.turns();
  const int wakes = fake.wakes();
  for (int pass = 0; pass < 100; ++pass) {
    gfxLock();
    gfxUnlock(-1, -1);
    std::this_thread::sleep_for(1ms);
  }
  EXPECT_EQ(fake.wakes(), wakes);
  EXPECT_EQ(fake.presented().size(), shown);
  EXPECT_EQ(fake.turns(), turns) << "the window side ticked while nothing changed";
}

TEST_F(WindowServicesTest, TextWakesTheWindowAndShowsExactlyItsRows) {
  open();
  const size_t shown = fake.presented().size();
  const int wakes = fake.wakes();
  gfxWriteText("\r\nhi");
  EXPECT_EQ(fake.wakes(), wakes + 1);
  const std::vector<PixelRows> rows = fake.presentedAfter(shown);
  ASSERT_EQ(rows.size(), shown + 1);
  EXPECT_EQ(rows.back().first, 8);
  EXPECT_EQ(rows.back().last, 15);
}

TEST_F(WindowServicesTest, OnceHandedOutTheBufferShowsTheUnlockedRows) {
  open();
  const size_t shown = fake.presented().size();
  uint32_t* pixels = gfxScreenBuffer();
  ASSERT_NE(pixels, nullptr);
  gfxLock();
  pixels[20 * 64] = 0x00FFFFFF;
  gfxUnlock(20, 20);
  const std::vector<PixelRows> rows = fake.presentedAfter(shown);
  ASSERT_EQ(rows.size(), shown + 1);
  EXPECT_EQ(rows.back().first, 20);
  EXPECT_EQ(rows.back().last, 20);
}

// However often the engine marks rows, the window takes frames no faster than its cadence,
// each at or after its time a period after the one before; only the first change after a
// still spell wakes it, and that one is taken at once.
TEST_F(WindowServicesTest, FramesComeAPeriodApartHoweverOftenRowsChange) {
  constexpr auto kPeriod = 40ms;
  fake.period = kPeriod;
  open();
  ASSERT_NE(gfxScreenBuffer(), nullptr);
  const size_t before = fake.presented().size();
  const int wakes = fake.wakes();
  for (const auto until = std::chrono::steady_clock::now() + 8 * kPeriod;
       std::chrono::steady_clock::now() < until;) {
    gfxLock();
    gfxUnlock(-1, -1);
    std::this_thread::sleep_for(1ms);
  }
  EXPECT_EQ(fake.wakes(), wakes + 1);
  const std::vector<std::chrono::steady_clock::time_point> taken = fake.presentedAt();
  ASSERT_GE(taken.size(), before + 2);
  for (size_t i = before + 1; i < taken.size(); ++i) {
    EXPECT_GE(taken[i] - taken[before], static_cast<int>(i - before) * kPeriod) << "frame " << i;
  }
}

// A paced sleep (WindowFlags::FramePaced) counts from the pass's poll: an event or a frame
// shown since then ends it; with a cadence that never comes due nothing else can, so a
// sleep that missed its end would outlast the test's time-out.
class PacedSleepTest : public WindowServicesTest {
 protected:
  void openPaced() {
    fake.period = std::chrono::hours(1);
    ASSERT_EQ(gfxOpenWindow(64, 48, 32, 1, WindowFlags::FramePaced, 0), GfxResult::Ok);
    ASSERT_TRUE(fake.waitForPresents(1));
  }
  static void poll() {
    InputEvent event;
    EXPECT_EQ(gfxPollEvent(&event), 0);
  }
};

TEST_F(PacedSleepTest, WithoutTheFlagOrAWindowItSleepsNothing) {
  EXPECT_EQ(gfxSleepFramePaced(1), 0) << "no window";
  open();
  EXPECT_EQ(gfxSleepFramePaced(1), 0) << "opened without WindowFlags::FramePaced";
}

TEST_F(PacedSleepTest, AnEventPostedSinceThePollEndsIt) {
  openPaced();
  poll();
  window_services::host().post({EventKind::KeyDown, {1, 27}});
  EXPECT_EQ(gfxSleepFramePaced(1), -1);
  InputEvent taken;
  EXPECT_EQ(gfxPollEvent(&taken), -1) << "the next pass's poll takes it";
  std::thread poster([] {
    std::this_thread::sleep_for(20ms);
    window_services::host().post({EventKind::KeyUp, {1, 27}});
  });
  EXPECT_EQ(gfxSleepFramePaced(1), -1);
  poster.join();
  EXPECT_EQ(window_services::pendingEvents(), 1);
}

TEST_F(PacedSleepTest, AFrameShownSinceThePollEndsIt) {
  openPaced();
  poll();
  const uint32_t shown = gfxFramesShown();
  fake.onWindowSide = [] { window_services::host().frameShown(); };
  std::thread waker([] {
    std::this_thread::sleep_for(20ms);
    fake.wake();
  });
  EXPECT_EQ(gfxSleepFramePaced(1), -1);
  waker.join();
  EXPECT_NE(gfxFramesShown(), shown);
}

TEST_F(PacedSleepTest, WithNothingChangedItLastsUntilTheWindowNextLooks) {
  fake.period = 30ms;
  ASSERT_EQ(gfxOpenWindow(64, 48, 32, 1, WindowFlags::FramePaced, 0), GfxResult::Ok);
  ASSERT_TRUE(fake.waitForPresents(1));
  poll();
  const auto next = window_services::frame().nextRefresh();
  EXPECT_EQ(gfxSleepFramePaced(1), -1);
  if (next) {
    EXPECT_GE(std::chrono::steady_clock::now(), *next);
  }
}

TEST_F(WindowServicesTest, PointerRequestsAreClampedAndRunOnTheWindowSide) {
  open();
  struct Case {
    int32_t x, y, visibility, clip;
    bool move;
    int32_t wantX, wantY;
  };
  const Case cases[] = {
      {10, 20, 0, -1, true, 10, 20},
      {1000, -5, 1, 1, true, 63, 0},
      {-1, 7, 0, 0, false, 0, 7},
      {63, 1000, 1, -1, true, 63, 47},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(gfxSetPointer(c.x, c.y, c.visibility, c.clip), GfxResult::Ok);
    bool onWindowSide = false;
    const PointerRequest got = fake.pointer(&onWindowSide);
    EXPECT_TRUE(onWindowSide);
    EXPECT_EQ(got.move, c.move);
    if (c.move) {
      EXPECT_EQ(got.x, c.wantX);
      EXPECT_EQ(got.y, c.wantY);
    }
    EXPECT_EQ(got.visible, c.visibility != 0);
    EXPECT_EQ(got.clip, c.clip);
  }
}

TEST_F(WindowServicesTest, ModesAreFilteredSortedAndListedOnce) {
  fake.modes = {{1920, 1080, 32}, {640, 480, 32}, {800, 600, 16}, {640, 480, 32},
                {640, 400, 32},   {0, 480, 32},   {40000, 10, 32}};
  std::vector<int32_t> listed;
  for (int32_t mode = gfxListModes(32); mode != 0; mode = gfxListModes(0)) listed.push_back(mode);
  EXPECT_EQ(listed,
            (std::vector<int32_t>{(640 << 16) | 400, (640 << 16) | 480, (1920 << 16) | 1080}));
  EXPECT_EQ(gfxListModes(16), (800 << 16) | 600);
  EXPECT_EQ(gfxListModes(0), 0);
  fake.modes.clear();
}

TEST_F(WindowServicesTest, AFailedOpenSaysWhyOnOneLineAndLeavesNoWindow) {
  fake.failWith = "no display here";
  testing::internal::CaptureStderr();
  EXPECT_EQ(gfxOpenWindow(64, 48, 32, 1, 0, 0), GfxResult::OpenFailed);
  const std::string said = testing::internal::GetCapturedStderr();
  fake.failWith.clear();
  EXPECT_EQ(said, "fake_probe: the window could not be opened: no display here\n");
  EXPECT_EQ(gfxWindowIsOpen(), 0);
  EXPECT_EQ(gfxScreenBuffer(), nullptr);
}

constexpr int32_t kMin = INT32_MIN;
constexpr int32_t kMax = INT32_MAX;

// Every int32 a game can pass gets the answer gfx.h gives for it.
TEST_F(WindowServicesTest, ExtremeArgumentsGetTheirDefinedAnswers) {
  struct FlagsCase {
    int32_t flags;
    const char* said;
  };
  const FlagsCase flagsCases[] = {
      {-1,
       "unknown flags 0xFFFFFFC2 (known: 0x1 Fullscreen, 0x4 NoSwitch, 0x8 VSync, "
       "0x10 FramePaced, 0x20 Gamepads)"},
      {kMin,
       "unknown flags 0x80000000 (known: 0x1 Fullscreen, 0x4 NoSwitch, 0x8 VSync, "
       "0x10 FramePaced, 0x20 Gamepads)"},
      {2 | WindowFlags::Fullscreen,
       "unknown flags 0x2 (known: 0x1 Fullscreen, 0x4 NoSwitch, 0x8 VSync, "
       "0x10 FramePaced, 0x20 Gamepads)"},
  };
  for (const FlagsCase& c : flagsCases) {
    SCOPED_TRACE(c.flags);
    testing::internal::CaptureStderr();
    EXPECT_EQ(gfxOpenWindow(64, 48, 32, 1, c.flags, kMin), GfxResult::UnknownFlags);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              std::string("fake_probe: the window could not be opened: ") + c.said + "\n");
    EXPECT_EQ(gfxWindowIsOpen(), 0);
  }
  EXPECT_EQ(gfxSetPointer(0, 0, 0, -1), GfxResult::NoWindow);
  EXPECT_EQ(gfxListModes(kMin), 0);
  EXPECT_EQ(gfxListModes(kMax), 0) << "no mode has that depth";

  // The refresh rate is not used, whatever it is.
  ASSERT_EQ(gfxOpenWindow(64, 48, 32, 1, WindowFlags::NoSwitch, kMax), GfxResult::Ok);
  ASSERT_TRUE(fake.waitFor([&] { return window_services::frame().waitingForChanges(); }));

  struct PointerCase {
    int32_t x, y, visibility, clip;
    bool move;
    int32_t wantX, wantY;
  };
  const PointerCase pointerCases[] = {
      {kMin, kMin, kMin, kMin, false, 0, 0},
      {kMax, kMax, kMax, kMax, true, 63, 47},
      {0, kMin, -1, 0, true, 0, 0},
  };
  for (const PointerCase& c : pointerCases) {
    SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
    ASSERT_EQ(gfxSetPointer(c.x, c.y, c.visibility, c.clip), GfxResult::Ok);
    bool onWindowSide = false;
    const PointerRequest got = fake.pointer(&onWindowSide);
    EXPECT_EQ(got.move, c.move);
    if (c.move) {
      EXPECT_EQ(got.x, c.wantX);
      EXPECT_EQ(got.y, c.wantY);
    }
    EXPECT_TRUE(got.visible);
    EXPECT_EQ(got.clip, c.clip);
  }

  // Rows to unlock clamp into the frame; a negative last row means the last one.
  struct RowsCase {
    int32_t first, last;
    PixelRows shown;
  };
  const RowsCase rowsCases[] = {
      {kMin, kMax, {0, 47}}, {kMax, kMin, {47, 47}}, {kMax, kMax, {47, 47}}, {-1, 0, {0, 0}}};
  ASSERT_NE(gfxScreenBuffer(), nullptr);
  for (const RowsCase& c : rowsCases) {
    SCOPED_TRACE(testing::Message() << "rows " << c.first << " to " << c.last);
    const size_t shown = fake.presented().size();
    gfxLock();
    gfxUnlock(c.first, c.last);
    const std::vector<PixelRows> rows = fake.presentedAfter(shown);
    ASSERT_EQ(rows.size(), shown + 1);
    EXPECT_EQ(rows.back().first, c.shown.first);
    EXPECT_EQ(rows.back().last, c.shown.last);
  }

  // A null record takes nothing: the event still waits.
  window_services::host().post({EventKind::KeyDown, {1, 27}});
  EXPECT_EQ(gfxPollEvent(nullptr), 0);
  EXPECT_EQ(window_services::pendingEvents(), 1);
  gfxWriteText({});
  EXPECT_EQ(gfxTextColumns(), 8);
}

// A process ended on another thread while the engine's thread is inside a pass: the end
// waits until the pass is over and stops the engine's thread at its next lock, before the
// steps after the window's (here an exit step registered before the window opened, as the
// engine's teardown is). One that never comes out of its pass gets the window closed under
// it, and the process ends without those steps, saying so.
struct OtherThreadEnd {
  const char* name;
  enum class From { WindowSide, PointerRequest, GameThread } from;
  std::function<void()> end;
  bool passEnds;  // the engine's thread comes out of its pass
  int status;
  // Standard error: exactly this, or, with passesThenTeardown, one or more passes begun and
  // ended and then the teardown.
  const char* standardError;
  bool passesThenTeardown = false;
};

// "pass begun\npass ended\n" once or more, then "teardown\n". Spelled out, since the death
// tests' regular expressions on Windows have no groups.
bool isPassesThenTeardown(const std::string& text) {
  const std::string pass = "pass begun\npass ended\n";
  const std::string teardown = "teardown\n";
  size_t at = 0;
  while (text.compare(at, pass.size(), pass) == 0) at += pass.size();
  return at > 0 && text.substr(at) == teardown;
}

void PrintTo(const OtherThreadEnd& c, std::ostream* out) {
  *out << c.name;
}

class EndOnOtherThreadTest : public WindowServicesTest,
                             public testing::WithParamInterface<OtherThreadEnd> {};

// How long the pass takes that the end must wait for.
constexpr auto kPassWork = 300ms;

void say(const char* text) {
  ASSERT_GT(write(STDERR_FILENO, text, std::strlen(text)), 0);
}

TEST_P(EndOnOtherThreadTest, StopsTheEngineBetweenPassesFirst) {
  const OtherThreadEnd& c = GetParam();
  EXPECT_EXIT(
      {
        std::atexit([] { say("teardown\n"); });
        open();
        if (c.from == OtherThreadEnd::From::PointerRequest) {
          // As the engine's start places the pointer, before any pass: released from the
          // request, the engine's thread must not go on into game code.
          fake.onPointer = c.end;
          gfxSetPointer(1, 1, 0, -1);
          say("went on\n");
          std::this_thread::sleep_for(kPassWork);
        }
        // Passes as the main loop runs them; the end comes during the first.
        for (int pass = 0;; ++pass) {
          gfxLock();
          say("pass begun\n");
          if (pass == 0 && c.from == OtherThreadEnd::From::WindowSide) {
            fake.onWindowSide = c.end;
            fake.wake();
          } else if (pass == 0 && c.from == OtherThreadEnd::From::GameThread) {
            std::thread(c.end).detach();
          }
          std::this_thread::sleep_for(pass > 0 ? 1ms : c.passEnds ? kPassWork : 2 * kPatience);
          say("pass ended\n");
          gfxUnlock(-1, -1);
          std::this_thread::sleep_for(1ms);
        }
      },
      testing::ExitedWithCode(c.status),
      c.passesThenTeardown
          ? testing::Matcher<const std::string&>(testing::Truly(isPassesThenTeardown))
          : testing::Matcher<const std::string&>(testing::Eq(c.standardError)));
}

using From = OtherThreadEnd::From;
const OtherThreadEnd kOtherThreadEnds[] = {
    {"ExitOnTheWindowSide", From::WindowSide, [] { std::exit(7); }, true, 7, "", true},
    {"ExitInsideAPointerRequest", From::PointerRequest, [] { std::exit(7); }, true, 7,
     "teardown\n"},
    {"ExitOnAGameThread", From::GameThread, [] { std::exit(7); }, true, 7, "", true},
    {"RtEndOnAGameThread", From::GameThread, [] { rtEnd(5); }, true, 5, "", true},
    {"EngineStuckInItsPass", From::GameThread, [] { rtEnd(5); }, false, 5,
     "pass begun\nfake_probe: the engine's thread did not stop for the end of the process; "
     "ended without the engine's teardown\n"},
};

INSTANTIATE_TEST_SUITE_P(Cases, EndOnOtherThreadTest, testing::ValuesIn(kOtherThreadEnds),
                         [](const auto& info) { return std::string(info.param.name); });

#if defined(ENDING_GAME)
// The same in a real game (tests/support/ending_game), full screen on its own X server: a
// thread of the game's ends the process while the main loop runs; the exit sequence runs
// whole, and the desktop gets its mode back.
class RealGameEndedOnItsOwnThreadTest : public testing::TestWithParam<const char*> {};

TEST_P(RealGameEndedOnItsOwnThreadTest, RunsTheWholeExitSequence) {
  EndingGameRun run({GetParam(), "fullscreen"});
  ASSERT_TRUE(run.ready()) << run.error();
  ASSERT_TRUE(x11::waitUntil([&] { return run.screenSize() == kEndingGameFullScreen; }));
  const auto end = run.game().waitForExit(kEndingGameWait);
  ASSERT_TRUE(end) << "still running";
  EXPECT_EQ(*end, (ChildExit{true, 3, 0})) << end->describe();
  EXPECT_EQ(run.game().standardOutput(), "looping\ntorn down\n");
  EXPECT_EQ(run.game().standardError(), "");
  EXPECT_EQ(run.screenSize(), (x11::Point{kEndingGameDesktop.width, kEndingGameDesktop.height}));
}

INSTANTIATE_TEST_SUITE_P(Ends, RealGameEndedOnItsOwnThreadTest,
                         testing::Values("thread-exit", "thread-rtend"), [](const auto& info) {
                           return std::string(info.param) == "thread-exit" ? std::string("Exit")
                                                                           : std::string("RtEnd");
                         });
#endif

}  // namespace

}  // namespace eng

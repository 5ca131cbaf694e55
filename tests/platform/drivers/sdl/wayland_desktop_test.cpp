// The SDL driver under Wayland compositors, natively and as an X client of their Xwayland:
// the same cases on each (where the window goes, the pointer at opening, moves, leaving and
// coming back, full screen both ways, the close action), with input that reaches the
// compositor as a user's does (its own seat, not an X server's idea of it) and the output
// read back from the compositor. Each case runs in its own process, with its own servers.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <engine/gfx.h>
#include <engine/rt.h>
#include "platform/text/text_decode.h"
#include "tests/support/event_polling.h"
#include "tests/support/input_event_matchers.h"

// The harnesses last: Xlib's macros (None) must not meet the engine's names.
#include "harness/wayland/sway.h"
#include "harness/wayland/virtual_input.h"
#include "harness/x11/wait_until.h"

namespace eng::sdl {

namespace {

using namespace std::chrono_literals;
using E = InputEvent;

constexpr int32_t kWidth = 640;
constexpr int32_t kHeight = 480;
constexpr const char* kTitle = "wayland_probe";
// Long enough for a loaded machine (and the sanitizers) to deliver the input.
constexpr auto kEventWait = 3s;
// No further event for this long counts as "the input has been handled".
constexpr auto kQuiet = 300ms;
// The frame's corners, drawn so the picture can be found on the output whatever the
// compositor did with the window: red at the top left, blue at the bottom right.
constexpr uint32_t kRed = 0x00FF0000;
constexpr uint32_t kBlue = 0x000000FF;

enum class Compositor { Sway };
enum class Client { Wayland, Xwayland };

struct Desk {
  Compositor compositor = Compositor::Sway;
  Client client = Client::Wayland;
};

std::string deskName(const Desk& desk) {
  return std::string("sway") + (desk.client == Client::Wayland ? "_wayland" : "_xwayland");
}

void PrintTo(const Desk& desk, std::ostream* out) {
  *out << deskName(desk);
}

struct Rect {
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
  bool operator==(const Rect&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Rect& r) {
  return out << r.width << "x" << r.height << "+" << r.x << "+" << r.y;
}

constexpr int32_t kScreenWidth = 1920;
constexpr int32_t kScreenHeight = 1080;
// Round the tile, so that the pointer can leave the window and the tile is smaller than the
// output: 1620 x 780, where the frame is fitted at 1.625x (1040 x 780), not the 2x of full
// screen.
constexpr int32_t kOuterGaps = 150;
// Full screen: 640 x 480 at 2x, centred on the output.
constexpr Rect kFull{320, 60, 1280, 960};

// The compositor and the test's input devices on it, for this process's one test, from
// first use to exit, after the window closed.
struct Desktop {
  explicit Desktop(const Desk& desk)
      : sway({.width = kScreenWidth,
              .height = kScreenHeight,
              .xwayland = desk.client == Client::Xwayland,
              .outerGaps = kOuterGaps}) {
    if (sway.ready()) {
      input = std::make_unique<VirtualInput>(sway.socketPath(),
                                             VirtualInput::OutputSize{kScreenWidth, kScreenHeight});
    }
  }
  Sway sway;
  std::unique_ptr<VirtualInput> input;
};

Desktop& desktop(const Desk& desk) {
  static Desktop instance(desk);
  return instance;
}

// What the engine does not handle yet on a desktop, by case: each a skip with its reason,
// so that the gap shows in every run.
const char* notYetHandled(const Desk& desk, std::string_view test) {
  if (desk.client == Client::Xwayland) {
    if (test == "TheFirstEnterIsWhereThePointerIs") {
      return "the engine no longer warps Xwayland's pointer, but the window services still "
             "count its centring as done: the first enter says the window's centre, and the "
             "first move carries the difference";
    }
    if (test == "LeavingAndComingBackIsALeaveAndAnEnter") {
      return "coming back, Xwayland reports the enter at the last position it saw, then the "
             "move: an enter without motion and a move, not one enter with the motion";
    }
    if (test == "AltEnterGoesToFullScreenAndBack" || test == "TheSwitchPostsNoMotion") {
      return "under sway's Xwayland the window does not follow Alt+Enter into full screen "
             "and back";
    }
  }
  if (desk.client == Client::Wayland && test == "TheFirstEnterIsWhereThePointerIs") {
    return "sway first shows a new window at its own size, centred, then tiles it under the "
           "still pointer without reporting the pointer again: 1 start in 40 the enter comes "
           "from the first place, and the first move carries the difference";
  }
  if (desk.client == Client::Wayland && test == "TheSwitchPostsNoMotion") {
    return "on Wayland the compositor reports the pointer again over the switched window, "
           "and that report is not yet told from a move (it posts the window's shift as "
           "motion)";
  }
  return nullptr;
}

class SdlOnWaylandDesktopTest : public ::testing::TestWithParam<Desk> {
 protected:
  void SetUp() override {
    std::string_view test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    test = test.substr(0, test.find('/'));
    if (const char* reason = notYetHandled(GetParam(), test)) {
      GTEST_SKIP() << reason;
    }
#if defined(__SANITIZE_ADDRESS__)
    if (GetParam().client == Client::Wayland) {
      // SDL's Wayland driver loads the decorations' plugin and the GL driver and unloads
      // them at SDL_Quit, leaving their allocations with no module to name them.
      GTEST_SKIP() << "leak checking cannot exempt libraries SDL unloads on Wayland";
    }
#endif
    ASSERT_TRUE(desk().sway.ready()) << desk().sway.error();
    ASSERT_TRUE(desk().input->ready()) << desk().input->error();
    if (GetParam().client == Client::Wayland) {
      setenv("WAYLAND_DISPLAY", desk().sway.socket().c_str(), 1);
      setenv("XDG_RUNTIME_DIR", desk().sway.runtimeDirectory().c_str(), 1);
      setenv("SDL_VIDEODRIVER", "wayland", 1);
    } else {
      setenv("DISPLAY", desk().sway.xwaylandDisplay().c_str(), 1);
      setenv("SDL_VIDEODRIVER", "x11", 1);
    }
    static char path[] = "/opt/games/wayland_probe";
    static char* argv[] = {path, nullptr};
    rtStart(1, argv);
  }

  VirtualInput& input() {
    return *desk().input;
  }

  // Opens the game's window as engineStart does (the pointer centred on it at once) with the
  // pointer parked at `pointer`, draws the corners and a text row, and waits for the window
  // to be on the output.
  void openGame(int32_t flags, std::pair<int32_t, int32_t> pointer = {700, 400}) {
    input().moveTo(pointer.first, pointer.second);
    ASSERT_EQ(gfxOpenWindow(kWidth, kHeight, 32, 1, flags, 0), 0);
    ASSERT_EQ(gfxSetPointer(kWidth / 2, kHeight / 2, 0, -1), 0);
    drawCorners();
    ASSERT_TRUE(x11::waitUntil([&] { return desk().sway.window(kTitle).has_value(); }))
        << "no window titled " << kTitle;
    ASSERT_TRUE(x11::waitUntil([&] { return picture().has_value(); }, 5000ms))
        << "the frame's corners are not on the output";
    opening = pollEvents({.quiet = kQuiet, .total = kEventWait});
  }

  void drawCorners() {
    gfxLock();
    uint32_t* frame = gfxScreenBuffer();
    frame[0] = kRed;
    frame[kWidth * kHeight - 1] = kBlue;
    gfxUnlock(-1, -1);
    gfxWriteText("\r\n on wayland");
  }

  // Where the frame shows on the output: from its top left red pixel to its bottom right
  // blue one, each shown as a block of the same size.
  std::optional<Rect> picture() {
    const std::vector<uint32_t> shown = desk().sway.screen();
    if (shown.empty()) return std::nullopt;
    std::optional<Rect> found;
    int32_t blueX = -1;
    int32_t blueY = -1;
    for (int32_t y = 0; y < kScreenHeight; ++y) {
      for (int32_t x = 0; x < kScreenWidth; ++x) {
        const uint32_t p = shown[static_cast<size_t>(y) * kScreenWidth + static_cast<size_t>(x)];
        if (p == kRed && !found) found = Rect{x, y, 0, 0};
        if (p == kBlue) {
          blueX = x;
          blueY = y;
        }
      }
    }
    if (!found || blueX < found->x || blueY < found->y) return std::nullopt;
    found->width = blueX + 1 - found->x;
    found->height = blueY + 1 - found->y;
    return found;
  }

  // Text row `row` of the frame shown in `at`, sampled back at the frame's own size.
  std::string textRow(const Rect& at, int32_t row) {
    const std::vector<uint32_t> shown = desk().sway.screen();
    if (shown.empty()) return "";
    std::vector<uint32_t> frame(static_cast<size_t>(kWidth) * kHeight);
    for (int32_t y = 0; y < kHeight; ++y) {
      for (int32_t x = 0; x < kWidth; ++x) {
        // The first output pixel that shows frame pixel (x, y), at a whole scale or not.
        const int32_t sx = at.x + (x * at.width + kWidth - 1) / kWidth;
        const int32_t sy = at.y + (y * at.height + kHeight - 1) / kHeight;
        frame[static_cast<size_t>(y) * kWidth + static_cast<size_t>(x)] =
            shown[static_cast<size_t>(sy) * kScreenWidth + static_cast<size_t>(sx)];
      }
    }
    return decodeTextRow(frame.data(), kWidth, kHeight, kWidth, row);
  }

  std::vector<InputEvent> next(size_t count = SIZE_MAX) {
    return pollEvents({.quiet = kQuiet, .total = kEventWait, .atMost = count});
  }

  void altEnter() {
    input().keyDown(KEY_LEFTALT);
    input().tap(KEY_ENTER);
    input().keyUp(KEY_LEFTALT);
  }

  // The frame pixel under output point (x, y) for a picture at `at`.
  static std::pair<int32_t, int32_t> frameAt(const Rect& at, int32_t x, int32_t y) {
    const auto axis = [](int32_t s, int32_t offset, int32_t shown, int32_t size) {
      const int64_t scaled = static_cast<int64_t>(s - offset) * size;
      return static_cast<int32_t>(scaled >= 0 ? scaled / shown : -((-scaled + shown - 1) / shown));
    };
    return {axis(x, at.x, at.width, kWidth), axis(y, at.y, at.height, kHeight)};
  }

  // Alt+Enter, then until the compositor has the window in that state and the output shows
  // the frame as it should: the full screen's picture, or the window's own again.
  void switchTo(bool full, const Rect& windowed) {
    altEnter();
    EXPECT_TRUE(x11::waitUntil([&] {
      const std::optional<SwayWindow> w = desk().sway.window(kTitle);
      return w && w->fullscreen == full;
    })) << (full ? "not full screen" : "still full screen");
    const Rect expected = full ? kFull : windowed;
    std::optional<Rect> at;
    EXPECT_TRUE(x11::waitUntil([&] { return (at = picture()) && *at == expected; }))
        << (at ? *at : Rect{}) << " against " << expected;
  }

  // The compositor, started at the first use: a skipped case starts none.
  Desktop& desk() {
    return desktop(GetParam());
  }
  std::vector<InputEvent> opening;
};

const auto carriesMotion = [](const InputEvent& e) {
  return e.kind == EventKind::MouseMove ||
         (e.kind == EventKind::MouseEnter && (e.data[2] != 0 || e.data[3] != 0));
};

// Wherever the compositor puts the window, the frame is shown whole: at its own size in a
// window of its size; scaled with square pixels, centred, in a larger one (a tile).
TEST_P(SdlOnWaylandDesktopTest, OpensWholeInWhateverPlaceItIsGiven) {
  openGame(WindowFlags::NoSwitch);
  const std::optional<Rect> at = picture();
  const std::optional<SwayWindow> w = desk().sway.window(kTitle);
  ASSERT_TRUE(at && w);
  EXPECT_EQ(at->width * kHeight, at->height * kWidth) << *at;
  EXPECT_LE(at->width, w->width);
  EXPECT_NEAR(at->x - w->x, w->x + w->width - at->x - at->width, 1) << *at;
  EXPECT_NEAR(at->y - w->y, w->y + w->height - at->y - at->height, 1) << *at;
  EXPECT_EQ(textRow(*at, 1), " on wayland");
}

// The engine cannot move the compositor's pointer: the first pointer event is an enter where
// the pointer really is, opening moved nothing, and the first move carries its own motion.
TEST_P(SdlOnWaylandDesktopTest, TheFirstEnterIsWhereThePointerIs) {
  openGame(WindowFlags::NoSwitch);
  const std::optional<Rect> at = picture();
  ASSERT_TRUE(at);
  EXPECT_THAT(opening, ::testing::Not(::testing::Contains(::testing::Truly(carriesMotion))))
      << ::testing::PrintToString(opening);
  std::vector<InputEvent> entered = opening;
  std::erase_if(entered, [](const InputEvent& e) { return e.kind != EventKind::MouseEnter; });
  const auto parked = frameAt(*at, 700, 400);
  if (entered.empty()) {
    input().moveBy(1, 0);
    entered = next(1);
    ASSERT_EQ(entered.size(), 1u);
    EXPECT_EQ(entered[0], (E{EventKind::MouseEnter, {parked.first + 1, parked.second, 0, 0}}));
  } else {
    EXPECT_EQ(entered[0], (E{EventKind::MouseEnter, {parked.first, parked.second, 0, 0}}));
  }
  input().moveBy(10, -5);
  const std::vector<InputEvent> moved = next(2);
  ASSERT_EQ(moved.size(), 1u) << ::testing::PrintToString(moved);
  EXPECT_EQ(moved[0].kind, EventKind::MouseMove);
  EXPECT_EQ(moved[0].data[2], 10);
  EXPECT_EQ(moved[0].data[3], -5);
}

// Out of the window and back: a leave, then an enter with the motion since the last
// position the game was told.
TEST_P(SdlOnWaylandDesktopTest, LeavingAndComingBackIsALeaveAndAnEnter) {
  openGame(WindowFlags::NoSwitch);
  const std::optional<Rect> at = picture();
  const std::optional<SwayWindow> w = desk().sway.window(kTitle);
  ASSERT_TRUE(at && w);
  const int32_t inX = at->x + 100;
  const int32_t inY = at->y + 100;
  input().moveTo(inX, inY);
  next();
  input().moveTo(inX + 4, inY + 2);
  const auto moved = frameAt(*at, inX + 4, inY + 2);
  EXPECT_EQ(next(2), (std::vector{E{EventKind::MouseMove, {moved.first, moved.second, 4, 2}}}));
  // Into the gap beside the tile.
  input().moveTo(w->x - 50, inY);
  EXPECT_EQ(next(2), (std::vector{E{EventKind::MouseLeave, {}}}));
  input().moveTo(inX - 10, inY + 20);
  const auto back = frameAt(*at, inX - 10, inY + 20);
  EXPECT_EQ(next(2), (std::vector{E{EventKind::MouseEnter, {back.first, back.second, -14, 18}}}));
}

// Alt+Enter to full screen and back: the frame scaled with square pixels, centred on black,
// and back at the window's picture; motion in output pixels, positions in frame pixels.
TEST_P(SdlOnWaylandDesktopTest, AltEnterGoesToFullScreenAndBack) {
  openGame(0);
  const std::optional<Rect> windowed = picture();
  ASSERT_TRUE(windowed);
  next();
  for (int32_t round = 0; round < 2; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    switchTo(true, *windowed);
    EXPECT_EQ(textRow(kFull, 1), " on wayland");
    next();
    input().moveTo(960, 540);
    next();
    input().moveTo(980, 540);
    const auto f = frameAt(kFull, 980, 540);
    EXPECT_EQ(next(2), (std::vector{E{EventKind::MouseMove, {f.first, f.second, 20, 0}}}));

    switchTo(false, *windowed);
    next();
    input().moveBy(-4, 2);
    const std::vector<InputEvent> after = next(2);
    ASSERT_EQ(after.size(), 1u) << ::testing::PrintToString(after);
    EXPECT_EQ(after[0].kind, EventKind::MouseMove);
    EXPECT_EQ(after[0].data[2], -4);
    EXPECT_EQ(after[0].data[3], 2);
  }
}

// The switch both ways moves the window under a still pointer: no move, no enter with motion.
TEST_P(SdlOnWaylandDesktopTest, TheSwitchPostsNoMotion) {
  openGame(0);
  const std::optional<Rect> windowed = picture();
  ASSERT_TRUE(windowed);
  next();
  for (const bool full : {true, false}) {
    SCOPED_TRACE(full ? "to full screen" : "back");
    switchTo(full, *windowed);
    const std::vector<InputEvent> switched = next();
    EXPECT_THAT(switched, ::testing::Not(::testing::Contains(::testing::Truly(carriesMotion))))
        << ::testing::PrintToString(switched);
  }
}

// The compositor's close action is a request; the window stays.
TEST_P(SdlOnWaylandDesktopTest, TheCloseActionIsARequestAndTheWindowStays) {
  openGame(WindowFlags::NoSwitch);
  next();
  ASSERT_TRUE(desk().sway.command(std::string("[title=\"") + kTitle + "\"] kill"));
  EXPECT_EQ(next(2), (std::vector{E{EventKind::CloseRequest, {}}}));
  EXPECT_TRUE(gfxWindowIsOpen());
  EXPECT_TRUE(desk().sway.window(kTitle).has_value());
}

INSTANTIATE_TEST_SUITE_P(Compositors, SdlOnWaylandDesktopTest,
                         ::testing::Values(Desk{Compositor::Sway, Client::Wayland},
                                           Desk{Compositor::Sway, Client::Xwayland}),
                         [](const auto& info) { return deskName(info.param); });

}  // namespace

}  // namespace eng::sdl

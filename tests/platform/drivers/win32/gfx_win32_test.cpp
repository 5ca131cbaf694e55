// The Win32 driver with real windows, under Wine on the X server the test script gives it
// (DISPLAY): what the window shows and what its messages become, observed through the
// Win32 API itself. Each test runs in its own process, so each gets a fresh window.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <engine/gfx.h>
#include <engine/rt.h>
#include "platform/window/frame_placement.h"
#include "platform/window/front_end_access.h"
#include "tests/platform/window/open_cases_check.h"
#include "tests/support/event_polling.h"
#include "tests/support/input_event_matchers.h"

namespace eng::win32 {

namespace {

using namespace std::chrono_literals;

// Long enough for a loaded machine to deliver a message.
constexpr auto kEventWait = 3s;
// No further event for this long counts as "the input has been handled".
constexpr auto kQuiet = 300ms;
// The window refreshes about every 10 ms; this is many refreshes.
constexpr auto kShowWait = 200ms;
constexpr int32_t kWidth = 320;
constexpr int32_t kHeight = 200;
constexpr const wchar_t* kTitle = L"window_probe";

void startRuntime() {
  static char path[] = "C:\\games\\window_probe.exe";
  static char* argv[] = {path, nullptr};
  rtStart(1, argv);
}

std::vector<InputEvent> pollFor(std::chrono::milliseconds quiet, size_t atMost = SIZE_MAX) {
  return pollEvents({.quiet = quiet, .total = kEventWait, .atMost = atMost});
}

class Win32WindowTest : public ::testing::Test {
 protected:
  void SetUp() override { startRuntime(); }

  void openWindow(int32_t flags = WindowFlags::NoSwitch) {
    ASSERT_EQ(gfxOpenWindow(kWidth, kHeight, 32, 1, flags, 0), GfxResult::Ok);
    window = FindWindowW(nullptr, kTitle);
    ASSERT_NE(window, nullptr) << "no window titled window_probe";
    opening = pollFor(kQuiet);
  }

  POINT clientOrigin() const {
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    return origin;
  }

  // One pixel of the window as 0x00RRGGBB, once refresh had its chance.
  uint32_t shownAt(int x, int y) const {
    const HDC dc = GetDC(window);
    const COLORREF c = GetPixel(dc, x, y);
    ReleaseDC(window, dc);
    return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
  }

  HWND window = nullptr;
  std::vector<InputEvent> opening;
};

using E = InputEvent;

TEST_F(Win32WindowTest, OpensCentredTitledBlackWindowOfTheDrawingAreaSize) {
  openWindow();
  RECT client{};
  GetClientRect(window, &client);
  EXPECT_EQ(client.right, kWidth);
  EXPECT_EQ(client.bottom, kHeight);
  const POINT origin = clientOrigin();
  EXPECT_EQ(origin.x, (GetSystemMetrics(SM_CXSCREEN) - kWidth) / 2);
  EXPECT_EQ(origin.y, (GetSystemMetrics(SM_CYSCREEN) - kHeight) / 2);
  EXPECT_EQ(GetWindowLongPtrW(window, GWL_STYLE) & WS_MAXIMIZEBOX, 0) << "NoSwitch maximises";
  EXPECT_EQ(gfxTextColumns(), kWidth / 8);
  EXPECT_NE(gfxOpenWindow(kWidth, kHeight, 32, 1, 0, 0), GfxResult::Ok) << "a second window";
  for (const POINT p :
       {POINT{0, 0}, POINT{kWidth / 2, kHeight / 2}, POINT{kWidth - 1, kHeight - 1}}) {
    EXPECT_EQ(shownAt(p.x, p.y), 0u) << p.x << ", " << p.y;
  }
}

TEST_F(Win32WindowTest, WithoutNoSwitchItHasAMaximiseBox) {
  openWindow(0);
  EXPECT_NE(GetWindowLongPtrW(window, GWL_STYLE) & WS_MAXIMIZEBOX, 0);
}

TEST_F(Win32WindowTest, OpenAnswersAsEveryDriver) {
  checkOpenCases([] { window_services::reset(); });
}

TEST_F(Win32WindowTest, ShowsTheRowsDrawnAndNothingElse) {
  openWindow();
  constexpr uint32_t kColour = 0x00FF8040;
  gfxLock();
  uint32_t* pixels = gfxScreenBuffer();
  ASSERT_NE(pixels, nullptr);
  std::fill(pixels + 10 * kWidth, pixels + 20 * kWidth, kColour);
  gfxUnlock(10, 19);
  std::this_thread::sleep_for(kShowWait);
  EXPECT_EQ(shownAt(5, 9), 0u);
  EXPECT_EQ(shownAt(5, 10), kColour);
  EXPECT_EQ(shownAt(kWidth - 1, 19), kColour);
  EXPECT_EQ(shownAt(5, 20), 0u);
  // Text output shows too, without the game asking.
  gfxWriteText("\xDB");  // a full block
  std::this_thread::sleep_for(kShowWait);
  EXPECT_EQ(shownAt(3, 3), 0x00FFFFFFu);
}

TEST_F(Win32WindowTest, CloseIsARequestAndTheWindowStays) {
  openWindow();
  PostMessageW(window, WM_CLOSE, 0, 0);
  const std::vector<InputEvent> events = pollFor(kQuiet);
  EXPECT_NE(std::find(events.begin(), events.end(), E{EventKind::CloseRequest, {}}), events.end());
  EXPECT_TRUE(IsWindow(window));
  EXPECT_NE(gfxWindowIsOpen(), 0);
}

// Keys as the keyboard sends them (SendInput: input messages, which TranslateMessage's
// WM_CHAR comes before).
void press(WORD virtualKey, WORD scancode, bool up) {
  INPUT key{};
  key.type = INPUT_KEYBOARD;
  key.ki.wVk = virtualKey;
  key.ki.wScan = scancode;
  key.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
  SendInput(1, &key, sizeof(key));
}

TEST_F(Win32WindowTest, KeysComeWithTheirScancodeAndCharacterAndF10PostsNothing) {
  openWindow();
  ASSERT_EQ(GetForegroundWindow(), window) << "the window did not take the focus";
  press(VK_F10, 0x44, false);
  press(VK_F10, 0x44, true);
  press('A', 0x1E, false);
  press('A', 0x1E, true);
  press(VK_RETURN, 0x1C, false);
  press(VK_RETURN, 0x1C, true);
  EXPECT_EQ(
      pollFor(kQuiet),
      (std::vector<InputEvent>{E{EventKind::KeyDown, {0x1E, 'a'}}, E{EventKind::KeyUp, {0x1E, 0}},
                               E{EventKind::KeyDown, {0x1C, 13}}, E{EventKind::KeyUp, {0x1C, 0}}}));
}

// Alt+Enter without NoSwitch: the window covers the screen with the frame scaled (no mode
// of the frame's size on this screen), black around it; again, and it is back. Neither the
// Enter nor the Alt is a key for the game.
TEST_F(Win32WindowTest, AltEnterSwitchesToFullScreenScaledAndBack) {
  openWindow(0);
  constexpr uint32_t kColour = 0x0000FF00;
  gfxLock();
  std::fill(gfxScreenBuffer(), gfxScreenBuffer() + kWidth * kHeight, kColour);
  gfxUnlock(0, -1);
  const auto altEnter = [] {
    press(VK_MENU, 0x38, false);
    press(VK_RETURN, 0x1C, false);
    press(VK_RETURN, 0x1C, true);
    press(VK_MENU, 0x38, true);
  };
  const auto clientSize = [&] {
    RECT client{};
    GetClientRect(window, &client);
    return std::pair{client.right, client.bottom};
  };
  const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
  const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
  altEnter();
  const auto until = std::chrono::steady_clock::now() + kEventWait;
  while (clientSize() !=
             std::pair{static_cast<LONG>(screenWidth), static_cast<LONG>(screenHeight)} &&
         std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(10ms);
  }
  ASSERT_EQ(clientSize(),
            (std::pair{static_cast<LONG>(screenWidth), static_cast<LONG>(screenHeight)}));
  std::this_thread::sleep_for(kShowWait);
  const FramePlacement placement = placeFrame(kWidth, kHeight, screenWidth, screenHeight);
  EXPECT_EQ(shownAt(placement.x + placement.width / 2, placement.y + placement.height / 2),
            kColour);
  if (placement.x > 0) {
    EXPECT_EQ(shownAt(placement.x - 1, screenHeight / 2), 0u);
  }
  if (placement.y > 0) {
    EXPECT_EQ(shownAt(screenWidth / 2, placement.y - 1), 0u);
  }
  altEnter();
  const auto back = std::chrono::steady_clock::now() + kEventWait;
  while (clientSize() != std::pair{static_cast<LONG>(kWidth), static_cast<LONG>(kHeight)} &&
         std::chrono::steady_clock::now() < back) {
    std::this_thread::sleep_for(10ms);
  }
  EXPECT_EQ(clientSize(), (std::pair{static_cast<LONG>(kWidth), static_cast<LONG>(kHeight)}));
  for (const InputEvent& e : pollFor(kQuiet)) {
    EXPECT_NE(e.kind, EventKind::KeyDown) << "a key of the switch reached the game";
    EXPECT_NE(e.kind, EventKind::KeyUp) << "a key of the switch reached the game";
  }
}

TEST_F(Win32WindowTest, PointerIsPlacedOnItsFramePixelAndConfinedToTheWindow) {
  openWindow();
  ASSERT_EQ(gfxSetPointer(10, 20, 1, -1), GfxResult::Ok);
  const POINT origin = clientOrigin();
  POINT at{};
  GetCursorPos(&at);
  EXPECT_EQ(at.x, origin.x + 10);
  EXPECT_EQ(at.y, origin.y + 20);

  ASSERT_EQ(gfxSetPointer(-1, 0, 1, 1), GfxResult::Ok);
  RECT clip{};
  GetClipCursor(&clip);
  EXPECT_EQ(clip.left, origin.x);
  EXPECT_EQ(clip.top, origin.y);
  EXPECT_EQ(clip.right, origin.x + kWidth);
  EXPECT_EQ(clip.bottom, origin.y + kHeight);
  ASSERT_EQ(gfxSetPointer(-1, 0, 1, 0), GfxResult::Ok);
  GetClipCursor(&clip);
  EXPECT_EQ(clip.right - clip.left, GetSystemMetrics(SM_CXSCREEN));
}

TEST_F(Win32WindowTest, ModesIncludeTheScreensOwnSize) {
  const int32_t screen = (GetSystemMetrics(SM_CXSCREEN) << 16) | GetSystemMetrics(SM_CYSCREEN);
  std::vector<int32_t> modes;
  for (int32_t mode = gfxListModes(32); mode != 0; mode = gfxListModes(0)) modes.push_back(mode);
  EXPECT_NE(std::find(modes.begin(), modes.end(), screen), modes.end());
  EXPECT_TRUE(std::is_sorted(modes.begin(), modes.end()));
}

}  // namespace

}  // namespace eng::win32

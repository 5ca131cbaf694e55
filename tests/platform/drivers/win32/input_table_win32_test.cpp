// The input table on the Win32 driver: a real window under Wine on the X server the test
// script gives it (DISPLAY), input through SendInput and SetCursorPos as a user's hand gives
// it to a Windows program, events as the game polls them. Only the us layout and a manager
// that activates at once (Wine's own): the other layouts are the X server's, which a Windows
// program cannot set, and their rows here are skipped.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <engine/gfx.h>
#include <engine/rt.h>

#include "platform/window/front_end_access.h"
#include "tests/support/event_polling.h"
#include "tests/support/input_event_matchers.h"
#include "tests/support/input_table.h"
#include "tests/support/paced_game.h"

namespace eng::win32 {

namespace {

using namespace std::chrono_literals;
using input_table::Action;
namespace Modifier = input_table::Modifier;

constexpr const wchar_t* kTitle = L"input_table_probe";
constexpr const wchar_t* kOtherClass = L"InputTableOther";
// Long enough for a loaded machine to deliver injected input.
constexpr auto kEventWait = 3s;
// No further event for this long counts as "the input has been handled".
constexpr auto kQuiet = 250ms;
// Long enough for the window thread to have taken every message of a burst.
constexpr auto kBurstSettle = 1500ms;
// Polling interval of the waits below: short against the window system's reactions.
constexpr auto kWaitStep = 5ms;

template <typename Done>
bool waitUntil(Done done) {
  const auto until = std::chrono::steady_clock::now() + kEventWait;
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    MSG message{};
    // The other window belongs to this thread: its messages are handled here.
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    std::this_thread::sleep_for(kWaitStep);
  }
  return true;
}

void send(INPUT input) {
  SendInput(1, &input, sizeof(input));
}

void mouseButton(int32_t bit, bool down) {
  INPUT input{};
  input.type = INPUT_MOUSE;
  switch (bit) {
    case MouseButton::Right:
      input.mi.dwFlags = down ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_RIGHTUP;
      break;
    case MouseButton::Middle:
      input.mi.dwFlags = down ? MOUSEEVENTF_MIDDLEDOWN : MOUSEEVENTF_MIDDLEUP;
      break;
    default:
      input.mi.dwFlags = down ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP;
      break;
  }
  send(input);
}

void key(WORD virtualKey, WORD scancode, bool down, bool extended = false) {
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = virtualKey;
  input.ki.wScan = scancode;
  input.ki.dwFlags = (down ? 0 : KEYEVENTF_KEYUP) | (extended ? KEYEVENTF_EXTENDEDKEY : 0);
  send(input);
}

// The table's physical key as Windows names it: its virtual key on the US layout, and its
// scancode.
void physicalKey(input_table::Key which, bool down) {
  const auto scancode = static_cast<WORD>(which.scancode);
  const WORD virtualKey = which.scancode == input_table::keys::kEnter.scancode
                              ? WORD{VK_RETURN}
                              : static_cast<WORD>(MapVirtualKeyW(scancode, MAPVK_VSC_TO_VK));
  key(virtualKey, scancode, down);
}

void wheel(DWORD flag, int32_t units) {
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.dwFlags = flag;
  input.mi.mouseData = static_cast<DWORD>(units);
  send(input);
}

class Win32Runner final : public input_table::Runner {
 public:
  Win32Runner() {
    static char path[] = "C:\\games\\input_table_probe.exe";
    static char* argv[] = {path, nullptr};
    rtStart(1, argv);
  }
  ~Win32Runner() override { closeOther(); }

  std::vector<InputEvent> open(int32_t x, int32_t y, input_table::Activation) override {
    closeOther();
    window_services::reset();
    // The drawing area opens centred on the screen.
    areaX_ = (GetSystemMetrics(SM_CXSCREEN) - input_table::kWidth) / 2;
    areaY_ = (GetSystemMetrics(SM_CYSCREEN) - input_table::kHeight) / 2;
    SetCursorPos(areaX_ + x, areaY_ + y);
    EXPECT_EQ(
        gfxOpenWindow(input_table::kWidth, input_table::kHeight, 32, 1, WindowFlags::NoSwitch, 0),
        GfxResult::Ok);
    shownAtOpen_ = gfxFramesShown();
    window_ = FindWindowW(nullptr, kTitle);
    EXPECT_NE(window_, nullptr) << "no window titled input_table_probe";
    activate();
    POINT origin{0, 0};
    ClientToScreen(window_, &origin);
    EXPECT_EQ(origin.x, areaX_);
    EXPECT_EQ(origin.y, areaY_);
    return poll(SIZE_MAX);
  }
  void activate() override {
    EXPECT_TRUE(waitUntil([&] { return GetForegroundWindow() == window_; })) << "never active";
  }

  bool placesPointer() const override { return true; }
  // Keys typed with AltGr wait for the Win32 driver's AltGr (branch win32), which tells the
  // right Alt from the left. Moves while the game is busy: the driver's window thread waits
  // for the frame meanwhile, and Windows (and Wine's server) keeps one pointer position for
  // a thread that does not read its queue, so they come as one move, motion summed.
  bool performs(const Action& a) const override {
    return !(a.kind == Action::Tap && (a.modifiers & Modifier::AltGr) != 0) &&
           a.kind != Action::MovesWhileBusy;
  }
  // The layout is the X server's, which a Windows program cannot set.
  bool setLayout(const char* layout) override { return std::string_view(layout) == "us"; }

  void perform(const Action& a) override {
    switch (a.kind) {
      case Action::MoveTo:
        SetCursorPos(areaX_ + a.x, areaY_ + a.y);
        break;
      case Action::Press:
        mouseButton(a.button, true);
        break;
      case Action::Release:
        mouseButton(a.button, false);
        break;
      case Action::DoubleClick:
        for (int i = 0; i < 2; ++i) {
          mouseButton(a.button, true);
          mouseButton(a.button, false);
        }
        break;
      case Action::Tap:
        tap(a.key, a.modifiers);
        break;
      case Action::PressKey:
        physicalKey(a.key, true);
        break;
      case Action::ReleaseKey:
        physicalKey(a.key, false);
        break;
      case Action::Deactivate:
        // Another window takes the focus; the pointer stays over ours.
        openOther();
        EXPECT_TRUE(waitUntil([&] { return GetForegroundWindow() == other_; }));
        break;
      case Action::SwitchAway:
      case Action::SwitchBack: {
        // What Alt+Tab does, which a desktop's manager takes before any window sees it.
        ASSERT_NE(other_, nullptr) << "no other window to switch to";
        const HWND to = a.kind == Action::SwitchAway ? other_ : window_;
        SetForegroundWindow(to);
        EXPECT_TRUE(waitUntil([&] { return GetForegroundWindow() == to; }));
        break;
      }
      case Action::ActivatingClick:
        mouseButton(a.button, true);
        mouseButton(a.button, false);
        break;
      case Action::WindowMoved: {
        // As a window manager moves it: by (x, y), the pointer left where it is.
        RECT outer{};
        GetWindowRect(window_, &outer);
        areaX_ += a.x;
        areaY_ += a.y;
        SetWindowPos(window_, nullptr, outer.left + a.x, outer.top + a.y, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        EXPECT_TRUE(waitUntil([&] {
          POINT origin{0, 0};
          ClientToScreen(window_, &origin);
          return origin.x == areaX_ && origin.y == areaY_;
        })) << "the window did not move";
        break;
      }
      case Action::Wheel:
        for (int32_t i = 0; i < a.count; ++i) {
          if (a.y != 0) wheel(MOUSEEVENTF_WHEEL, a.y);
          if (a.x != 0) wheel(MOUSEEVENTF_HWHEEL, a.x);
        }
        break;
      case Action::MovesWhileBusy: {
        gfxLock();  // the game is busy: nothing is posted meanwhile
        POINT at{};
        GetCursorPos(&at);
        for (int32_t i = 0; i < a.count; ++i) {
          at.x += a.x;
          at.y += a.y;
          SetCursorPos(at.x, at.y);
        }
        settleAndUnlock();
        break;
      }
      case Action::Close:
        // What the close button sends.
        PostMessageW(window_, WM_SYSCOMMAND, SC_CLOSE, 0);
        break;
      case Action::CloseAmidBurst:
        gfxLock();
        PostMessageW(window_, WM_SYSCOMMAND, SC_CLOSE, 0);
        for (int32_t i = 0; i < a.count; ++i) tap(a.key, a.modifiers);
        settleAndUnlock();
        break;
      case Action::PacedDrawing:
        break;  // pace() runs it
    }
  }

  // What the window's client area shows at its centre.
  input_table::Paced pace(int32_t drawings) override {
    return input_table::runPacedGame(
        drawings, shownAtOpen_,
        [&]() -> uint32_t {
          const HDC dc = GetDC(window_);
          const COLORREF c = GetPixel(dc, input_table::kWidth / 2, input_table::kHeight / 2);
          ReleaseDC(window_, dc);
          return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
        },
        pumpOwnMessages);
  }

  std::vector<InputEvent> events(size_t expected) override { return poll(expected); }

 private:
  static void settleAndUnlock() {
    std::this_thread::sleep_for(kBurstSettle);
    gfxUnlock(0, -1);
    std::this_thread::sleep_for(kBurstSettle);
  }

  static void tap(input_table::Key which, int32_t modifiers) {
    struct Held {
      int32_t bit;
      WORD virtualKey;
      WORD scancode;
      bool extended;
    };
    const Held held[] = {{Modifier::Shift, VK_SHIFT, 0x2A, false},
                         {Modifier::Ctrl, VK_CONTROL, 0x1D, false},
                         {Modifier::Alt, VK_MENU, 0x38, false},
                         {Modifier::AltGr, VK_RMENU, 0x38, true}};
    for (const Held& h : held) {
      if ((modifiers & h.bit) != 0) key(h.virtualKey, h.scancode, true, h.extended);
    }
    physicalKey(which, true);
    physicalKey(which, false);
    for (auto h = std::rbegin(held); h != std::rend(held); ++h) {
      if ((modifiers & h->bit) != 0) key(h->virtualKey, h->scancode, false, h->extended);
    }
  }

  void openOther() {
    static const bool registered = [] {
      WNDCLASSW windowClass{};
      windowClass.lpfnWndProc = DefWindowProcW;
      windowClass.hInstance = GetModuleHandleW(nullptr);
      windowClass.lpszClassName = kOtherClass;
      return RegisterClassW(&windowClass) != 0;
    }();
    ASSERT_TRUE(registered);
    // Far from the centred drawing area.
    other_ = CreateWindowExW(0, kOtherClass, L"other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10,
                             120, 90, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(other_, nullptr);
    SetForegroundWindow(other_);
  }

  void closeOther() {
    if (other_ != nullptr) DestroyWindow(other_);
    other_ = nullptr;
  }

  // Events until `count` of them and quiet after, or quiet, or kEventWait in all.
  static std::vector<InputEvent> poll(size_t count) {
    // The test's own windows (another program's, for focus) need their messages pumped.
    return pollEvents({.count = count, .quiet = kQuiet, .total = kEventWait}, pumpOwnMessages);
  }

  static void pumpOwnMessages() {
    MSG message{};
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
  }

  HWND window_ = nullptr;
  HWND other_ = nullptr;
  int32_t areaX_ = 0;
  int32_t areaY_ = 0;
  uint32_t shownAtOpen_ = 0;
};

TEST(InputTableWin32Test, EveryRow) {
  Win32Runner runner;
  input_table::runRows(runner);
}

class InputTableWin32OpeningTest : public ::testing::TestWithParam<input_table::Opening> {};

TEST_P(InputTableWin32OpeningTest, UnderThePointer) {
  Win32Runner runner;
  input_table::runOpening(runner, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Openings, InputTableWin32OpeningTest,
                         ::testing::ValuesIn(input_table::openings()),
                         [](const auto& info) { return input_table::testName(info.param); });

}  // namespace

}  // namespace eng::win32

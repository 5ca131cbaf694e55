// The bare Win32 reference for the figures under Wine: one thread, a 640 x 480 window titled
// "bench_bare_win32" drawn with SetDIBitsToDevice from a frame of its own, "main screen shown"
// in the engine's 8 x 8 text, and a message loop that waits with MsgWaitForMultipleObjects
// (10 ms, the engine's refresh period). Each mouse move prints the row the demo prints for
// it (x, y, dx, dy in print zones), so the same read-back probe times both. The close
// button ends it with status 1, as it ends the demo.
//
// With the argument "sleep" it is instead the pass-period and idle reference: a loop of
// Sleep(1) on a 1 ms timer resolution, until killed. With "timer" it is the same loop
// sleeping on a high-resolution waitable timer instead, set and waited for each millisecond:
// what a sleep built on such a timer costs under Wine, apart from any engine. Both write
// "<seconds> <sleeps>" to standard output about once a second, as the pass counter does.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/demo_row.h"
#include "platform/text/text_layer.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
// The wait's time-out: the engine's refresh period.
constexpr DWORD kWaitMs = 10;
constexpr UINT kTimerResolutionMs = 1;

struct State {
  std::vector<uint32_t> frame = std::vector<uint32_t>(static_cast<size_t>(kWidth) * kHeight, 0);
  eng::TextLayer text{frame.data(), kWidth, kHeight};
  eng::PixelRows dirty;
  bool havePointer = false;
  int32_t lastX = 0;
  int32_t lastY = 0;
};

State* state = nullptr;  // the one thread's

void present(HWND window) {
  if (state->dirty.empty()) return;
  HDC dc = GetDC(window);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = kWidth;
  info.bmiHeader.biHeight = -kHeight;  // top-down rows
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  const int first = state->dirty.first;
  const int count = state->dirty.last - first + 1;
  // Top-down: scan line 0 of the slice is the frame's row `first`.
  SetDIBitsToDevice(
      dc, 0, first, kWidth, static_cast<DWORD>(count), 0, 0, 0, static_cast<UINT>(count),
      state->frame.data() + static_cast<size_t>(first) * kWidth, &info, DIB_RGB_COLORS);
  ReleaseDC(window, dc);
  state->dirty = {};
}

LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_MOUSEMOVE: {
      const int32_t x = static_cast<int16_t>(LOWORD(lParam));
      const int32_t y = static_cast<int16_t>(HIWORD(lParam));
      if (state->havePointer && x == state->lastX && y == state->lastY) return 0;
      const int32_t dx = state->havePointer ? x - state->lastX : 0;
      const int32_t dy = state->havePointer ? y - state->lastY : 0;
      state->havePointer = true;
      state->lastX = x;
      state->lastY = y;
      state->dirty = state->dirty.merged(state->text.write(bench::demoRow(x, y, dx, dy)));
      present(window);
      return 0;
    }
    case WM_PAINT: {
      PAINTSTRUCT paint;
      BeginPaint(window, &paint);
      EndPaint(window, &paint);
      state->dirty = {0, kHeight - 1};
      present(window);
      return 0;
    }
    case WM_ERASEBKGND:
      return 1;
    case WM_CLOSE:
      PostQuitMessage(1);
      return 0;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

// Counts the loop's sleeps and writes the count line when a second has passed.
class SleepCount {
 public:
  SleepCount() { QueryPerformanceFrequency(&frequency_); }
  void sleptOnce() {
    ++sleeps_;
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    const double seconds =
        static_cast<double>(now.QuadPart) / static_cast<double>(frequency_.QuadPart);
    if (seconds < next_) return;
    next_ = seconds + 1.0;
    std::printf("%.6f %lld\n", seconds, sleeps_);
    std::fflush(stdout);
  }

 private:
  LARGE_INTEGER frequency_{};
  long long sleeps_ = 0;
  double next_ = 0.0;
};

int sleepLoop() {
  timeBeginPeriod(kTimerResolutionMs);
  SleepCount count;
  for (;;) {
    Sleep(1);
    count.sleptOnce();
  }
}

#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

int timerLoop() {
  timeBeginPeriod(kTimerResolutionMs);
  const HANDLE timer = CreateWaitableTimerExW(
      nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION, TIMER_ALL_ACCESS);
  if (timer == nullptr) return 2;
  LARGE_INTEGER due{};
  due.QuadPart = -10000;  // 1 ms, relative, in 100 ns units
  SleepCount count;
  for (;;) {
    SetWaitableTimer(timer, &due, 0, nullptr, nullptr, FALSE);
    WaitForSingleObject(timer, INFINITE);
    count.sleptOnce();
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && std::strcmp(argv[1], "sleep") == 0) return sleepLoop();
  if (argc >= 2 && std::strcmp(argv[1], "timer") == 0) return timerLoop();
  State owned;
  state = &owned;
  HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = windowProc;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  windowClass.lpszClassName = L"bench_bare_win32";
  if (RegisterClassW(&windowClass) == 0) return 2;
  RECT box{0, 0, kWidth, kHeight};
  const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
  AdjustWindowRect(&box, style, FALSE);
  HWND window = CreateWindowExW(0, L"bench_bare_win32", L"bench_bare_win32", style, CW_USEDEFAULT,
                                CW_USEDEFAULT, box.right - box.left, box.bottom - box.top, nullptr,
                                nullptr, instance, nullptr);
  if (window == nullptr) return 2;
  state->dirty = state->text.write("main screen shown\r\n");
  ShowWindow(window, SW_SHOW);
  UpdateWindow(window);
  present(window);
  for (;;) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, kWaitMs, QS_ALLINPUT);
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_QUIT) return static_cast<int>(message.wParam);
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
}

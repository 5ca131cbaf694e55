#include "platform/drivers/win32/win32_window_thread.h"

#include <windowsx.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <system_error>

namespace eng::win32 {

namespace {

using Clock = std::chrono::steady_clock;

// The window shows frame-buffer changes this often: about one display refresh.
constexpr auto kRefreshPeriod = std::chrono::milliseconds(10);
// Messages handled per turn of the loop before the facts go to the game: a turn's worth of
// a fast stream of input, and well under a refresh period of work.
constexpr int kMessagesPerTurn = 256;
// How long opening waits for the new window to have the focus: a window system hands it
// over in milliseconds, so longer means it will not.
constexpr auto kFocusWait = std::chrono::milliseconds(1000);
constexpr wchar_t kClassName[] = L"EngineWindow";
// Posted to itself to switch between window and full screen outside the message that asks:
// wParam 1 on, 0 off, 2 the other way.
constexpr UINT kSwitchMessage = WM_APP + 1;
constexpr WPARAM kSwitchToggle = 2;
// Bit 29 of a key message: Alt is held.
constexpr LPARAM kAltBit = LPARAM{1} << 29;
constexpr LPARAM kWasDownBit = LPARAM{1} << 30;
// The window's look: a caption with the system menu; the maximise box only where
// maximising switches to full screen.
constexpr DWORD kWindowStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;

std::wstring wide(const std::string& utf8) {
  if (utf8.empty()) return {};
  const int n =
      MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring text(static_cast<size_t>(std::max(n, 0)), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), text.data(), n);
  return text;
}

// The KeyModifier bits held as the message being handled was sent.
int32_t heldModifiers() {
  return (GetKeyState(VK_CONTROL) < 0 ? KeyModifier::Ctrl : 0) |
         (GetKeyState(VK_MENU) < 0 ? KeyModifier::Alt : 0);
}

std::string systemError(const char* call) {
  return std::string(call) + " failed (error " + std::to_string(GetLastError()) + ")";
}

DWORD waitMilliseconds(Clock::time_point until) {
  // Rounded up: a wait of 0 returns at once, and the rest of a millisecond would spin.
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now());
  return static_cast<DWORD>(std::clamp<int64_t>(left.count(), 0, kRefreshPeriod.count()));
}

// A display mode of exactly width x height, if the display has one.
std::optional<DEVMODEW> exactMode(int32_t width, int32_t height) {
  DEVMODEW mode{};
  mode.dmSize = sizeof(mode);
  for (DWORD i = 0; EnumDisplaySettingsW(nullptr, i, &mode); ++i) {
    if (static_cast<int32_t>(mode.dmPelsWidth) == width &&
        static_cast<int32_t>(mode.dmPelsHeight) == height) {
      return mode;
    }
  }
  return std::nullopt;
}

bool registerClass() {
  static const bool registered = [] {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    // Double clicks come as their own messages.
    windowClass.style = CS_DBLCLKS | CS_OWNDC;
    windowClass.lpfnWndProc = DefWindowProcW;  // replaced per window at creation
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // the arrow
    windowClass.lpszClassName = kClassName;
    return RegisterClassExW(&windowClass) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
  }();
  return registered;
}

}  // namespace

std::string WindowThread::open(const WindowRequest& request, WindowHost& host) {
  host_ = &host;
  requests_.reopen();
  wakeEvent_ = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  if (wakeEvent_ == nullptr) return systemError("CreateEvent");
  std::promise<std::string> opened;
  std::future<std::string> result = opened.get_future();
  try {
    thread_ =
        std::jthread([this, request, promise = std::move(opened)](std::stop_token stop) mutable {
          run(std::move(stop), request, std::move(promise));
        });
  } catch (const std::system_error& error) {
    CloseHandle(wakeEvent_);
    wakeEvent_ = nullptr;
    return std::string("no thread for the window (") + error.what() + ")";
  }
  std::string error = result.get();
  if (!error.empty()) {
    thread_.join();
    thread_ = {};
    CloseHandle(wakeEvent_);
    wakeEvent_ = nullptr;
  }
  return error;
}

void WindowThread::close() {
  if (!thread_.joinable() || isWindowThread()) return;
  thread_.request_stop();
  host_->frame().wake();
  wake();
  thread_.join();
  thread_ = {};
  CloseHandle(wakeEvent_);
  wakeEvent_ = nullptr;
}

void WindowThread::wake() {
  if (wakeEvent_ != nullptr) SetEvent(wakeEvent_);
}

void WindowThread::setPointer(const PointerRequest& request) {
  if (!thread_.joinable()) return;
  requests_.call([&] { applyPointer(request); },
                 [this] {
                   host_->frame().wake();
                   wake();
                 });
}

void WindowThread::run(std::stop_token stop, WindowRequest request,
                       std::promise<std::string> opened) {
  const RequestsAbandoned abandoned(requests_);
  // Pixels are pixels: no scaling of the window by the system's DPI setting.
  SetProcessDPIAware();
  if (!registerClass()) {
    opened.set_value(systemError("RegisterClassEx"));
    return;
  }
  canSwitch_ = (request.flags & WindowFlags::NoSwitch) == 0;
  const DWORD style = kWindowStyle | (canSwitch_ ? WS_MAXIMIZEBOX : 0);
  // The drawing area, not the frame around it, centred on the screen.
  RECT outer{0, 0, request.width, request.height};
  AdjustWindowRectEx(&outer, style, FALSE, 0);
  const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
  const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
  const int x = (screenWidth - request.width) / 2 + outer.left;
  const int y = (screenHeight - request.height) / 2 + outer.top;
  window_ = CreateWindowExW(0, kClassName, wide(request.title).c_str(), style, x, y,
                            outer.right - outer.left, outer.bottom - outer.top, nullptr, nullptr,
                            GetModuleHandleW(nullptr), nullptr);
  if (window_ == nullptr) {
    opened.set_value(systemError("CreateWindowEx"));
    return;
  }
  SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&windowProcedure));
  // Where the pointer rests as the window opens: a report of it there (the window appearing
  // or activated under it, as Wine sends) is no move.
  if (POINT resting{}; GetCursorPos(&resting)) input_.pointerRestsAt(resting.x, resting.y);
  FrameBuffer& frame = host_->frame();
  clientChanged();
  if ((request.flags & WindowFlags::Fullscreen) != 0) setFullscreen(true);
  ShowWindow(window_, SW_SHOW);
  SetForegroundWindow(window_);
  SetFocus(window_);
  // The window system may hand over the focus a moment later (Wine does so through the X
  // server): the open waits for it, within a bound, so the game's first input finds the
  // window active.
  for (const auto until = Clock::now() + kFocusWait;
       Clock::now() < until && !(GetForegroundWindow() == window_ && GetFocus() == window_ &&
                                 GetActiveWindow() == window_ && IsWindowVisible(window_));) {
    pump();
    Sleep(1);
  }
  pump();
  // The window's first picture: every row, while nothing else uses the buffer yet.
  if (frame.lockForWindow([&] { return stop.stop_requested(); })) {
    const HDC dc = GetDC(window_);
    presenter_.draw(dc, frame.pixels(), frame.takeChangedRows());
    ReleaseDC(window_, dc);
    GdiFlush();
    // Nothing is left to show: the engine's first drawing wakes the window at once.
    frame.refreshDue(true);
    frame.unlockForWindow();
  }
  opened.set_value({});
  loop(stop);
  restoreSystem();
  DestroyWindow(window_);
  window_ = nullptr;
  input_.clear();
}

void WindowThread::restoreSystem() {
  if (clipping_) ClipCursor(nullptr);
  clipping_ = false;
  if (!cursorShown_) ShowCursor(TRUE);
  cursorShown_ = true;
  // The display's own mode back, at exit as on leaving full screen.
  if (modeChanged_) ChangeDisplaySettingsW(nullptr, 0);
  modeChanged_ = false;
  fullscreen_ = false;
}

void WindowThread::loop(const std::stop_token& stop) {
  FrameBuffer& frame = host_->frame();
  const auto interrupted = [&] { return stop.stop_requested() || requests_.pending(); };
  auto nextTick = Clock::now() + kRefreshPeriod;
  while (!stop.stop_requested()) {
    requests_.serve();
    const bool idle = input_.empty() && frame.waitingForChanges();
    MsgWaitForMultipleObjectsEx(1, &wakeEvent_, idle ? INFINITE : waitMilliseconds(nextTick),
                                QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    // The queue is emptied whether or not the frame is free: the system counts a window that
    // leaves its messages waiting as hung.
    pump();
    const bool tick = Clock::now() >= nextTick;
    const bool refreshDue = frame.refreshDue(tick);
    if (tick || refreshDue) nextTick = Clock::now() + kRefreshPeriod;
    if (input_.empty() && !refreshDue) continue;
    if (!frame.lockForWindow(interrupted)) continue;
    input_.deliver(host_->input());
    const HDC dc = GetDC(window_);
    presenter_.draw(dc, frame.pixels(), frame.takeChangedRows());
    ReleaseDC(window_, dc);
    frame.unlockForWindow();
  }
}

void WindowThread::pump() {
  MSG message{};
  // Each look at the queue also takes in what the window system sent meanwhile, so under a
  // stream of input it may never be empty: what came so far goes to the game first.
  for (int taken = 0; taken < kMessagesPerTurn; ++taken) {
    if (!PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      input_.endOfBatch();
      return;
    }
    if (message.message == WM_KEYDOWN || message.message == WM_SYSKEYDOWN) {
      // Posts the key's WM_CHAR right behind it.
      TranslateMessage(&message);
    }
    DispatchMessageW(&message);
  }
}

LRESULT CALLBACK WindowThread::windowProcedure(HWND window, UINT message, WPARAM wParam,
                                               LPARAM lParam) {
  auto* self = reinterpret_cast<WindowThread*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (self == nullptr || self->window_ != window) {
    return DefWindowProcW(window, message, wParam, lParam);
  }
  return self->handle(message, wParam, lParam);
}

bool WindowThread::pointerInside(POINT& client) const {
  RECT area{};
  GetClientRect(window_, &area);
  return PtInRect(&area, client) != 0;
}

LRESULT WindowThread::handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT paint{};
      const HDC dc = BeginPaint(window_, &paint);
      presenter_.paintAll(dc);
      EndPaint(window_, &paint);
      return 0;
    }
    case WM_ERASEBKGND:
      return 1;  // the paint covers every pixel
    case WM_MOVE:
    case WM_SIZE:
      if (message == WM_SIZE && wParam == SIZE_MAXIMIZED && canSwitch_ && !fullscreen_) {
        // Maximising means full screen, at the drawing area's size.
        ShowWindow(window_, SW_RESTORE);
        PostMessageW(window_, kSwitchMessage, 1, 0);
      }
      clientChanged();
      return 0;
    case WM_ACTIVATE:
      if (LOWORD(wParam) != WA_INACTIVE && clipping_) applyClip();
      break;
    case kSwitchMessage:
      setFullscreen(wParam == kSwitchToggle ? !fullscreen_ : wParam != 0);
      return 0;
    case WM_SYSCOMMAND:
      switch (wParam & 0xFFF0) {
        case SC_KEYMENU:
          // Alt and F10 would open the window menu and hold this thread in its loop.
          return 0;
        case SC_MAXIMIZE:
          if (canSwitch_) PostMessageW(window_, kSwitchMessage, 1, 0);
          return 0;
        default:
          break;
      }
      break;
    case WM_SYSCHAR:
      return 0;  // Alt+key types nothing, and beeps nothing
    case WM_SYSKEYDOWN:
    case WM_KEYDOWN:
      if (wParam == VK_RETURN && (lParam & kAltBit) != 0 && canSwitch_) {
        if ((lParam & kWasDownBit) == 0) PostMessageW(window_, kSwitchMessage, kSwitchToggle, 0);
        swallowEnterUp_ = true;
        return 0;
      }
      input_.take(message, wParam, lParam, false, heldModifiers());
      // Alt+F4 and the like still reach the system; the menu's keys do not (SC_KEYMENU).
      if (message == WM_SYSKEYDOWN && wParam == VK_F4) break;
      return 0;
    case WM_SYSKEYUP:
    case WM_KEYUP:
      if (wParam == VK_RETURN && swallowEnterUp_) {
        // The switch's own Enter posts nothing, its release included.
        swallowEnterUp_ = false;
        return 0;
      }
      input_.take(message, wParam, lParam, false, heldModifiers());
      return 0;
    case WM_MOUSEMOVE: {
      POINT client{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      const bool inside = pointerInside(client);
      if (inside && !tracking_) {
        TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, window_, 0};
        tracking_ = TrackMouseEvent(&track) != 0;
      }
      input_.take(message, wParam, lParam, inside);
      return 0;
    }
    case WM_MOUSELEAVE:
      tracking_ = false;
      input_.take(message, wParam, lParam, false);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_XBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK:
    case WM_XBUTTONDBLCLK:
      // Moves go on reaching the window while a button pressed on it is held.
      SetCapture(window_);
      input_.take(message, wParam, lParam, true);
      return message == WM_XBUTTONDOWN || message == WM_XBUTTONDBLCLK ? TRUE : 0;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
    case WM_XBUTTONUP:
      input_.take(message, wParam, lParam, true);
      if ((wParam & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON | MK_XBUTTON1 | MK_XBUTTON2)) == 0) {
        ReleaseCapture();
      }
      return message == WM_XBUTTONUP ? TRUE : 0;
    case WM_CLOSE:
      // A request to the game; the window stays until the engine closes it.
      input_.take(message, wParam, lParam, false);
      return 0;
    default:
      if (input_.take(message, wParam, lParam, false)) return 0;
      break;
  }
  return DefWindowProcW(window_, message, wParam, lParam);
}

void WindowThread::clientChanged() {
  RECT area{};
  GetClientRect(window_, &area);
  const FramePlacement before = presenter_.placement();
  const FrameBuffer& frame = host_->frame();
  presenter_.resize(frame.width(), frame.height(), area.right - area.left, area.bottom - area.top);
  input_.setPlacement(presenter_.placement());
  POINT origin{0, 0};
  ClientToScreen(window_, &origin);
  input_.setClientOrigin(origin.x, origin.y);
  if (!(before == presenter_.placement())) InvalidateRect(window_, nullptr, FALSE);
  if (clipping_) applyClip();
}

void WindowThread::applyClip() {
  RECT area{};
  GetClientRect(window_, &area);
  POINT topLeft{area.left, area.top};
  POINT bottomRight{area.right, area.bottom};
  ClientToScreen(window_, &topLeft);
  ClientToScreen(window_, &bottomRight);
  const RECT screen{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
  ClipCursor(&screen);
}

void WindowThread::applyPointer(const PointerRequest& request) {
  if (window_ == nullptr) return;
  if (request.move) {
    // Frame pixels to the client area's: the frame may be shown scaled.
    const FramePlacement& placement = presenter_.placement();
    POINT at{placement.windowX(request.x), placement.windowY(request.y)};
    ClientToScreen(window_, &at);
    POINT now{};
    // Only a real move reports its arrival; the input rules wait for that report.
    if (!GetCursorPos(&now) || now.x != at.x || now.y != at.y) {
      input_.pointerPlacedByEngine(request.x, request.y);
      SetCursorPos(at.x, at.y);
      // The report of its arrival, which Windows sends and Wine may not: without one the
      // player's next move would be taken for it. A second report of the same place is no
      // move.
      PostMessageW(window_, WM_MOUSEMOVE, 0,
                   MAKELPARAM(placement.windowX(request.x), placement.windowY(request.y)));
    } else {
      input_.pointerPlacedByEngineWhereItIs(request.x, request.y, now.x, now.y);
    }
  }
  // The display count is this thread's: a hidden cursor is hidden over its window only.
  if (request.visible != cursorShown_) {
    ShowCursor(request.visible ? TRUE : FALSE);
    cursorShown_ = request.visible;
  }
  if (request.clip >= 0) {
    clipping_ = request.clip > 0;
    if (clipping_) {
      applyClip();
    } else {
      ClipCursor(nullptr);
    }
  }
}

// Full screen takes a display mode of the frame's size when the display has one (given back
// on leaving and at exit); otherwise the window covers the screen in its own mode and the
// frame shows scaled. The pointer stays on the frame pixel it was on, and the input rules
// learn where it is without a move: the window changed under it, the player did nothing.
void WindowThread::setFullscreen(bool on) {
  if (on == fullscreen_) return;
  const std::optional<MessageInput::FramePoint> pointer = input_.pointerInFrame();
  const FrameBuffer& frame = host_->frame();
  if (on) {
    windowedStyle_ = GetWindowLongPtrW(window_, GWL_STYLE);
    GetWindowRect(window_, &windowedRect_);
    if (const auto mode = exactMode(frame.width(), frame.height())) {
      DEVMODEW wanted = *mode;
      wanted.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT;
      modeChanged_ = ChangeDisplaySettingsW(&wanted, CDS_FULLSCREEN) == DISP_CHANGE_SUCCESSFUL;
    }
    fullscreen_ = true;
    SetWindowLongPtrW(window_, GWL_STYLE, WS_POPUP | WS_VISIBLE);
    SetWindowPos(window_, HWND_TOP, 0, 0, GetSystemMetrics(SM_CXSCREEN),
                 GetSystemMetrics(SM_CYSCREEN), SWP_FRAMECHANGED | SWP_SHOWWINDOW);
  } else {
    if (modeChanged_) ChangeDisplaySettingsW(nullptr, 0);
    modeChanged_ = false;
    fullscreen_ = false;
    SetWindowLongPtrW(window_, GWL_STYLE, windowedStyle_);
    SetWindowPos(window_, HWND_NOTOPMOST, windowedRect_.left, windowedRect_.top,
                 windowedRect_.right - windowedRect_.left, windowedRect_.bottom - windowedRect_.top,
                 SWP_FRAMECHANGED | SWP_SHOWWINDOW);
  }
  clientChanged();
  InvalidateRect(window_, nullptr, FALSE);
  if (pointer) {
    const FramePlacement& placement = presenter_.placement();
    POINT at{placement.windowX(pointer->x), placement.windowY(pointer->y)};
    ClientToScreen(window_, &at);
    SetCursorPos(at.x, at.y);
  }
  POINT now{};
  GetCursorPos(&now);
  ScreenToClient(window_, &now);
  input_.pointerPlaced(now.x, now.y, pointerInside(now));
}

}  // namespace eng::win32

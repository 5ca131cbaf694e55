#include "platform/drivers/win32/win32_window_thread.h"

#include <windowsx.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <system_error>

#include "platform/drivers/win32/system_errors.h"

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

// The KeyModifier bits held as the message being handled was sent. Only left Alt makes a
// command key; right Alt alone types (AltGr, which Windows sends as Ctrl with right Alt, is
// told apart by MessageInput from Ctrl with Alt).
int32_t heldModifiers() {
  const bool ctrl = GetKeyState(VK_CONTROL) < 0;
  const bool alt = GetKeyState(VK_LMENU) < 0 || (ctrl && GetKeyState(VK_RMENU) < 0);
  return (ctrl ? KeyModifier::Ctrl : 0) | (alt ? KeyModifier::Alt : 0);
}

// The wait until the window side's next refresh: none while it waits for changes (a wake
// ends it), else up to the refresh, bounded by a period so requests never wait longer.
DWORD waitMilliseconds(std::optional<Clock::time_point> until) {
  if (!until) return INFINITE;
  // Rounded up: a wait of 0 returns at once, and the rest of a millisecond would spin.
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(*until - Clock::now());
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

// Nothing once the window class is registered (once per process), else the error it failed
// with.
std::optional<DWORD> registerClass() {
  static const std::optional<DWORD> failure = []() -> std::optional<DWORD> {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    // Double clicks come as their own messages.
    windowClass.style = CS_DBLCLKS | CS_OWNDC;
    windowClass.lpfnWndProc = DefWindowProcW;  // replaced per window at creation
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // the arrow
    windowClass.lpszClassName = kClassName;
    if (RegisterClassExW(&windowClass) != 0) return std::nullopt;
    const DWORD error = GetLastError();
    if (error == ERROR_CLASS_ALREADY_EXISTS) return std::nullopt;
    return error;
  }();
  return failure;
}

}  // namespace

std::string WindowThread::open(const WindowRequest& request, WindowHost& host) {
  host_ = &host;
  requests_.reopen();
  wakeEvent_ = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  if (wakeEvent_ == nullptr) {
    return failureText("making the window's wake event", "CreateEvent", GetLastError());
  }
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

void WindowThread::request(const std::function<void()>& task) {
  if (!thread_.joinable()) return;
  // The window thread may be waiting for the frame lock, which the caller may hold: the wake
  // interrupts that wait too.
  requests_.call(task, [this] {
    host_->frame().wake();
    wake();
  });
}

void WindowThread::setPointer(const PointerRequest& pointer) {
  request([&] { applyPointer(pointer); });
}

void WindowThread::setTitle(const std::string& title) {
  // The window's own thread sends WM_SETTEXT to itself: the system shows it from there.
  request([&] {
    if (window_ != nullptr) SetWindowTextW(window_, wide(title).c_str());
  });
}

bool WindowThread::rumble(int32_t handle, int32_t low, int32_t high, int32_t milliseconds) {
  bool taken = false;
  if (!thread_.joinable()) return false;
  requests_.call([&] { taken = pads_.rumble(handle, low, high, milliseconds); },
                 [this] {
                   host_->frame().wake();
                   wake();
                 });
  return taken;
}

void WindowThread::run(std::stop_token stop, WindowRequest request,
                       std::promise<std::string> opened) {
  const RequestsAbandoned abandoned(requests_);
  // Pads only for a window that asks; without an XInput, none.
  if ((request.flags & WindowFlags::Gamepads) != 0) pads_.start();
  // Pixels are pixels: no scaling of the window by the system's DPI setting.
  SetProcessDPIAware();
  if (const std::optional<DWORD> failure = registerClass()) {
    opened.set_value(failureText("registering the window class", "RegisterClassEx", *failure));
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
    opened.set_value(failureText("creating the window", "CreateWindowEx", GetLastError()));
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
  frame.setRefreshPeriod(kRefreshPeriod);
  // The window's first picture: every row, while nothing else uses the buffer yet.
  if (frame.lockForWindow([&] { return stop.stop_requested(); })) {
    presenter_.copy(frame.pixels(), presenter_.takeRowsToCopy(frame.takeChangedRows()));
    frame.unlockForWindow();
    const HDC dc = GetDC(window_);
    presenter_.show(dc);
    ReleaseDC(window_, dc);
    GdiFlush();
    host_->frameShown();
    // Nothing is left to show: the engine's first drawing wakes the window at once.
    frame.waitForChanges();
  }
  opened.set_value({});
  loop(stop);
  restoreSystem();
  DestroyWindow(window_);
  window_ = nullptr;
  input_.clear();
  pads_.clear();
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

// Input is handed to the game as it comes; rows are copied only when the frame's cadence says
// a frame is due (FrameBuffer::refreshDue), band by band, and drawn after the unlock.
void WindowThread::loop(const std::stop_token& stop) {
  FrameBuffer& frame = host_->frame();
  const auto interrupted = [&] { return stop.stop_requested() || requests_.pending(); };
  while (!stop.stop_requested()) {
    requests_.serve();
    // The pads that are due read now; with pads running, no wait outlasts the next read.
    const Clock::duration padsDue = pads_.poll();
    std::optional<Clock::time_point> next = frame.nextRefresh();
    // Facts not yet handed over are looked at again within a period.
    if (!next && (!input_.empty() || !pads_.empty())) next = Clock::now() + kRefreshPeriod;
    DWORD wait = waitMilliseconds(next);
    if (pads_.running()) {
      const auto due = std::chrono::ceil<std::chrono::milliseconds>(padsDue).count();
      wait = std::min<DWORD>(wait, static_cast<DWORD>(std::clamp<int64_t>(due, 0, INT32_MAX)));
    }
    MsgWaitForMultipleObjectsEx(1, &wakeEvent_, wait, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    // The queue is emptied whether or not the frame is free: the system counts a window that
    // leaves its messages waiting as hung.
    pump();
    const bool due = frame.refreshDue();
    if (input_.empty() && pads_.empty() && !due) continue;
    if (!frame.lockForWindow(interrupted)) continue;
    input_.deliver(host_->input());
    pads_.deliver(host_->input().pads());
    PixelRows rows;
    bool copied = true;  // every row to copy was copied (the lock is held then)
    if (due) {
      rows = frame.takeChangedRows();
      copied = frame.copyInBands(presenter_.takeRowsToCopy(rows), interrupted,
                                 [&](PixelRows band) { presenter_.copy(frame.pixels(), band); });
    }
    if (copied) frame.unlockForWindow();
    const HDC dc = GetDC(window_);
    presenter_.show(dc);
    ReleaseDC(window_, dc);
    // Shown whether or not the rows differed from what the window had: a game that drew the
    // same picture again is shown it too, and may draw the next.
    if (copied && !rows.empty()) host_->frameShown();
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
      if (!switching_) pointerCheck();
      return 0;
    case WM_SETFOCUS:
      // The pointer over the window as it becomes active is inside it then, whatever came
      // of its moves while it was not (the activating click enters before it clicks).
      pointerCheck();
      input_.take(message, wParam, lParam, false);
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
      // Right Alt alone types what the layout gives; never to the system, which would beep.
      input_.take(message, wParam, lParam, false, heldModifiers());
      return 0;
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
  // The window changes under the pointer in steps; where the pointer is is told at the end.
  switching_ = true;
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
  switching_ = false;
}

void WindowThread::pointerCheck() {
  // With a button held the pointer is the window's wherever it is (capture): its moves
  // come on.
  if (GetCapture() == window_) return;
  POINT screen{};
  if (!GetCursorPos(&screen)) return;
  POINT client = screen;
  ScreenToClient(window_, &client);
  const bool inside = pointerInside(client) && WindowFromPoint(screen) == window_;
  if (inside) {
    // As the move the platform would send: the crossing, and where the pointer is.
    handle(WM_MOUSEMOVE, 0, MAKELPARAM(client.x, client.y));
  } else if (tracking_) {
    TRACKMOUSEEVENT cancel{sizeof(TRACKMOUSEEVENT), TME_LEAVE | TME_CANCEL, window_, 0};
    TrackMouseEvent(&cancel);
    handle(WM_MOUSELEAVE, 0, 0);
  }
}

}  // namespace eng::win32

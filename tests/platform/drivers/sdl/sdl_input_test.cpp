// The translation rules on hand-made SDL events: no display needed.
#include "platform/drivers/sdl/sdl_input.h"

#include <gtest/gtest.h>

#include "tests/support/input_event_matchers.h"

#include <cstring>
#include <utility>
#include <vector>

#include "platform/window/event_queue.h"

namespace eng::sdl {

namespace {

SDL_Event windowEvent(uint8_t which, int32_t data1 = 0, int32_t data2 = 0) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = which;
  e.window.data1 = data1;
  e.window.data2 = data2;
  return e;
}

SDL_Event motion(int32_t x, int32_t y) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = x;
  e.motion.y = y;
  return e;
}

SDL_Event button(uint32_t type, uint8_t which, uint8_t clicks) {
  SDL_Event e{};
  e.type = type;
  e.button.type = type;
  e.button.button = which;
  e.button.clicks = clicks;
  return e;
}

SDL_Event key(uint32_t type, SDL_Scancode scancode, SDL_Keycode sym, uint8_t repeat = 0) {
  SDL_Event e{};
  e.type = type;
  e.key.type = type;
  e.key.keysym.scancode = scancode;
  e.key.keysym.sym = sym;
  e.key.repeat = repeat;
  return e;
}

SDL_Event text(const char* typed) {
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  std::strncpy(e.text.text, typed, sizeof e.text.text - 1);
  return e;
}

class InputTranslationTest : public ::testing::Test {
 protected:
  std::vector<InputEvent> feed(std::initializer_list<SDL_Event> events) {
    for (const SDL_Event& e : events) {
      translator.translate(e);
    }
    translator.flush();
    std::vector<InputEvent> out;
    InputEvent e{};
    while (queue.poll(&e)) {
      out.push_back(e);
    }
    return out;
  }

  // Window at (100, 50) on the screen, focused, pointer inside at (10, 20).
  void activeWithPointerAt10x20() {
    translator.setWindowPosition(100, 50);
    feed({windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED), windowEvent(SDL_WINDOWEVENT_ENTER),
          motion(10, 20)});
  }

  FrameBuffer frame;
  EventQueue queue;
  WindowHost host{frame, queue};
  InputTranslator translator{host};
};

using K = InputEvent;

TEST_F(InputTranslationTest, FirstMoveEntersWithoutMotionThenMovesCountScreenPixels) {
  translator.setWindowPosition(100, 50);
  EXPECT_EQ(feed({windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED), windowEvent(SDL_WINDOWEVENT_ENTER),
                  motion(10, 20), motion(13, 18), motion(13, 18)}),
            (std::vector<InputEvent>{K{EventKind::FocusGained, {}},
                                     K{EventKind::MouseEnter, {10, 20, 0, 0}},
                                     K{EventKind::MouseMove, {13, 18, 3, -2}}}));
}

TEST_F(InputTranslationTest, WindowMovingUnderStillPointerIsNoMotionButMovesAfterAreMeasured) {
  activeWithPointerAt10x20();
  // The window moved 5 right; the pointer stayed, so its drawing-area x dropped by 5.
  EXPECT_EQ(feed({windowEvent(SDL_WINDOWEVENT_MOVED, 105, 50), motion(5, 20), motion(6, 20)}),
            (std::vector<InputEvent>{K{EventKind::MouseMove, {6, 20, 1, 0}}}));
}

TEST_F(InputTranslationTest, NoMotionWhileInactiveAndActivationWithPointerInsideEnters) {
  translator.setWindowPosition(0, 0);
  EXPECT_EQ(feed({windowEvent(SDL_WINDOWEVENT_ENTER), motion(10, 20), motion(30, 40)}),
            std::vector<InputEvent>{});
  EXPECT_EQ(feed({windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED), motion(31, 42)}),
            (std::vector<InputEvent>{K{EventKind::FocusGained, {}},
                                     K{EventKind::MouseEnter, {30, 40, 0, 0}},
                                     K{EventKind::MouseMove, {31, 42, 1, 2}}}));
  EXPECT_EQ(feed({windowEvent(SDL_WINDOWEVENT_FOCUS_LOST)}),
            (std::vector<InputEvent>{K{EventKind::MouseLeave, {}}, K{EventKind::FocusLost, {}}}));
}

TEST_F(InputTranslationTest, LeavingPostsLeaveAndDragOutsideStillMoves) {
  activeWithPointerAt10x20();
  EXPECT_EQ(feed({windowEvent(SDL_WINDOWEVENT_LEAVE), motion(-5, 20)}),
            (std::vector<InputEvent>{K{EventKind::MouseLeave, {}}}));
  EXPECT_EQ(feed({button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 1), motion(-9, 22),
                  button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 1), motion(-12, 22)}),
            (std::vector<InputEvent>{K{EventKind::ButtonDown, {MouseButton::Left, -5, 20}},
                                     K{EventKind::MouseMove, {-9, 22, -19, 2}},
                                     K{EventKind::ButtonUp, {MouseButton::Left, -9, 22}}}));
  EXPECT_EQ(feed({windowEvent(SDL_WINDOWEVENT_ENTER), motion(2, 3)}),
            (std::vector<InputEvent>{K{EventKind::MouseEnter, {2, 3, 11, -19}}}));
}

// SDL reports leaving as a motion to the crossing, clamped to the window's edge unless a
// button is held (the pointer is captured then, and stays the window's), and then the leave.
TEST_F(InputTranslationTest, TheMotionOfALeaveIsNoMoveUnlessAButtonIsHeld) {
  activeWithPointerAt10x20();
  EXPECT_EQ(feed({motion(0, 20), windowEvent(SDL_WINDOWEVENT_LEAVE)}),
            (std::vector<InputEvent>{K{EventKind::MouseLeave, {}}}));
  EXPECT_EQ(feed({windowEvent(SDL_WINDOWEVENT_ENTER), motion(4, 21)}),
            (std::vector<InputEvent>{K{EventKind::MouseEnter, {4, 21, -6, 1}}}));
  SDL_Event held = motion(-8, 25);
  held.motion.state = SDL_BUTTON_LMASK;
  EXPECT_EQ(feed({button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 1), held,
                  windowEvent(SDL_WINDOWEVENT_LEAVE)}),
            (std::vector<InputEvent>{K{EventKind::ButtonDown, {MouseButton::Left, 4, 21}},
                                     K{EventKind::MouseMove, {-8, 25, -12, 4}}}));
  EXPECT_EQ(feed({button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 1)}),
            (std::vector<InputEvent>{K{EventKind::ButtonUp, {MouseButton::Left, -8, 25}},
                                     K{EventKind::MouseLeave, {}}}));
}

// A frame shown scaled (full screen on a 1920 x 1080 desktop, the frame at 2x): positions are
// the frame's own, the border outside it, motion in screen pixels.
TEST_F(InputTranslationTest, ScaledFramePositionsMapBackAndMotionStaysOnTheScreen) {
  translator.setWindowPosition(0, 0);
  translator.setPlacement(placeFrame(640, 480, 1920, 1080));
  EXPECT_EQ(feed({windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED), windowEvent(SDL_WINDOWEVENT_ENTER),
                  motion(960, 540)}),
            (std::vector<InputEvent>{K{EventKind::FocusGained, {}},
                                     K{EventKind::MouseEnter, {320, 240, 0, 0}}}));
  EXPECT_EQ(feed({motion(961, 540)}), (std::vector{K{EventKind::MouseMove, {320, 240, 1, 0}}}));
  EXPECT_EQ(feed({motion(962, 543)}), (std::vector{K{EventKind::MouseMove, {321, 241, 1, 3}}}));
  EXPECT_EQ(feed({motion(319, 59)}), (std::vector{K{EventKind::MouseMove, {-1, -1, -643, -484}}}));
}

// The window system put the pointer somewhere (the window switched to full screen under
// it): no move for that, motion counts from there, ending up outside is a leave, and
// back over the window an enter without motion.
TEST_F(InputTranslationTest, PointerPlacedByTheWindowSystemIsNoMove) {
  activeWithPointerAt10x20();
  translator.setWindowPosition(0, 0);
  translator.setPlacement(placeFrame(640, 480, 1920, 1080));
  translator.pointerPlaced(340, 100, true);
  EXPECT_EQ(feed({}), std::vector<InputEvent>{});
  EXPECT_EQ(feed({motion(343, 101)}), (std::vector{K{EventKind::MouseMove, {11, 20, 3, 1}}}));
  translator.pointerPlaced(-5, 100, false);
  EXPECT_EQ(feed({}), (std::vector{K{EventKind::MouseLeave, {}}}));
  translator.pointerPlaced(343, 101, true);
  EXPECT_EQ(feed({}), (std::vector{K{EventKind::MouseEnter, {11, 20, 0, 0}}}));
}

// The first position the window learns, with a button held outside it, is only where the
// pointer is: no motion to report yet. A button before any position says 0, 0.
TEST_F(InputTranslationTest, FirstDragPositionOutsideIsNoMove) {
  translator.setWindowPosition(100, 50);
  EXPECT_EQ(feed({windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED),
                  button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 1), motion(-7, 20),
                  button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 1), motion(-5, 21)}),
            (std::vector<InputEvent>{K{EventKind::FocusGained, {}},
                                     K{EventKind::ButtonDown, {MouseButton::Left, 0, 0}},
                                     K{EventKind::ButtonDown, {MouseButton::Right, -7, 20}},
                                     K{EventKind::MouseMove, {-5, 21, 2, 1}}}));
}

// Every move waits in the queue as its own event, and a button carries where the pointer was.
TEST_F(InputTranslationTest, EveryMoveWaitsAndButtonsCarryThePointer) {
  activeWithPointerAt10x20();
  for (const SDL_Event& e : {motion(11, 20), motion(12, 21), motion(15, 25)}) {
    translator.translate(e);
  }
  translator.translate(button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 1));
  translator.translate(motion(16, 25));
  EXPECT_EQ(feed({}),
            (std::vector<InputEvent>{K{EventKind::MouseMove, {11, 20, 1, 0}},
                                     K{EventKind::MouseMove, {12, 21, 1, 1}},
                                     K{EventKind::MouseMove, {15, 25, 3, 4}},
                                     K{EventKind::ButtonDown, {MouseButton::Right, 15, 25}},
                                     K{EventKind::MouseMove, {16, 25, 1, 0}}}));
}

TEST_F(InputTranslationTest, ButtonsMapAndEverySecondClickIsADoubleClick) {
  EXPECT_EQ(feed({button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, 1),
                  button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_X1, 2),
                  button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_X2, 3),
                  button(SDL_MOUSEBUTTONUP, SDL_BUTTON_X2, 3),
                  button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 4)}),
            (std::vector<InputEvent>{K{EventKind::ButtonDown, {MouseButton::Middle}},
                                     K{EventKind::DoubleClick, {MouseButton::Extra1}},
                                     K{EventKind::ButtonDown, {MouseButton::Extra2}},
                                     K{EventKind::ButtonUp, {MouseButton::Extra2}},
                                     K{EventKind::DoubleClick, {MouseButton::Left}}}));
}

TEST_F(InputTranslationTest, KeysTakeTheTextTheyTypedOrTheirControlCharacter) {
  EXPECT_EQ(feed({key(SDL_KEYDOWN, SDL_SCANCODE_A, SDLK_a), text("A"),
                  key(SDL_KEYDOWN, SDL_SCANCODE_A, SDLK_a, 1), text("\xC3\xA9"),
                  key(SDL_KEYUP, SDL_SCANCODE_A, SDLK_a),
                  key(SDL_KEYDOWN, SDL_SCANCODE_RETURN, SDLK_RETURN),
                  key(SDL_KEYDOWN, SDL_SCANCODE_LEFT, SDLK_LEFT),
                  key(SDL_KEYDOWN, SDL_SCANCODE_F10, SDLK_F10),
                  key(SDL_KEYUP, SDL_SCANCODE_LALT, SDLK_LALT), text("stray"),
                  key(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE, SDLK_ESCAPE)}),
            (std::vector<InputEvent>{
                K{EventKind::KeyDown, {0x1E, 'A'}}, K{EventKind::KeyRepeat, {0x1E, 0x82}},
                K{EventKind::KeyUp, {0x1E, 0}}, K{EventKind::KeyDown, {0x1C, 13}},
                K{EventKind::KeyDown, {0x4B, 0}}, K{EventKind::KeyDown, {0x01, 27}}}));
  // Ctrl and the left Alt make a key a command that types nothing; AltGr (Mode, or the right
  // Alt, as SDL reports it on X11) still types.
  const auto held = [](SDL_Scancode scancode, SDL_Keycode sym, Uint16 mod) {
    SDL_Event e = key(SDL_KEYDOWN, scancode, sym);
    e.key.keysym.mod = mod;
    return e;
  };
  EXPECT_EQ(feed({held(SDL_SCANCODE_A, SDLK_a, KMOD_LALT), text("a"),
                  held(SDL_SCANCODE_A, SDLK_a, KMOD_RCTRL),
                  held(SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT),
                  held(SDL_SCANCODE_E, SDLK_e, KMOD_MODE), text("\xC3\xA9"),
                  held(SDL_SCANCODE_Q, SDLK_q, KMOD_RALT), text("@")}),
            (std::vector<InputEvent>{
                K{EventKind::KeyDown, {0x1E, 0}}, K{EventKind::KeyDown, {0x1E, 0}},
                K{EventKind::KeyDown, {0x1C, 0}}, K{EventKind::KeyDown, {0x12, 0x82}},
                K{EventKind::KeyDown, {0x10, '@'}}}));
}

// SDL releases the keys it holds just before it says the focus went, in its own order (by
// its scancodes); the input rules release them then in the order they went down, as on
// every driver. A release that the focus loss does not follow is a release.
TEST_F(InputTranslationTest, KeysHeldAsTheFocusGoesAreReleasedInTheOrderTheyWentDown) {
  activeWithPointerAt10x20();
  EXPECT_EQ(feed({key(SDL_KEYDOWN, SDL_SCANCODE_Q, SDLK_q), text("q"),
                  key(SDL_KEYDOWN, SDL_SCANCODE_A, SDLK_a), text("a"),
                  key(SDL_KEYDOWN, SDL_SCANCODE_E, SDLK_e), text("e"),
                  key(SDL_KEYUP, SDL_SCANCODE_E, SDLK_e)}),
            (std::vector<InputEvent>{
                K{EventKind::KeyDown, {0x10, 'q'}}, K{EventKind::KeyDown, {0x1E, 'a'}},
                K{EventKind::KeyDown, {0x12, 'e'}}, K{EventKind::KeyUp, {0x12, 0}}}));
  EXPECT_EQ(feed({key(SDL_KEYUP, SDL_SCANCODE_A, SDLK_a), key(SDL_KEYUP, SDL_SCANCODE_Q, SDLK_q),
                  windowEvent(SDL_WINDOWEVENT_FOCUS_LOST)}),
            (std::vector<InputEvent>{K{EventKind::KeyUp, {0x10, 0}}, K{EventKind::KeyUp, {0x1E, 0}},
                                     K{EventKind::MouseLeave, {}}, K{EventKind::FocusLost, {}}}));
}

TEST_F(InputTranslationTest, WheelsCountFromZeroAndCloseButtonRequestsClose) {
  SDL_Event forward{};
  forward.type = SDL_MOUSEWHEEL;
  forward.wheel.y = 1;
  SDL_Event flippedBack = forward;
  flippedBack.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
  SDL_Event left{};
  left.type = SDL_MOUSEWHEEL;
  left.wheel.x = -1;
  const std::pair<SDL_Event, InputEvent> steps[] = {
      {forward, K{EventKind::Wheel, {1}}},
      {forward, K{EventKind::Wheel, {2}}},
      {flippedBack, K{EventKind::Wheel, {1}}},
      {left, K{EventKind::HorizontalWheel, {-1}}},
      {windowEvent(SDL_WINDOWEVENT_CLOSE), K{EventKind::CloseRequest, {}}},
  };
  for (const auto& [event, expected] : steps) {
    EXPECT_EQ(feed({event}), std::vector{expected});
  }
}

}  // namespace

}  // namespace eng::sdl

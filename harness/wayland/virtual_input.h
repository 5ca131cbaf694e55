// A pointer and a keyboard of the test's own on a wlroots compositor (sway), through its
// virtual-pointer and virtual-keyboard protocols: to the compositor they are input devices
// like any other, so its seat gains a pointer and a keyboard, and what they do reaches the
// focused client as real input.
//
//   Sway sway;
//   VirtualInput input(sway.socketPath(), {1920, 1080});
//   ASSERT_TRUE(input.ready()) << input.error();
//   input.moveTo(700, 400);                // output pixels
//   input.keyDown(KEY_LEFTALT); input.tap(KEY_ENTER); input.keyUp(KEY_LEFTALT);
//
// Each call returns once the compositor has handled it (a round trip on the connection).
// Keys are Linux input codes (<linux/input-event-codes.h>), with the US layout.
// Thread rule: one thread. Not copyable: it owns its connection to the compositor, and the
// devices end with it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class VirtualInput {
 public:
  struct OutputSize {
    int32_t width = 0;
    int32_t height = 0;
  };
  // socketPath: the compositor's Wayland socket, a full path; output: the size of the
  // layout that absolute positions are measured in.
  VirtualInput(const std::string& socketPath, OutputSize output);
  ~VirtualInput();
  VirtualInput(const VirtualInput&) = delete;
  VirtualInput& operator=(const VirtualInput&) = delete;

  bool ready() const { return ready_; }
  const std::string& error() const { return error_; }

  void moveTo(int32_t x, int32_t y);
  void moveBy(int32_t dx, int32_t dy);
  // button: 1 left, 2 middle, 3 right (as X numbers them).
  void buttonDown(int32_t button);
  void buttonUp(int32_t button);
  void click(int32_t button);
  void keyDown(uint32_t code);
  void keyUp(uint32_t code);
  void tap(uint32_t code);

 private:
  struct Connection;
  void key(uint32_t code, bool down);
  void button(int32_t button, bool down);
  uint32_t now() const;

  std::unique_ptr<Connection> connection_;
  OutputSize output_;
  bool ready_ = false;
  std::string error_;
};

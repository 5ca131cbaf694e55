// Storage for a driver's or the front end's process-wide state that is never destroyed, so
// that gfx* calls made by static destructors after the window closed at exit still find valid
// state (with no window). A union member is never destroyed implicitly.
//
// Thread rule: none of its own; construct it as a function-local static, which C++ makes
// thread-safe, and guard the object as its own type says.
#pragma once

namespace eng {

template <typename T>
class Immortal {
 public:
  Immortal() : value_() {}
  ~Immortal() {}
  Immortal(const Immortal&) = delete;
  Immortal& operator=(const Immortal&) = delete;

  T& get() { return value_; }

 private:
  union {
    T value_;
  };
};

}  // namespace eng

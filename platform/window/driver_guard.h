// The link-time guard of "exactly one driver per program". Each driver defines, in the object
// that defines activeDriver(), its own marker and one name that every driver shares; its
// library's link options force that object in (-Wl,--undefined=engine_driver_<name>_linked),
// so a program that links two drivers fails to link, naming the shared symbol below and the
// two driver objects that define it.
#pragma once

#define ENGINE_DRIVER_DEFINITION(name)                                                        \
  extern "C" {                                                                                \
  extern const char engine_driver_##name##_linked;                                            \
  [[gnu::used]] const char engine_driver_##name##_linked = 0;                                 \
  extern const char                                                                           \
      engine_error_two_drivers_linked__link_exactly_one_of_engine_sdl_scripted_web_win32;     \
  [[gnu::used]] const char                                                                    \
      engine_error_two_drivers_linked__link_exactly_one_of_engine_sdl_scripted_web_win32 = 0; \
  }

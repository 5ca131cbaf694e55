// Floating-point to int32 conversion.
#include <cmath>
#include <limits>

#include <engine/rt.h>

// Ties go to even because the runtime's start-up selects round-to-nearest (process.cpp).
int32_t rtRoundToInt(double value) {
  constexpr double kMax = std::numeric_limits<int32_t>::max();
  constexpr double kMin = std::numeric_limits<int32_t>::min();
  if (std::isnan(value)) return 0;
  if (value >= kMax) return std::numeric_limits<int32_t>::max();
  if (value <= kMin) return std::numeric_limits<int32_t>::min();
  // Inside the range nearbyint gives a whole number that int32 holds.
  return static_cast<int32_t>(std::nearbyint(value));
}

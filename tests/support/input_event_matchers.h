// Comparing and printing InputEvents in tests: whole records, so a wrong data word shows.
#pragma once

#include <cstring>
#include <ostream>

#include <engine/gfx.h>

inline bool operator==(const InputEvent& a, const InputEvent& b) {
  return a.kind == b.kind && std::memcmp(a.data, b.data, sizeof a.data) == 0;
}

inline void PrintTo(const InputEvent& e, std::ostream* out) {
  *out << "{kind " << e.kind << ": " << e.data[0] << ", " << e.data[1] << ", " << e.data[2] << ", "
       << e.data[3] << "}";
}

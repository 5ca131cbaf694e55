// The row the demo prints for a mouse move (x, y, dx, dy in 14-column print zones, each
// number with a sign column), so that a bare reference prints the same text and one
// read-back probe times both (bench/drivers/row_latency.h).
//
// Thread rule: none; plain functions.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace bench {

// The demo's print zones are this many columns wide.
constexpr size_t kZoneWidth = 14;

// "% d", then spaces to the next zone when padded, as the demo's padded prints.
inline void appendZone(std::string& row, int32_t value, bool pad) {
  char item[16];
  std::snprintf(item, sizeof item, "% d", value);
  row += item;
  if (pad) row.append(kZoneWidth - row.size() % kZoneWidth, ' ');
}

// The whole row with its line end, as the demo's update handler prints it.
inline std::string demoRow(int32_t x, int32_t y, int32_t dx, int32_t dy) {
  std::string row;
  appendZone(row, x, true);
  appendZone(row, y, true);
  appendZone(row, dx, true);
  appendZone(row, dy, false);
  return row + "\r\n";
}

}  // namespace bench

// One line of the results table. Every benchmark program prints its figures through this, so
// that scripts/bench.sh can gather them from all programs into one table; everything else a
// program prints is detail for the reader.
//
//   RESULT|figure|measured|reference name|reference|ratio|goal|met
//
// Thread rule: none of its own; call from one thread at a time.
#pragma once

#include <cstdio>
#include <string>

namespace bench {

// Whether a figure meets its goal; Info for figures that have none.
enum class Verdict { Met, Missed, Info };

struct ResultRow {
  std::string figure;     // what was measured, with its unit
  std::string measured;   // the engine's figure
  std::string reference;  // what it is set against, measured in the same run
  std::string referenceValue;
  std::string ratio;  // measured / reference, or "-" where a ratio means nothing
  std::string goal;
  Verdict verdict = Verdict::Info;
};

// printf into a std::string; for the table's cells.
template <typename... Args>
std::string format(const char* pattern, Args... args) {
  char cell[128];
  std::snprintf(cell, sizeof cell, pattern, args...);
  return cell;
}

inline void printRow(const ResultRow& row) {
  const char* met = row.verdict == Verdict::Met      ? "yes"
                    : row.verdict == Verdict::Missed ? "NO"
                                                     : "-";
  std::printf("RESULT|%s|%s|%s|%s|%s|%s|%s\n", row.figure.c_str(), row.measured.c_str(),
              row.reference.c_str(), row.referenceValue.c_str(), row.ratio.c_str(),
              row.goal.c_str(), met);
  std::fflush(stdout);
}

inline Verdict verdictFor(bool met) {
  return met ? Verdict::Met : Verdict::Missed;
}

}  // namespace bench

// The fuzz targets' one way to report a broken invariant: a message naming the check, then
// abort(), which libFuzzer records as a crash with its input and the replay run as a failure.
// Single-threaded use only (the targets run one input at a time).
#pragma once

#include <cstdio>
#include <cstdlib>

#define FUZZ_CHECK(condition)                                                            \
  do {                                                                                   \
    if (!(condition)) {                                                                  \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                      \
    }                                                                                    \
  } while (false)

// For a harness's own verification loops: under libFuzzer they would add nothing but noise
// to the coverage signal, and tracing their every comparison makes them the bulk of the run.
#if defined(__clang__)
#define FUZZ_NO_COVERAGE __attribute__((no_sanitize("coverage")))
#else
#define FUZZ_NO_COVERAGE
#endif

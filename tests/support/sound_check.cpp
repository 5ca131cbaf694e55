// sound_check: what a capture of a sound server's output holds (raw stereo float32 at a
// rate), checked against the tone that was played: its frequency, its length and no gap
// inside it. Prints what it found; exit status 0 when it matches, 1 when not.
//
//   sound_check <capture.raw> <rate> <hertz> <seconds> [gaps]
//
// seconds 0: any length (a tone that loops until the program closes its output). "gaps":
// silence inside the tone is reported but allowed (a device that has just come back).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include <engine/sound_measure.h>

namespace {

// One side's frequency from the median time between rising zero crossings: a gap moves a
// few periods, not the median.
double medianFrequency(const std::vector<float>& heard, int side, sound_measure::Span span,
                       int rate) {
  std::vector<double> periods;
  double last = -1;
  for (int64_t i = span.first + 1; i < span.end; ++i) {
    const float a = heard[2 * (i - 1) + side];
    const float b = heard[2 * i + side];
    if (a < 0 && b >= 0) {
      const double at = static_cast<double>(i - 1) + a / (a - b);
      if (last >= 0) periods.push_back(at - last);
      last = at;
    }
  }
  if (periods.empty()) return 0;
  std::nth_element(periods.begin(), periods.begin() + periods.size() / 2, periods.end());
  return rate / periods[periods.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5 && argc != 6) {
    std::fprintf(stderr, "usage: %s <capture.raw> <rate> <hertz> <seconds> [gaps]\n", argv[0]);
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  const std::vector<char> bytes{std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>()};
  std::vector<float> heard(bytes.size() / sizeof(float) / 2 * 2);
  std::memcpy(heard.data(), bytes.data(), heard.size() * sizeof(float));
  const int rate = std::atoi(argv[2]);
  const double hertz = std::atof(argv[3]);
  const double seconds = std::atof(argv[4]);
  const sound_measure::Span span = sound_measure::soundSpan(heard);
  const bool gapsAllowed = argc == 6 && std::strcmp(argv[5], "gaps") == 0;
  const double left = gapsAllowed ? medianFrequency(heard, 0, span, rate)
                                  : sound_measure::frequency(heard, 0, span, rate);
  const double right = gapsAllowed ? medianFrequency(heard, 1, span, rate)
                                   : sound_measure::frequency(heard, 1, span, rate);
  const double length = static_cast<double>(span.frames()) / rate;
  const int64_t gap = sound_measure::longestGap(heard, span);
  // Where the longest gap ends, for the report.
  int64_t gapEnd = span.first;
  for (int64_t i = span.first, run = 0; i < span.end; ++i) {
    run = sound_measure::audible(heard, i) ? 0 : run + 1;
    if (run == gap && gap > 0) gapEnd = i;
  }
  std::printf(
      "captured %.3f s; tone from %.3f s for %.4f s, %.2f Hz left, %.2f Hz right, "
      "longest gap %lld frames (ending at %.3f s)\n",
      static_cast<double>(sound_measure::frameCount(heard)) / rate,
      static_cast<double>(span.first) / rate, length, left, right, static_cast<long long>(gap),
      static_cast<double>(gapEnd) / rate);
  // A frame either way at each end; a tone's zero crossing may read as a frame of silence.
  // The median period is exact to a fraction of a frame: within 1 % then, else 0.1 %.
  const double tolerance = hertz * (gapsAllowed ? 0.01 : 0.001);
  const bool ok =
      (seconds == 0 ? length > 0.1 : std::fabs(length - seconds) <= 2.0 / rate + 1e-9) &&
      std::fabs(left - hertz) < tolerance && std::fabs(right - hertz) < tolerance &&
      (gapsAllowed || gap <= 2);
  return ok ? 0 : 1;
}

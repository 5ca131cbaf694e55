// sound_check: what a capture of a sound server's output holds (raw stereo float32 at a
// rate), checked against the tone that was played: its frequency, its length and no gap
// inside it. Prints what it found; exit status 0 when it matches, 1 when not.
//
//   sound_check <capture.raw> <rate> <hertz> <seconds>
//
// seconds 0: any length (a tone that loops until the program closes its output).
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include <engine/sound_measure.h>

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: %s <capture.raw> <rate> <hertz> <seconds>\n", argv[0]);
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::vector<float> heard(bytes.size() / sizeof(float) / 2 * 2);
  std::memcpy(heard.data(), bytes.data(), heard.size() * sizeof(float));
  const int rate = std::atoi(argv[2]);
  const double hertz = std::atof(argv[3]);
  const double seconds = std::atof(argv[4]);
  const sound_measure::Span span = sound_measure::soundSpan(heard);
  const double left = sound_measure::frequency(heard, 0, span, rate);
  const double right = sound_measure::frequency(heard, 1, span, rate);
  const double length = static_cast<double>(span.frames()) / rate;
  const int64_t gap = sound_measure::longestGap(heard, span);
  std::printf("captured %.3f s; tone from %.3f s for %.4f s, %.2f Hz left, %.2f Hz right, "
              "longest gap %lld frames\n",
              static_cast<double>(sound_measure::frameCount(heard)) / rate,
              static_cast<double>(span.first) / rate, length, left, right,
              static_cast<long long>(gap));
  // A frame either way at each end; a tone's zero crossing may read as a frame of silence.
  const bool ok = (seconds == 0 ? length > 0.1 : std::fabs(length - seconds) <= 2.0 / rate + 1e-9) &&
                  std::fabs(left - hertz) < hertz * 0.001 &&
                  std::fabs(right - hertz) < hertz * 0.001 && gap <= 2;
  return ok ? 0 : 1;
}

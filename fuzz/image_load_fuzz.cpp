// The image loader on arbitrary bytes: it never crashes or reads past the data, and its
// result is consistent (a loaded image's pixels match its sizes, a failure has an error, a
// message and no pixels). A loaded image is then drawn into a small frame in every
// transparency mode and at an offset, and the drawing must stay inside the frame.
#include <cstddef>
#include <cstdint>
#include <vector>

#include <engine/image.h>

#include "fuzz/fuzz_check.h"
#include "platform/draw/canvas.h"

namespace eng {

namespace {
// Pixels a fuzz input may decode to: large enough for every kind of header, small enough
// that thousands of runs a second stay within memory.
constexpr int64_t kFuzzMaxPixels = int64_t{1} << 20;
constexpr int32_t kFrameSide = 16;
}  // namespace

}  // namespace eng

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace eng;
  const ImageLoad load = loadImageMemory(data, size, kFuzzMaxPixels);
  if (!load.ok()) {
    FUZZ_CHECK(!load.message.empty());
    FUZZ_CHECK(load.image.empty() && load.image.width == 0 && load.image.height == 0);
    return 0;
  }
  const Image& image = load.image;
  FUZZ_CHECK(load.message.empty());
  FUZZ_CHECK(image.width > 0 && image.height > 0);
  FUZZ_CHECK(int64_t{image.width} * image.height <= kFuzzMaxPixels);
  FUZZ_CHECK(image.pixels.size() ==
             static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height));

  // Exactly the frame's size: a write outside it shows under ASan.
  std::vector<uint32_t> frame(kFrameSide * kFrameSide, 0);
  const Canvas canvas{frame.data(), kFrameSide, kFrameSide};
  const BlitOptions modes[] = {
      {}, {Transparency::ColourKey, image.pixels[0]}, {Transparency::AlphaTest, 0, 128}};
  const int32_t offset = size > 0 ? static_cast<int32_t>(data[0] % 24) - 8 : 0;
  for (const BlitOptions& mode : modes) {
    const PixelRows rows =
        canvas::image(canvas, image, 0, 0, image.width, image.height, offset, -offset, mode);
    FUZZ_CHECK(rows.empty() || (rows.first >= 0 && rows.last < kFrameSide));
  }
  return 0;
}

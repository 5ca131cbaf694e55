#include "platform/drivers/sdl/sdl_presenter.h"

#include <SDL_pixels.h>
#include <SDL_surface.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <ostream>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace eng::sdl {

namespace {

constexpr int32_t kFrameWidth = 8;
constexpr int32_t kFrameHeight = 6;

struct SurfaceDeleter {
  void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

Surface makeSurface(int32_t width, int32_t height, uint32_t format) {
  Surface surface(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, format));
  EXPECT_NE(surface, nullptr) << SDL_GetError();
  return surface;
}

std::vector<uint32_t> patternFrame(int32_t width, int32_t height) {
  std::vector<uint32_t> frame(static_cast<size_t>(width) * height);
  for (size_t i = 0; i < frame.size(); ++i) {
    frame[i] = static_cast<uint32_t>((i * 0x3f1b5d + 0x102030) & 0xffffff);
  }
  return frame;
}

uint32_t rawPixel(const SDL_Surface* surface, int32_t x, int32_t y) {
  const uint8_t* at = static_cast<const uint8_t*>(surface->pixels) +
                      static_cast<size_t>(y) * surface->pitch +
                      static_cast<size_t>(x) * surface->format->BytesPerPixel;
  uint32_t value = 0;
  std::memcpy(&value, at, surface->format->BytesPerPixel);
  return value;
}

// Every surface pixel is the frame pixel the placement samples there, black outside the
// picture: what the window must show.
void expectShows(const SDL_Surface* surface, const FramePlacement& placement,
                 const std::vector<uint32_t>& frame) {
  for (int32_t y = 0; y < surface->h; ++y) {
    for (int32_t x = 0; x < surface->w; ++x) {
      const bool inside = x >= placement.x && x < placement.x + placement.width &&
                          y >= placement.y && y < placement.y + placement.height;
      const uint32_t rgb =
          inside ? frame[static_cast<size_t>(placement.frameY(y)) * placement.frameWidth +
                         placement.frameX(x)]
                 : 0;
      const uint32_t expected =
          SDL_MapRGB(surface->format, (rgb >> 16) & 0xff, (rgb >> 8) & 0xff, rgb & 0xff);
      ASSERT_EQ(rawPixel(surface, x, y), expected) << "at " << x << "," << y;
    }
  }
}

// The surface rows the pending rectangles cover, checking each spans the picture's width.
std::set<int32_t> pendingRows(const Presenter& presenter, const FramePlacement& placement,
                              int32_t frameWidthShown) {
  std::set<int32_t> rows;
  for (const SDL_Rect& rect : presenter.pendingRects()) {
    EXPECT_EQ(rect.x, placement.x);
    EXPECT_EQ(rect.w, frameWidthShown);
    for (int32_t r = rect.y; r < rect.y + rect.h; ++r) {
      rows.insert(r);
    }
  }
  return rows;
}

// The surface rows showing any of the given frame rows.
std::set<int32_t> rowsShowing(const FramePlacement& placement, const std::set<int32_t>& frameRows) {
  std::set<int32_t> rows;
  for (int32_t r = placement.y; r < placement.y + placement.height; ++r) {
    if (frameRows.count(placement.frameY(r)) != 0) {
      rows.insert(r);
    }
  }
  return rows;
}

struct SurfaceCase {
  std::string name;
  int32_t width;
  int32_t height;
  uint32_t format;
};

void PrintTo(const SurfaceCase& c, std::ostream* out) {
  *out << c.name;
}

class PresenterSurfaceTest : public testing::TestWithParam<SurfaceCase> {};

// A new surface gets the whole frame; afterwards a copy asked for every row (and rows past
// both edges, which are clamped away) copies and sends only the rows that differ, the first
// and last included.
TEST_P(PresenterSurfaceTest, CopiesEveryRowFirstThenOnlyChangedRows) {
  const SurfaceCase& c = GetParam();
  const Surface surface = makeSurface(c.width, c.height, c.format);
  ASSERT_NE(surface, nullptr);
  std::vector<uint32_t> frame = patternFrame(kFrameWidth, kFrameHeight);
  Presenter presenter;
  const FramePlacement placement = presenter.setSurface(surface.get(), kFrameWidth, kFrameHeight);
  EXPECT_EQ(placement, placeFrame(kFrameWidth, kFrameHeight, c.width, c.height));
  const int32_t shownWidth = placement.identity() ? kFrameWidth : placement.width;
  EXPECT_TRUE(presenter.sendsAll());

  EXPECT_TRUE(presenter.copiesAll());
  // Nothing marked, yet a new surface gets all.
  presenter.copy(frame.data(), presenter.takeRowsToCopy(PixelRows{}));
  EXPECT_FALSE(presenter.copiesAll());
  expectShows(surface.get(), placement, frame);
  presenter.show(nullptr);
  EXPECT_FALSE(presenter.sendsAll());
  EXPECT_TRUE(presenter.pendingRects().empty());

  const std::set<int32_t> changed = {0, 3, kFrameHeight - 1};
  for (const int32_t y : changed) {
    frame[static_cast<size_t>(y) * kFrameWidth + static_cast<size_t>(y % kFrameWidth)] ^= 0xff00ff;
  }
  presenter.copy(frame.data(), PixelRows{-3, kFrameHeight + 40});
  expectShows(surface.get(), placement, frame);
  EXPECT_EQ(pendingRows(presenter, placement, shownWidth), rowsShowing(placement, changed));
  EXPECT_FALSE(presenter.sendsAll());
  presenter.show(nullptr);

  presenter.copy(frame.data(), PixelRows{0, kFrameHeight - 1});
  EXPECT_TRUE(presenter.pendingRects().empty()) << "nothing differs, nothing to send";
}

INSTANTIATE_TEST_SUITE_P(
    Placements, PresenterSurfaceTest,
    testing::Values(
        SurfaceCase{"OneToOne", kFrameWidth, kFrameHeight, SDL_PIXELFORMAT_RGB888},
        SurfaceCase{"OneToOneConverted", kFrameWidth, kFrameHeight, SDL_PIXELFORMAT_RGB565},
        // A pixel wider than the frame still shows it pixel for pixel.
        SurfaceCase{"OneToOneWiderSurface", kFrameWidth + 1, kFrameHeight, SDL_PIXELFORMAT_RGB888},
        SurfaceCase{"Double", 2 * kFrameWidth, 2 * kFrameHeight, SDL_PIXELFORMAT_RGB888},
        SurfaceCase{"DoubleBordered", 2 * kFrameWidth + 3, 2 * kFrameHeight + 3,
                    SDL_PIXELFORMAT_RGB888},
        SurfaceCase{"DoubleConverted", 2 * kFrameWidth, 2 * kFrameHeight, SDL_PIXELFORMAT_BGR888},
        SurfaceCase{"OneAndAHalf", 12, 9, SDL_PIXELFORMAT_ARGB8888},
        // Smaller than the frame: some frame rows are not shown at all.
        SurfaceCase{"Shrunk", 5, 4, SDL_PIXELFORMAT_RGB888}),
    [](const testing::TestParamInfo<SurfaceCase>& info) { return info.param.name; });

// More separate runs of changed rows than rectangles: the last rectangle covers the rest,
// so every changed row is still sent.
TEST(PresenterTest, RunsBeyondTheRectanglesAreSentInTheLastOne) {
  constexpr int32_t kTall = 4 * static_cast<int32_t>(kMaxUpdateRects);
  for (const int32_t scale : {1, 2}) {
    SCOPED_TRACE(scale);
    const Surface surface = makeSurface(kFrameWidth * scale, kTall * scale, SDL_PIXELFORMAT_RGB888);
    ASSERT_NE(surface, nullptr);
    std::vector<uint32_t> frame = patternFrame(kFrameWidth, kTall);
    Presenter presenter;
    const FramePlacement placement = presenter.setSurface(surface.get(), kFrameWidth, kTall);
    presenter.copy(frame.data(), presenter.takeRowsToCopy(PixelRows{}));
    presenter.show(nullptr);

    std::set<int32_t> changed;
    for (int32_t y = 1; y < kTall; y += 2) {
      frame[static_cast<size_t>(y) * kFrameWidth] ^= 0xffffff;
      changed.insert(y);
    }
    presenter.copy(frame.data(), PixelRows{0, kTall - 1});
    expectShows(surface.get(), placement, frame);
    EXPECT_EQ(presenter.pendingRects().size(), kMaxUpdateRects);
    const std::set<int32_t> sent = pendingRows(presenter, placement, placement.width);
    for (const int32_t row : rowsShowing(placement, changed)) {
      EXPECT_EQ(sent.count(row), 1U) << "surface row " << row << " not sent";
    }
    EXPECT_LT(*sent.rbegin(), surface->h);
  }
}

// A copy made band by band (the window side lets the engine in between bands) sends the
// same rectangles as one copy of all the rows: runs of changed rows join across calls.
TEST(PresenterTest, RowsCopiedInBandsAreSentAsOneCopysWould) {
  for (const int32_t scale : {1, 2}) {
    SCOPED_TRACE(scale);
    std::vector<std::vector<SDL_Rect>> sent;
    for (const int32_t bandRows : {kFrameHeight, 1, 3}) {
      const Surface surface =
          makeSurface(kFrameWidth * scale, kFrameHeight * scale, SDL_PIXELFORMAT_RGB888);
      ASSERT_NE(surface, nullptr);
      std::vector<uint32_t> frame = patternFrame(kFrameWidth, kFrameHeight);
      Presenter presenter;
      const FramePlacement placement =
          presenter.setSurface(surface.get(), kFrameWidth, kFrameHeight);
      presenter.copy(frame.data(), presenter.takeRowsToCopy(PixelRows{}));
      presenter.show(nullptr);
      // Two runs of changed rows, each crossing band edges.
      for (const int32_t y : {1, 2, 3, 5}) frame[static_cast<size_t>(y) * kFrameWidth] ^= 0xff;
      for (int32_t first = 0; first < kFrameHeight; first += bandRows) {
        presenter.copy(frame.data(),
                       PixelRows{first, std::min(first + bandRows, kFrameHeight) - 1});
      }
      expectShows(surface.get(), placement, frame);
      const std::span<const SDL_Rect> rects = presenter.pendingRects();
      sent.emplace_back(rects.begin(), rects.end());
    }
    const auto same = [](const SDL_Rect& a, const SDL_Rect& b) {
      return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
    };
    ASSERT_EQ(sent[0].size(), 2u);
    for (size_t i = 1; i < sent.size(); ++i) {
      ASSERT_EQ(sent[i].size(), sent[0].size());
      EXPECT_TRUE(std::equal(sent[i].begin(), sent[i].end(), sent[0].begin(), same));
    }
  }
}

// Without a surface (the window has none to give) nothing is copied; a later one gets all.
TEST(PresenterTest, WithoutSurfaceCopiesNothingUntilOneComes) {
  const std::vector<uint32_t> frame = patternFrame(kFrameWidth, kFrameHeight);
  Presenter presenter;
  presenter.setSurface(nullptr, kFrameWidth, kFrameHeight);
  EXPECT_FALSE(presenter.hasSurface());
  presenter.copy(frame.data(), PixelRows{0, kFrameHeight - 1});
  EXPECT_TRUE(presenter.pendingRects().empty());

  const Surface surface = makeSurface(kFrameWidth, kFrameHeight, SDL_PIXELFORMAT_RGB888);
  ASSERT_NE(surface, nullptr);
  const FramePlacement placement = presenter.setSurface(surface.get(), kFrameWidth, kFrameHeight);
  presenter.copy(frame.data(), presenter.takeRowsToCopy(PixelRows{}));
  expectShows(surface.get(), placement, frame);
}

}  // namespace

}  // namespace eng::sdl

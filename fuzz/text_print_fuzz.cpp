// Fuzzes the text layer and printing to file 0: raw bytes and control characters written
// straight to a TextLayer, and text and numbers printed with arbitrary masks through
// rtPrintText and rtPrintInt, at window sizes chosen for their edges. After every step the
// layer is compared with a model of the character grid:
//   - the cursor is the model's and lies inside the grid (one row below it only while a
//     scroll waits, and then in column 0);
//   - every pixel row that changed lies in the range the write reported, which itself lies
//     in the cell area; no pixel outside the cells changes;
//   - every cell pixel is ink or paper, and the decoder reads every row back as the model's
//     characters (so printable text round-trips);
//   - printing sent exactly the bytes of "% d", the item, its padding to the next 14-column
//     zone (or "\r\n" when that zone starts beyond width - 14) and its "\r\n";
//   - rtIntToText and rtConcat agree with snprintf and string concatenation.
// ASan and UBSan catch writes outside the buffer, which is allocated to its exact size.
#include <algorithm>
#include <array>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <engine/rt.h>
#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/text_window_fake.h"
#include "platform/runtime/print_column.h"
#include "platform/text/glyphs_cp437.h"
#include "platform/text/text_decode.h"
#include "platform/text/text_layer.h"

namespace eng {

namespace {

// Outside the cells nothing is ever painted, so this colour (no glyph uses it) must stay.
constexpr uint32_t kStripColour = 0x00123456;
constexpr char kCarriageReturn = '\r';
constexpr char kLineFeed = '\n';
// Longest chunk one step writes: long enough to wrap the widest test window.
constexpr std::size_t kMaxChunk = 96;

struct WindowSize {
  int32_t width;
  int32_t height;
  bool hasBuffer;
};

constexpr WindowSize kWindowSizes[] = {
    {640, 480, true},   // the demo's window, 80 x 60 cells
    {8, 8, true},       // one cell: every glyph wraps and leaves a scroll waiting
    {16, 8, true},      // one row
    {8, 24, true},      // one column
    {13, 21, true},     // 1 x 2 cells with remainder strips at the right and below
    {7, 100, true},     // no whole cell: nothing is drawn and printing writes nothing
    {112, 16, true},    // 14 columns: no second zone fits, Pad always ends the line
    {224, 24, true},    // 28 columns: the zone at 15 starts beyond 28 - 14
    {232, 33, true},    // 29 columns: the zone at 15 just fits; a 1-pixel strip below
    {240, 480, false},  // no buffer at all
};
constexpr std::size_t kWindowSizeCount = std::size(kWindowSizes);

// The code the decoder reads for a cell drawn with code's glyph.
char lookAlike(uint8_t code) {
  static const std::array<char, kGlyphCount> table = [] {
    std::array<char, kGlyphCount> built{};
    for (int32_t c = 0; c < kGlyphCount; ++c) {
      const int32_t seen = matchGlyph(kGlyphsCp437[c]);
      FUZZ_CHECK(seen >= 0);
      built[static_cast<std::size_t>(c)] = static_cast<char>(seen);
    }
    return built;
  }();
  return table[code];
}

// The character grid as the text layer should hold it.
class GridModel {
 public:
  GridModel(int32_t columns, int32_t rows)
      : columns_(columns), rows_(rows), cells_(static_cast<std::size_t>(columns * rows), 0) {}

  void write(std::string_view bytes) {
    if (rows_ == 0) return;
    for (const char byte : bytes) {
      if (row_ == rows_) scroll();
      if (byte == kCarriageReturn) {
        column_ = 0;
      } else if (byte == kLineFeed) {
        column_ = 0;
        if (++row_ == rows_) scroll();
      } else {
        cells_[static_cast<std::size_t>(row_ * columns_ + column_)] = static_cast<uint8_t>(byte);
        if (++column_ == columns_) {
          column_ = 0;
          ++row_;  // below the grid: the scroll waits for the next byte
        }
      }
    }
  }

  void reset() {
    std::fill(cells_.begin(), cells_.end(), uint8_t{0});
    row_ = 0;
    column_ = 0;
  }

  // Row as the decoder reads it: each glyph as its preferred look-alike, trailing blanks cut.
  FUZZ_NO_COVERAGE std::string decodedRow(int32_t row) const {
    std::string text;
    for (int32_t column = 0; column < columns_; ++column) {
      text.push_back(lookAlike(cells_[static_cast<std::size_t>(row * columns_ + column)]));
    }
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
  }

  int32_t row() const { return row_; }
  int32_t column() const { return column_; }

 private:
  void scroll() {
    std::copy(cells_.begin() + columns_, cells_.end(), cells_.begin());
    std::fill(cells_.end() - columns_, cells_.end(), uint8_t{0});
    row_ = rows_ - 1;
    column_ = 0;
  }

  int32_t columns_;
  int32_t rows_;
  std::vector<uint8_t> cells_;
  int32_t row_ = 0;
  int32_t column_ = 0;
};

// Where printing stands on its line, and the bytes it should send for an item.
class PrintModel {
 public:
  std::string item(std::string_view text, int32_t mask, int32_t columns) {
    std::string out;
    emit(out, text);
    if ((mask & PrintMask::Pad) != 0) {
      const int64_t column = columns > 0 ? sinceLineStart_ % columns : sinceLineStart_;
      // 1-based: the first of 1, 15, 29, ... after the current column.
      const int64_t zone = (column / kPrintZoneWidth + 1) * kPrintZoneWidth + 1;
      if (columns > 0 && zone > columns - kPrintZoneWidth) {
        emit(out, "\r\n");
      } else {
        emit(out, std::string(static_cast<std::size_t>(zone - 1 - column), ' '));
      }
    }
    if ((mask & PrintMask::Newline) != 0) emit(out, "\r\n");
    return columns > 0 ? out : std::string();
  }

  void reset() { sinceLineStart_ = 0; }

 private:
  void emit(std::string& out, std::string_view bytes) {
    for (const char byte : bytes) {
      sinceLineStart_ = byte == kCarriageReturn || byte == kLineFeed ? 0 : sinceLineStart_ + 1;
    }
    out.append(bytes);
  }

  int64_t sinceLineStart_ = 0;
};

class Harness {
 public:
  explicit Harness(const WindowSize& size)
      : width_(size.width),
        height_(size.height),
        pixelCount_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_)),
        pixels_(size.hasBuffer ? std::make_unique<uint32_t[]>(pixelCount_) : nullptr),
        before_(std::make_unique_for_overwrite<uint32_t[]>(pixelCount_)),
        layer_(pixels_.get(), width_, height_),
        grid_(layer_.columns(), layer_.rows()) {
    const int32_t expectedColumns = size.hasBuffer ? width_ / kGlyphSize : 0;
    const int32_t expectedRows = size.hasBuffer ? height_ / kGlyphSize : 0;
    const bool anyCell = expectedColumns > 0 && expectedRows > 0;
    FUZZ_CHECK(layer_.columns() == (anyCell ? expectedColumns : 0));
    FUZZ_CHECK(layer_.rows() == (anyCell ? expectedRows : 0));
    paintStart();
    // All black: every row reads as empty.
    decoded_.resize(static_cast<std::size_t>(layer_.rows()));
    decodedDirty_.assign(static_cast<std::size_t>(layer_.rows()), false);
    text_window_fake::attach(&layer_);
    rtResetPrintColumn();
  }

  ~Harness() { text_window_fake::attach(nullptr); }
  Harness(const Harness&) = delete;
  Harness& operator=(const Harness&) = delete;

  void writeDirect(std::string_view bytes) {
    snapshot();
    const PixelRows changed = layer_.write(bytes);
    grid_.write(bytes);
    check(changed, cellPixelRows());
  }

  void print(std::string_view text, int32_t file, int32_t mask) {
    snapshot();
    text_window_fake::forget();
    rtPrintText(file, text, mask);
    expectPrinted(file == 0 ? prints_.item(text, mask, layer_.columns()) : std::string());
  }

  void printInt(int32_t value, int32_t file, int32_t mask) {
    std::array<char, 16> formatted{};
    std::snprintf(formatted.data(), formatted.size(), "% " PRId32, value);
    std::array<char, 16> plain{};
    std::snprintf(plain.data(), plain.size(), "%" PRId32, value);
    FUZZ_CHECK(rtIntToText(value) == plain.data());
    FUZZ_CHECK(rtConcat(plain.data(), formatted.data()) ==
               std::string(plain.data()) + formatted.data());

    snapshot();
    text_window_fake::forget();
    rtPrintInt(file, value, mask);
    expectPrinted(file == 0 ? prints_.item(formatted.data(), mask, layer_.columns())
                            : std::string());
  }

  // As a reopened window: black buffer, cursor home, print column 0.
  void reopen() {
    snapshot();
    // The front end builds a new layer over a new, black buffer.
    if (pixels_ != nullptr) std::fill_n(pixels_.get(), pixelCount_, kTextPaper);
    std::destroy_at(&layer_);
    std::construct_at(&layer_, pixels_.get(), width_, height_);
    const PixelRows changed =
        pixels_ != nullptr && pixelCount_ > 0 ? PixelRows{0, height_ - 1} : PixelRows{};
    rtResetPrintColumn();
    grid_.reset();
    prints_.reset();
    stripColour_ = kTextPaper;
    const PixelRows whole =
        pixels_ != nullptr && pixelCount_ > 0 ? PixelRows{0, height_ - 1} : PixelRows{};
    FUZZ_CHECK(changed.first == whole.first && changed.last == whole.last);
    check(changed, whole);
  }

 private:
  void expectPrinted(const std::string& expected) {
    FUZZ_CHECK(text_window_fake::written() == expected);
    grid_.write(expected);
    check(text_window_fake::changed(), cellPixelRows());
  }

  // Cells black, as a new window's; the rest in the strip colour.
  FUZZ_NO_COVERAGE void paintStart() {
    for (int32_t y = 0; pixels_ != nullptr && y < height_; ++y) {
      for (int32_t x = 0; x < width_; ++x) {
        pixel(x, y) = inCells(x, y) ? kTextPaper : kStripColour;
      }
    }
  }

  FUZZ_NO_COVERAGE uint32_t& pixel(int32_t x, int32_t y) {
    return pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                   static_cast<std::size_t>(x)];
  }
  FUZZ_NO_COVERAGE bool inCells(int32_t x, int32_t y) const {
    return x < layer_.columns() * kGlyphSize && y < layer_.rows() * kGlyphSize;
  }
  PixelRows cellPixelRows() const { return {0, layer_.rows() * kGlyphSize - 1}; }

  void snapshot() {
    if (pixels_ != nullptr) std::copy_n(pixels_.get(), pixelCount_, before_.get());
  }

  // changed: what the step reported; allowed: where a report may lie.
  FUZZ_NO_COVERAGE void check(PixelRows changed, PixelRows allowed) {
    FUZZ_CHECK(changed.empty() || (changed.first >= allowed.first && changed.last <= allowed.last));

    const int32_t rows = layer_.rows();
    const int32_t columns = layer_.columns();
    FUZZ_CHECK(layer_.cursorRow() == grid_.row());
    FUZZ_CHECK(layer_.cursorColumn() == grid_.column());
    FUZZ_CHECK(layer_.cursorColumn() >= 0);
    FUZZ_CHECK(layer_.cursorColumn() < std::max(columns, 1));
    FUZZ_CHECK(layer_.cursorRow() >= 0 && layer_.cursorRow() <= rows);
    // A layer without cells also answers true here (its cursor row 0 equals its 0 rows);
    // nothing depends on that, so only layers with cells are held to it.
    if (rows > 0) FUZZ_CHECK(layer_.scrollWaiting() == (layer_.cursorRow() == rows));
    if (layer_.scrollWaiting()) FUZZ_CHECK(layer_.cursorColumn() == 0);

    if (pixels_ == nullptr) return;
    // Rows whose pixels did not change were verified by an earlier step, so only changed
    // rows are scanned and decoded again; that keeps the 80 x 60 window fast to fuzz.
    for (int32_t y = 0; y < height_; ++y) {
      const uint32_t* now = &pixel(0, y);
      const uint32_t* then = before_.get() + (now - pixels_.get());
      if (std::memcmp(now, then, sizeof(uint32_t) * static_cast<std::size_t>(width_)) == 0) {
        continue;
      }
      FUZZ_CHECK(!changed.empty() && y >= changed.first && y <= changed.last);
      verifyPixelRow(y);
      if (y / kGlyphSize < rows) decodedDirty_[static_cast<std::size_t>(y / kGlyphSize)] = true;
    }
    for (int32_t row = 0; row < rows; ++row) {
      const auto index = static_cast<std::size_t>(row);
      if (decodedDirty_[index]) {
        decoded_[index] = decodeTextRow(pixels_.get(), width_, height_, width_, row);
        decodedDirty_[index] = false;
      }
      FUZZ_CHECK(decoded_[index] == grid_.decodedRow(row));
    }
  }

  // Cells hold ink and paper only; outside them every pixel keeps its colour.
  FUZZ_NO_COVERAGE void verifyPixelRow(int32_t y) {
    for (int32_t x = 0; x < width_; ++x) {
      const uint32_t value = pixel(x, y);
      if (inCells(x, y)) {
        FUZZ_CHECK(value == kTextInk || value == kTextPaper);
      } else {
        FUZZ_CHECK(value == stripColour_);
      }
    }
  }

  int32_t width_;
  int32_t height_;
  std::size_t pixelCount_;
  // Exactly the window's pixels, so that ASan sees any write past them.
  std::unique_ptr<uint32_t[]> pixels_;
  std::unique_ptr<uint32_t[]> before_;
  TextLayer layer_;
  GridModel grid_;
  PrintModel prints_;
  uint32_t stripColour_ = kStripColour;
  // The decoder's reading of each text row, kept until the row's pixels change.
  std::vector<std::string> decoded_;
  std::vector<bool> decodedDirty_;
};

enum Step : uint8_t { kWrite, kPrintText, kPrintInt, kReopen, kRepeat, kStepCount };

}  // namespace

}  // namespace eng

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace eng;
  FuzzInput in(data, size);
  Harness harness(kWindowSizes[in.byte() % kWindowSizeCount]);
  while (!in.empty()) {
    switch (in.byte() % kStepCount) {
      case kWrite:
        harness.writeDirect(in.bytes(in.byte() % (kMaxChunk + 1)));
        break;
      case kPrintText: {
        // Every mask bit goes through; the top one also picks a file other than the screen.
        const int32_t mask = in.byte();
        const int32_t file = (mask & 0x80) != 0 ? 1 : 0;
        harness.print(in.bytes(in.byte() % (kMaxChunk + 1)), file, mask);
        break;
      }
      case kPrintInt: {
        const int32_t mask = in.byte();
        const int32_t file = (mask & 0x80) != 0 ? 1 : 0;
        harness.printInt(in.int32(), file, mask);
        break;
      }
      case kReopen:
        harness.reopen();
        break;
      case kRepeat: {
        // Long runs of one byte reach wrapping and scrolling of the large window quickly.
        const char byte = static_cast<char>(in.byte());
        harness.writeDirect(std::string(std::size_t{in.byte()} * 4, byte));
        break;
      }
    }
  }
  return 0;
}

// <engine/text.h>: the HUD controls over the front end's text layer. Moving the cursor tells
// the runtime's print column too, so print zones count from where the text now goes.
#include <engine/text.h>

#include <algorithm>
#include <cstdint>

#include "platform/runtime/print_column.h"
#include "platform/window/front_end_access.h"

namespace {
// Games count rows and columns from 1, the layer from 0. The step down is taken in 64 bits,
// so int32's lowest value clamps as the one above it does, instead of wrapping to its top.
int32_t fromOne(int32_t position) {
  return static_cast<int32_t>(std::max<int64_t>(int64_t{position} - 1, INT32_MIN));
}
}  // namespace

void textSetCursor(int32_t row, int32_t column) {
  eng::window_services::paintFrame([&](const eng::Canvas&, eng::TextLayer& text) {
    text.moveCursor(fromOne(row), fromOne(column));
    eng::rtSetPrintColumn(text.cursorColumn());
    return eng::PixelRows{};
  });
}

void textSetColours(uint32_t ink, uint32_t paper) {
  eng::window_services::paintFrame([&](const eng::Canvas&, eng::TextLayer& text) {
    text.setColours(ink, paper);
    return eng::PixelRows{};
  });
}

void textClear() {
  eng::window_services::paintFrame([](const eng::Canvas&, eng::TextLayer& text) {
    const eng::PixelRows cleared = text.clearRows(0, text.rows() - 1);
    text.moveCursor(0, 0);
    eng::rtResetPrintColumn();
    return cleared;
  });
}

void textClearRows(int32_t first, int32_t last) {
  eng::window_services::paintFrame([&](const eng::Canvas&, eng::TextLayer& text) {
    return text.clearRows(fromOne(first), fromOne(last));
  });
}

int32_t textRowCount() {
  const eng::TextLayer* text = eng::window_services::textLayer();
  return text != nullptr ? text->rows() : 0;
}

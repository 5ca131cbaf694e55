// <engine/text.h>: the HUD controls over the front end's text layer. Moving the cursor tells
// the runtime's print column too, so print zones count from where the text now goes.
#include <engine/text.h>

#include "platform/runtime/print_column.h"
#include "platform/window/front_end_access.h"

void textSetCursor(int32_t row, int32_t column) {
  window_services::paintFrame([&](const Canvas&, TextLayer& text) {
    text.moveCursor(row - 1, column - 1);
    rtSetPrintColumn(text.cursorColumn());
    return PixelRows{};
  });
}

void textSetColours(uint32_t ink, uint32_t paper) {
  window_services::paintFrame([&](const Canvas&, TextLayer& text) {
    text.setColours(ink, paper);
    return PixelRows{};
  });
}

void textClear() {
  window_services::paintFrame([](const Canvas&, TextLayer& text) {
    const PixelRows cleared = text.clearRows(0, text.rows() - 1);
    text.moveCursor(0, 0);
    rtResetPrintColumn();
    return cleared;
  });
}

void textClearRows(int32_t first, int32_t last) {
  window_services::paintFrame(
      [&](const Canvas&, TextLayer& text) { return text.clearRows(first - 1, last - 1); });
}

int32_t textRowCount() {
  const TextLayer* text = window_services::textLayer();
  return text != nullptr ? text->rows() : 0;
}

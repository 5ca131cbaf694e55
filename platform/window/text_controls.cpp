// <engine/text.h>: the HUD controls over the front end's text layer. Moving the cursor tells
// the runtime's print column too, so print zones count from where the text now goes.
#include <engine/text.h>

#include "platform/runtime/print_column.h"
#include "platform/window/front_end_access.h"

void textSetCursor(int32_t row, int32_t column) {
  eng::window_services::paintFrame([&](const eng::Canvas&, eng::TextLayer& text) {
    text.moveCursor(row - 1, column - 1);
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
    return text.clearRows(first - 1, last - 1);
  });
}

int32_t textRowCount() {
  const eng::TextLayer* text = eng::window_services::textLayer();
  return text != nullptr ? text->rows() : 0;
}

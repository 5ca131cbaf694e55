#include "fuzz/text_window_fake.h"

#include <engine/gfx.h>

namespace {

TextLayer* attached = nullptr;
std::string bytesWritten;
PixelRows rowsChanged;

}  // namespace

namespace text_window_fake {

void attach(TextLayer* layer) {
  attached = layer;
  forget();
}

const std::string& written() {
  return bytesWritten;
}

PixelRows changed() {
  return rowsChanged;
}

void forget() {
  bytesWritten.clear();
  rowsChanged = {};
}

}  // namespace text_window_fake

void gfxWriteText(std::string_view bytes) {
  // Recorded even without a window: printing must not call this then, and the fuzzer checks.
  bytesWritten.append(bytes);
  if (attached == nullptr) return;
  rowsChanged = rowsChanged.merged(attached->write(bytes));
}

int32_t gfxTextColumns() {
  return attached != nullptr ? attached->columns() : 0;
}

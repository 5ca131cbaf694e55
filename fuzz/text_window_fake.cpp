#include "fuzz/text_window_fake.h"

#include <engine/gfx.h>

namespace eng::text_window_fake {
namespace {

TextLayer* attached = nullptr;
std::string bytesWritten;
PixelRows rowsChanged;

}  // namespace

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

}  // namespace eng::text_window_fake

// The game API's two calls that printing makes, over the attached layer.
using eng::text_window_fake::attached;
using eng::text_window_fake::bytesWritten;
using eng::text_window_fake::rowsChanged;

void gfxWriteText(std::string_view bytes) {
  // Recorded even without a window: printing must not call this then, and the fuzzer checks.
  bytesWritten.append(bytes);
  if (attached == nullptr) return;
  rowsChanged = rowsChanged.merged(attached->write(bytes));
}

int32_t gfxTextColumns() {
  return attached != nullptr ? attached->columns() : 0;
}

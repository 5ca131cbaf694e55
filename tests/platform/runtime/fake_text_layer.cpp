/*
 * Defines gfxWriteText and gfxTextColumns over two shared variables: writes append to one string,
 * and the width is whatever reset last set.
 */
#include "tests/platform/runtime/fake_text_layer.h"

#include <engine/gfx.h>

namespace {
std::string bytesWritten;
int32_t textColumns = 0;
}  // namespace

namespace fake_text {

void reset(int32_t columns) {
  bytesWritten.clear();
  textColumns = columns;
}

const std::string& written() {
  return bytesWritten;
}

}  // namespace fake_text

void gfxWriteText(std::string_view bytes) {
  bytesWritten.append(bytes);
}

int32_t gfxTextColumns() {
  return textColumns;
}

// The printing fuzzer's window: gfxWriteText and gfxTextColumns over a TextLayer that the
// fuzzer owns, so that it can look at the cursor and the rows each write changed.
// Fuzzer thread only.
#pragma once

#include <string>

#include "platform/text/text_layer.h"

namespace eng::text_window_fake {

// Text goes to layer from now on; null means no window (nothing written, 0 columns).
// Also forgets what was recorded.
void attach(TextLayer* layer);

// Every byte passed to gfxWriteText since the last forget().
const std::string& written();
// The pixel rows those writes reported as changed.
PixelRows changed();
void forget();

}  // namespace eng::text_window_fake

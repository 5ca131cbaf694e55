// A ScreenSizeList as the texts sizeToText gives for its entries, in order, so that tests
// compare whole lists at once and print them readably when they differ.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <engine/engine.h>

inline std::vector<std::string> sizeListTexts(const ScreenSizeList& list) {
  std::vector<std::string> texts;
  for (int32_t i = 0; i < list.count; ++i) texts.push_back(sizeToText(list.sizes[i]));
  return texts;
}

// A size as text: "640x480".
#include <engine/engine.h>

std::string sizeToText(const ScreenSize& size) {
  return rtConcat(rtConcat(rtIntToText(size.width), "x"), rtIntToText(size.height));
}

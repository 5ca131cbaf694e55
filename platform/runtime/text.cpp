// Integer-to-text and concatenation.
#include <string>

#include <engine/rt.h>

std::string rtIntToText(int32_t value) {
  return std::to_string(value);
}

std::string rtConcat(std::string_view a, std::string_view b) {
  std::string joined;
  // Reserving the summed length first lets both appends fill one buffer without growing it midway.
  joined.reserve(a.size() + b.size());
  joined.append(a);
  joined.append(b);
  return joined;
}

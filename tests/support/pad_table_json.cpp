// Writes the pad table (pad_table.h) as JSON on standard output, for runners that are not
// C++ (the web driver's browser tests):
//
//   {"names": [..., ...], "rows": [{"name": ..., "steps": [{"action": {"kind": "Press",
//    "pad": .., "button": .., "axis": .., "value": ..}, "expected": [[kind, a, b, c, d], ...]},
//    ...]}, ...]}
#include <cstdio>

#include "tests/support/pad_table.h"

namespace {

const char* kindName(pad_table::Action::Kind kind) {
  using pad_table::Action;
  switch (kind) {
    case Action::Connect:
      return "Connect";
    case Action::Press:
      return "Press";
    case Action::Release:
      return "Release";
    case Action::Axis:
      return "Axis";
    case Action::Disconnect:
      return "Disconnect";
  }
  return "";
}

}  // namespace

int main() {
  using namespace pad_table;
  // Names in the table are plain ASCII without quotes or backslashes.
  std::printf("{\"names\": [\"%s\", \"%s\"],\n \"rows\": [", kPadNames[0], kPadNames[1]);
  const char* rowSeparator = "";
  for (const Row& row : rows()) {
    std::printf("%s\n  {\"name\": \"%s\", \"steps\": [", rowSeparator, row.name);
    const char* stepSeparator = "";
    for (const Step& step : row.steps) {
      const Action& a = step.action;
      std::printf(
          "%s\n   {\"action\": {\"kind\": \"%s\", \"pad\": %d, \"button\": %d, \"axis\": %d, "
          "\"value\": %d}, \"expected\": [",
          stepSeparator, kindName(a.kind), a.pad, a.button, a.axis, a.value);
      const char* eventSeparator = "";
      for (const InputEvent& e : step.expected) {
        std::printf("%s[%d, %d, %d, %d, %d]", eventSeparator, e.kind, e.data[0], e.data[1],
                    e.data[2], e.data[3]);
        eventSeparator = ", ";
      }
      std::printf("]}");
      stepSeparator = ",";
    }
    std::printf("]}");
    rowSeparator = ",";
  }
  std::printf("]}\n");
}

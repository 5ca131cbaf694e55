// Writes the input table (input_table.h) as JSON on standard output, for runners that are
// not C++ (the web driver's browser test):
//
//   {"width": W, "height": H, "outside": [x, y], "nudge": [dx, dy],
//    "rows": [{"name": ..., "steps": [{"action": {"kind": "MoveTo", "x": .., "y": ..,
//              "button": .., "key": "A", "modifiers": .., "taps": .., "drawings": ..},
//              "expected": [[kind, a, b, c, d], ...]}, ...]}, ...],
//    "openings": [{"name": ..., "x": .., "y": ..}, ...]}
#include <cstdio>
#include <string>

#include "tests/support/input_table.h"

namespace {

const char* kindName(input_table::Action::Kind kind) {
  using input_table::Action;
  switch (kind) {
    case Action::MoveTo:
      return "MoveTo";
    case Action::Press:
      return "Press";
    case Action::Release:
      return "Release";
    case Action::Tap:
      return "Tap";
    case Action::Deactivate:
      return "Deactivate";
    case Action::ActivatingClick:
      return "ActivatingClick";
    case Action::WindowMoved:
      return "WindowMoved";
    case Action::Close:
      return "Close";
    case Action::CloseAmidBurst:
      return "CloseAmidBurst";
    case Action::PacedDrawing:
      return "PacedDrawing";
  }
  return "";
}

// Names in the table are plain ASCII without quotes or backslashes.
std::string quoted(const char* text) {
  return std::string("\"") + text + "\"";
}

}  // namespace

int main() {
  using namespace input_table;
  std::printf("{\"width\": %d, \"height\": %d, \"outside\": [%d, %d], \"nudge\": [%d, %d],\n",
              kWidth, kHeight, kOutsideX, kOutsideY, kNudgeX, kNudgeY);
  std::printf(" \"rows\": [");
  const char* rowSeparator = "";
  for (const Row& row : rows()) {
    std::printf("%s\n  {\"name\": %s, \"steps\": [", rowSeparator, quoted(row.name).c_str());
    const char* stepSeparator = "";
    for (const Step& step : row.steps) {
      const Action& a = step.action;
      std::printf(
          "%s\n   {\"action\": {\"kind\": \"%s\", \"x\": %d, \"y\": %d, \"button\": %d, "
          "\"key\": \"%s\", \"modifiers\": %d, \"taps\": %d, \"drawings\": %d}, "
          "\"expected\": [",
          stepSeparator, kindName(a.kind), a.x, a.y, a.button, a.key == Key::A ? "A" : "Enter",
          a.modifiers, a.taps, a.drawings);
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
  std::printf("],\n \"openings\": [");
  const char* openingSeparator = "";
  for (const Opening& o : openings()) {
    std::printf("%s{\"name\": %s, \"x\": %d, \"y\": %d}", openingSeparator, quoted(o.name).c_str(),
                o.x, o.y);
    openingSeparator = ", ";
  }
  std::printf("]}\n");
}

// Writes the input table (input_table.h) as JSON on standard output, for runners that are
// not C++ (the web driver's browser test):
//
//   {"width": W, "height": H, "outside": [x, y], "nudge": [dx, dy],
//    "inactiveMove": [x, y],
//    "rows": [{"name": ..., "layout": "us", "steps": [{"action": {"kind": "MoveTo",
//              "x": .., "y": .., "button": .., "key": {"scancode": .., "code": "KeyA"},
//              "modifiers": .., "count": .., "typed": "a",
//              "drawings": ..},
//              "expected": [[kind, a, b, c, d], ...]}, ...]}, ...],
//    "openings": [{"name": ..., "x": .., "y": .., "activation": "AtOnce"}, ...]}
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
    case Action::DoubleClick:
      return "DoubleClick";
    case Action::Tap:
      return "Tap";
    case Action::PressKey:
      return "PressKey";
    case Action::ReleaseKey:
      return "ReleaseKey";
    case Action::Deactivate:
      return "Deactivate";
    case Action::ActivatingClick:
      return "ActivatingClick";
    case Action::SwitchAway:
      return "SwitchAway";
    case Action::SwitchBack:
      return "SwitchBack";
    case Action::WindowMoved:
      return "WindowMoved";
    case Action::Wheel:
      return "Wheel";
    case Action::MovesWhileBusy:
      return "MovesWhileBusy";
    case Action::Close:
      return "Close";
    case Action::CloseAmidBurst:
      return "CloseAmidBurst";
    case Action::PacedDrawing:
      return "PacedDrawing";
  }
  return "";
}

const char* activationName(input_table::Activation activation) {
  switch (activation) {
    case input_table::Activation::AtOnce:
      return "AtOnce";
    case input_table::Activation::Late:
      return "Late";
    case input_table::Activation::WhenAsked:
      return "WhenAsked";
  }
  return "";
}

// Texts in the table are UTF-8 without quotes, backslashes or control characters.
std::string quoted(const char* text) {
  return std::string("\"") + text + "\"";
}

}  // namespace

int main() {
  using namespace input_table;
  std::printf(
      "{\"width\": %d, \"height\": %d, \"outside\": [%d, %d], \"nudge\": [%d, %d], "
      "\"inactiveMove\": [%d, %d],\n",
      kWidth, kHeight, kOutsideX, kOutsideY, kNudgeX, kNudgeY, kInactiveMoveX, kInactiveMoveY);
  std::printf(" \"rows\": [");
  const char* rowSeparator = "";
  for (const Row& row : rows()) {
    std::printf("%s\n  {\"name\": %s, \"layout\": %s, \"steps\": [", rowSeparator,
                quoted(row.name).c_str(), quoted(row.layout).c_str());
    const char* stepSeparator = "";
    for (const Step& step : row.steps) {
      const Action& a = step.action;
      std::printf(
          "%s\n   {\"action\": {\"kind\": \"%s\", \"x\": %d, \"y\": %d, \"button\": %d, "
          "\"key\": {\"scancode\": %d, \"code\": %s}, \"modifiers\": %d, \"count\": %d, "
          "\"typed\": %s, \"drawings\": %d}, \"expected\": [",
          stepSeparator, kindName(a.kind), a.x, a.y, a.button, a.key.scancode,
          quoted(a.key.code).c_str(), a.modifiers, a.count, quoted(a.typed).c_str(), a.drawings);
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
    std::printf("%s{\"name\": %s, \"x\": %d, \"y\": %d, \"activation\": \"%s\"}", openingSeparator,
                quoted(o.name).c_str(), o.x, o.y, activationName(o.activation));
    openingSeparator = ", ";
  }
  std::printf("]}\n");
}

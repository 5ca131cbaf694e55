// save_counter: a game that counts its own runs in its save folder, for the tests of a save
// that lasts: across a restart on the desktop, across a reload in a browser. At its first
// pass (inside the main loop, with the frame locked, as a game's handler saves) it loads
// runs.txt from saveFolder("engine tests", "save counter"), adds one, saves it and shows
// "runs saved: N" as its top row (or what went wrong); Esc or the close then ends it with
// exit status 1.
#include <engine/engine.h>
#include <engine/files.h>

#include <cstdlib>
#include <string>

namespace {

int32_t screen = 0;
bool counted = false;

std::string countRun() {
  const FolderPath folder = saveFolder("engine tests", "save counter");
  if (!folder.ok()) return "no save folder: " + folder.message;
  const std::string path = folder.path + "runs.txt";
  const FileLoad earlier = loadFile(path);
  if (!earlier.ok() && earlier.error != FileError::NotFound)
    return "not loaded: " + earlier.message;
  const int runs = (earlier.ok() ? std::atoi(earlier.text().c_str()) : 0) + 1;
  const FileSave saved = saveFile(path, std::to_string(runs));
  if (!saved.ok()) return "not saved: " + saved.message;
  return "runs saved: " + std::to_string(runs);
}

void counterUpdate(float, int32_t kind, InputEvent* event) {
  if (!counted) {
    counted = true;
    rtPrintText(0, countRun(), PrintMask::Newline);
  }
  if (kind == EventKind::KeyDown && event->scancode() == Key::Escape) requestQuit(0);
}

void counterInit() {
  screen = addScreen();
  screens[screen].onUpdate += counterUpdate;
  showScreen(screen);
}

}  // namespace

int main(int argc, char** argv) {
  rtStart(argc, argv);
  onInit += counterInit;
  engineStart(640, 480, 0, WindowFlags::NoSwitch);
  rtEnd(1);
}

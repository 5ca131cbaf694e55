// Keeper: a game with files of its own. It shows the size of its art (art/badge.bmp, found
// through assetFolder()) and how often it has run (counted in its save folder) as its top
// row, "keeper: art 8 x 8, run N", or what went wrong; Esc or the close quits with exit
// status 1.
#include <engine/engine.h>
#include <engine/files.h>
#include <engine/image.h>

#include <cstdlib>
#include <string>

namespace {

int32_t screen = 0;

std::string report() {
  const FolderPath assets = assetFolder();
  if (!assets.ok()) return "no asset folder: " + assets.message;
  const ImageLoad badge = loadImageFile(assets.path + "art/badge.bmp");
  if (!badge.ok()) return "no art: " + badge.message;
  const FolderPath saves = saveFolder("Engine Examples", "Keeper");
  if (!saves.ok()) return "no save folder: " + saves.message;
  const FileLoad runs = loadFile(saves.path + "runs.txt");
  const int run = (runs.ok() ? std::atoi(runs.text().c_str()) : 0) + 1;
  const FileSave saved = saveFile(saves.path + "runs.txt", std::to_string(run));
  if (!saved.ok()) return "not saved: " + saved.message;
  return "keeper: art " + std::to_string(badge.image.width) + " x " +
         std::to_string(badge.image.height) + ", run " + std::to_string(run);
}

void shown() {
  rtPrintText(0, report(), PrintMask::Newline);
}

void update(float, int32_t kind, InputEvent* event) {
  if (kind == EventKind::KeyDown && event->scancode() == Key::Escape) requestQuit(0);
}

void init() {
  screen = addScreen();
  screens[screen].onShow += shown;
  screens[screen].onUpdate += update;
  showScreen(screen);
}

}  // namespace

int main(int argc, char** argv) {
  rtStart(argc, argv);
  onInit += init;
  engineStart(640, 480, 0, WindowFlags::NoSwitch);
  rtEnd(1);
}

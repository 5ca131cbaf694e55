// Making a screen current (the cancellable switch) and the vetoable quit request.
#include <engine/engine.h>

void showScreen(int32_t index) {
  // Any other index would reach outside the table.
  if (index < 0 || index >= screens.size()) return;
  Screen& target = screens[index];
  if (index != currentScreen) {
    int32_t cancel = 0;
    target.onSwitch.invoke(index, &cancel);
    if (cancel != 0) return;
  }
  const bool firstShow = currentScreen == kNoScreen;
  currentScreen = index;
  target.onShow.invoke();
  if (firstShow) runMainLoop();
}

int32_t requestQuit(int32_t allowMask) {
  int32_t vetoBits = 0;
  onQuitQuery.invoke(&vetoBits);
  if ((vetoBits & ~allowMask) != 0) return 0;
  if (currentScreen >= 0) {
    // Told, not asked: a quit that was accepted cannot be cancelled here.
    int32_t ignoredCancel = 0;
    screens[currentScreen].onSwitch.invoke(kNoScreen, &ignoredCancel);
  }
  onQuit.invoke();
  keepLooping = 0;
  return -1;
}

// Defaults of the leak checker in sanitizer builds. SDL reaches the session bus through
// libdbus, whose global allocations live until dbus_shutdown, which SDL does not call:
// nothing of ours, and reporting it would bury real leaks. Nor is the list of suppressions
// used printed: the demo's standard error carries only real reports. Weak, so that a
// back-end library bringing its own defaults takes over without a clash.
extern "C" __attribute__((weak)) const char* __lsan_default_suppressions() {
  return "leak:libdbus-1.so\n";
}

extern "C" __attribute__((weak)) const char* __lsan_default_options() {
  return "print_suppressions=0";
}

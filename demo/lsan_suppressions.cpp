// Built-in suppressions for the leak checker of sanitizer builds. SDL reaches the session
// bus through libdbus, whose global allocations live until dbus_shutdown, which SDL does not
// call: nothing of ours, and it would bury real reports and fill the demo's standard error.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libdbus-1.so\n";
}

// The one LeakSanitizer suppression list of the project, linked (as an object library) into
// every program and test program that plots: fontconfig (reached through the cairo PNG device)
// and libltdl (PLplot's driver loader) keep process-lifetime caches that they never free. The
// suppressions name those libraries only, so a leak in this project's code still fails the
// tests. Without a sanitizer the function is never called.
// NOLINTNEXTLINE(bugprone-reserved-identifier): the name the sanitizer runtime looks for
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\nleak:libltdl.so\n";
}

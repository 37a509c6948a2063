// Linked into the sanitizer builds of test programs that open GL contexts: LeakSanitizer's
// exit-time scan crashes now and then on the GL driver's worker threads. AddressSanitizer and
// UndefinedBehaviorSanitizer still check these programs.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

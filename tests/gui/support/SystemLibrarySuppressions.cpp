// For test programs that start Qt on a real X server themselves: in a sanitizer build they take
// the system libraries' suppressions (asan-system-libraries.supp: the X keyboard library's
// unterminated atom names) as their defaults, beside the run's own options. Unused elsewhere.
extern "C" const char* __asan_default_options() { return "suppressions=" KESTRONE_ASAN_SUPPRESSIONS; }

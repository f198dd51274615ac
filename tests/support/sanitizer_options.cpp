// Sanitizer settings of the unit tests' sanitizer build, built into the binary so that a run
// by hand finds what ctest finds: stack memory used after its function returned, globals
// used before they are set up, and a stack for every undefined-behaviour report.

extern "C" const char* __asan_default_options() {
    return "detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1:"
           "strict_string_checks=1";
}

extern "C" const char* __ubsan_default_options() {
    return "print_stacktrace=1";
}

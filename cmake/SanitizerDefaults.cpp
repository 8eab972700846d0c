// Default sanitizer settings linked into every test program of a sanitizer
// build. The runtimes call these hooks at start-up; settings given in the
// environment (ASAN_OPTIONS, LSAN_OPTIONS, ...) are applied after them.

#define QVX_SANITIZER_HOOK extern "C" __attribute__((visibility("default"), used))

// Leaks are faults; a stack that was in use after a return is reported.
QVX_SANITIZER_HOOK const char* __asan_default_options()
{
    return "detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1";
}

QVX_SANITIZER_HOOK const char* __lsan_default_options()
{
    return "suppressions=" QVX_LSAN_SUPPRESSIONS ":print_suppressions=0";
}

// Undefined behaviour stops the program with the stack that reached it.
QVX_SANITIZER_HOOK const char* __ubsan_default_options()
{
    return "print_stacktrace=1:halt_on_error=1";
}

QVX_SANITIZER_HOOK const char* __tsan_default_options()
{
    return "second_deadlock_stack=1:suppressions=" QVX_TSAN_SUPPRESSIONS;
}

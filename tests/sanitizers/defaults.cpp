// Default options of the sanitizer runtimes, linked into every executable of
// a -DQV_SANITIZE build. The runtimes look these hooks up at start-up; the
// environment (ASAN_OPTIONS, ...) still wins over them.

#define QV_SUPP(file) "suppressions=" QV_SANITIZER_SUPP_DIR "/" file

// QtWebEngine's Chromium deletes some of its objects through a base of
// another size when a page goes away. The check cannot be limited to one
// library, so only the programs that link WebEngine go without it.
#ifdef QV_LINKS_WEBENGINE
#define QV_ASAN_WEBENGINE ":new_delete_type_mismatch=0"
#else
#define QV_ASAN_WEBENGINE ""
#endif

extern "C" {

__attribute__((visibility("default"), used)) const char *__asan_default_options()
{
    // intercept_tls_get_addr=0: the GCC 12 runtime misreads dynamic TLS blocks
    // of glibc 2.25 and later and the leak check then dies (a runtime bug,
    // fixed in GCC 14).
    return "detect_leaks=1:strict_string_checks=1:check_initialization_order=1:"
           "intercept_tls_get_addr=0" QV_ASAN_WEBENGINE;
}

__attribute__((visibility("default"), used)) const char *__lsan_default_options()
{
    return QV_SUPP("lsan.supp") ":print_suppressions=0";
}

__attribute__((visibility("default"), used)) const char *__ubsan_default_options()
{
    return QV_SUPP("ubsan.supp") ":print_stacktrace=1:halt_on_error=1";
}

__attribute__((visibility("default"), used)) const char *__tsan_default_options()
{
    // ignore_noninstrumented_modules=1: allocations, copies and waits made
    // inside Debian's Qt (not built for TSan) are not reported; Qt orders
    // them with atomics TSan cannot see. Our own code stays fully checked.
    return QV_SUPP("tsan.supp") ":second_deadlock_stack=1:print_suppressions=0:"
                                "ignore_noninstrumented_modules=1";
}

} // extern "C"

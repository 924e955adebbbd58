// Run-time options of the sanitizer builds. Built into every program and test of such a
// build, so that a test, a program a test starts and one started by hand behave alike;
// the environment (ASAN_OPTIONS, ...) still overrides them.

#define TELVORIN_SANITIZER_HOOK extern "C" __attribute__((visibility("default"), used))

TELVORIN_SANITIZER_HOOK const char* __asan_default_options() {
    // handle_abort: a failed check of a fuzz target (abort) shows its stack too.
    return "check_initialization_order=1:strict_init_order=1:detect_stack_use_after_return=1:"
           "handle_abort=1";
}

TELVORIN_SANITIZER_HOOK const char* __ubsan_default_options() {
    return "print_stacktrace=1";
}

// A race ends the program like any other finding, so that its test fails.
TELVORIN_SANITIZER_HOOK const char* __tsan_default_options() {
    return "halt_on_error=1:second_deadlock_stack=1";
}

// Each entry names the one frame of a library we do not build whose report cannot be a
// fault, and why.
TELVORIN_SANITIZER_HOOK const char* __tsan_default_suppressions() {
    return
        // libmosquitto holds its callback lock while a callback publishes, and takes the
        // same locks the other way round inside its loop. Every call on one library object
        // is made on its MqttClient's one thread, so the two orders never meet in two
        // threads.
        "deadlock:mosquitto_publish_v5\n"
        // QThread::wait() learns that the thread has finished through Qt's own lock, which
        // ThreadSanitizer cannot see, and returns without touching the wait condition the
        // thread woke last; destroying the QThread then destroys that condition.
        "race:QWaitCondition::~QWaitCondition\n";
}

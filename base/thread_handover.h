#pragma once

// Qt is not built with ThreadSanitizer: when it carries a call over to another thread, it
// synchronises through locks of its own that ThreadSanitizer cannot see, so what the two
// threads hand each other that way looks like a race. Code that hands data over through
// Qt marks it:
// - what a thread did before handOver(token) happens before what another thread does
//   after takeOver(token) with the same token;
// - giveToQt(give) runs `give`, the call to QMetaObject::invokeMethod: Qt makes the object
//   the call travels in on this thread and reads it on the other, so what this thread
//   writes meanwhile is left out of ThreadSanitizer's view.
// Without ThreadSanitizer they are nothing.

#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define TELVORIN_THREAD_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_THREAD__)
#define TELVORIN_THREAD_SANITIZER 1
#endif

#ifdef TELVORIN_THREAD_SANITIZER
extern "C" void __tsan_acquire(void* address);
extern "C" void __tsan_release(void* address);
extern "C" void AnnotateIgnoreWritesBegin(const char* file, int line);
extern "C" void AnnotateIgnoreWritesEnd(const char* file, int line);
#endif

namespace telvorin {

inline void handOver([[maybe_unused]] const void* token) {
#ifdef TELVORIN_THREAD_SANITIZER
    __tsan_release(const_cast<void*>(token));
#endif
}

inline void takeOver([[maybe_unused]] const void* token) {
#ifdef TELVORIN_THREAD_SANITIZER
    __tsan_acquire(const_cast<void*>(token));
#endif
}

template <typename Give> void giveToQt(Give&& give) {
#ifdef TELVORIN_THREAD_SANITIZER
    AnnotateIgnoreWritesBegin(__FILE__, __LINE__);
#endif
    give();
#ifdef TELVORIN_THREAD_SANITIZER
    AnnotateIgnoreWritesEnd(__FILE__, __LINE__);
#endif
}

} // namespace telvorin

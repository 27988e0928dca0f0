// A non-recursive Qt mutex that also tells ThreadSanitizer the order it gives to the threads.
#pragma once

#include <QMutex>

#if defined(__SANITIZE_THREAD__)
#include <sanitizer/tsan_interface.h>
#endif

namespace kwo_detail {

// Qt's contended lock path runs inside the uninstrumented Qt library, where a sanitizer build cannot
// see the ordering; the annotations state it. They compile to nothing in other builds.
class AnnotatedMutex {
public:
    void lock()
    {
        mutex_.lock();
#if defined(__SANITIZE_THREAD__)
        __tsan_acquire(this);
#endif
    }
    void unlock()
    {
#if defined(__SANITIZE_THREAD__)
        __tsan_release(this);
#endif
        mutex_.unlock();
    }

private:
    QMutex mutex_;
};

} // namespace kwo_detail

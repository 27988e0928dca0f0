// ValueLock: the read-write lock of a variable's value, writers first, visible to the thread sanitizer.
#pragma once

#include <pthread.h>

namespace visionbase {

// Readers that keep coming never starve a writer: a waiting writer is served before new readers.
// A plain pthread lock rather than Qt's, because the sanitizers see its acquires and releases.
class ValueLock {
public:
    ValueLock()
    {
        pthread_rwlockattr_t attr;
        pthread_rwlockattr_init(&attr);
        pthread_rwlockattr_setkind_np(&attr, PTHREAD_RWLOCK_PREFER_WRITER_NONRECURSIVE_NP);
        pthread_rwlock_init(&lock_, &attr);
        pthread_rwlockattr_destroy(&attr);
    }
    ~ValueLock() { pthread_rwlock_destroy(&lock_); }
    ValueLock(const ValueLock&) = delete;
    ValueLock& operator=(const ValueLock&) = delete;

    void lock() { pthread_rwlock_wrlock(&lock_); }
    void unlock() { pthread_rwlock_unlock(&lock_); }
    void lock_shared() { pthread_rwlock_rdlock(&lock_); }
    void unlock_shared() { pthread_rwlock_unlock(&lock_); }

private:
    pthread_rwlock_t lock_;
};

} // namespace visionbase

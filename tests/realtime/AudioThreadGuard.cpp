/*
 * Replaces the process's heap and pthread blocking calls with versions that count, then forward to
 * glibc. A live guard switches counting on for its own thread, and each wrapper tests that
 * thread's flag before adding to the thread's tally. The forwarding targets need names of their
 * own, because calling the public name from inside its wrapper would recurse.
 */
#include "AudioThreadGuard.h"

#include <pthread.h>

#include <cstddef>

// glibc's own entry points, reached under our interposed names.
extern "C"
{
    void* __libc_malloc (std::size_t);
    void* __libc_calloc (std::size_t, std::size_t);
    void* __libc_realloc (void*, std::size_t);
    void* __libc_memalign (std::size_t, std::size_t);
    void __libc_free (void*);

    int zolvRealMutexLock (pthread_mutex_t*);
    // Binds the local name to a versioned glibc symbol; 2.2.5 is the x86-64 baseline, so another
    // architecture needs other version strings.
    __asm__ (".symver zolvRealMutexLock,__pthread_mutex_lock@GLIBC_2.2.5");
    int zolvRealCondWait (pthread_cond_t*, pthread_mutex_t*);
    __asm__ (".symver zolvRealCondWait,pthread_cond_wait@GLIBC_2.3.2");
    int zolvRealCondTimedWait (pthread_cond_t*, pthread_mutex_t*, const struct timespec*);
    __asm__ (".symver zolvRealCondTimedWait,pthread_cond_timedwait@GLIBC_2.3.2");
}

namespace
{
thread_local bool watching = false;
thread_local zolv::test::AudioThreadCounts counted;
} // namespace

namespace zolv::test
{
AudioThreadGuard::AudioThreadGuard() noexcept
{
    // Zeroed before watching starts, so each guard counts from nothing. Keep one guard per thread
    // at a time: a nested one would wipe the outer tally and end its watching.
    counted = {};
    watching = true;
}

AudioThreadGuard::~AudioThreadGuard() { watching = false; }

AudioThreadCounts AudioThreadGuard::counts() const noexcept { return counted; }
} // namespace zolv::test

extern "C"
{
    void* malloc (std::size_t size)
    {
        if (watching)
            ++counted.allocations;
        return __libc_malloc (size);
    }

    void* calloc (std::size_t count, std::size_t size)
    {
        if (watching)
            ++counted.allocations;
        return __libc_calloc (count, size);
    }

    void* realloc (void* pointer, std::size_t size)
    {
        // Counts as one allocation whatever the size or pointer, and never as a free.
        if (watching)
            ++counted.allocations;
        return __libc_realloc (pointer, size);
    }

    void* memalign (std::size_t alignment, std::size_t size)
    {
        if (watching)
            ++counted.allocations;
        return __libc_memalign (alignment, size);
    }

    // Counted once, inside memalign.
    void* aligned_alloc (std::size_t alignment, std::size_t size) { return memalign (alignment, size); }

    int posix_memalign (void** result, std::size_t alignment, std::size_t size)
    {
        *result = memalign (alignment, size);
        return *result != nullptr ? 0 : 12; // ENOMEM
    }

    void free (void* pointer)
    {
        // Freeing null releases nothing, so it is not counted.
        if (watching && pointer != nullptr)
            ++counted.frees;
        __libc_free (pointer);
    }

    int pthread_mutex_lock (pthread_mutex_t* mutex)
    {
        if (watching)
            ++counted.locks;
        return zolvRealMutexLock (mutex);
    }

    int pthread_cond_wait (pthread_cond_t* condition, pthread_mutex_t* mutex)
    {
        if (watching)
            ++counted.waits;
        return zolvRealCondWait (condition, mutex);
    }

    int pthread_cond_timedwait (pthread_cond_t* condition, pthread_mutex_t* mutex, const struct timespec* time)
    {
        if (watching)
            ++counted.waits;
        return zolvRealCondTimedWait (condition, mutex, time);
    }
}

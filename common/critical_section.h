// A process-global lock that exists from static construction to process exit, and its guard.
// Used only to create the client's singletons.
#pragma once

#include <windows.h>

#include <atomic>

class CriticalSection {
public:
    CriticalSection() { ::InitializeCriticalSection(&section_); }
    ~CriticalSection() { ::DeleteCriticalSection(&section_); }
    CriticalSection(const CriticalSection&) = delete;
    CriticalSection& operator=(const CriticalSection&) = delete;
    void Enter() { ::EnterCriticalSection(&section_); }
    void Leave() { ::LeaveCriticalSection(&section_); }

private:
    CRITICAL_SECTION section_;
};

class ScopedLock {
public:
    explicit ScopedLock(CriticalSection& lock) : lock_(lock) { lock_.Enter(); }
    ~ScopedLock() { lock_.Leave(); }
    ScopedLock(const ScopedLock&) = delete;
    ScopedLock& operator=(const ScopedLock&) = delete;

private:
    CriticalSection& lock_;
};

// Creates the instance on the first call only: a test before and after taking the lock.
template <typename T, typename Factory>
T& GetOrCreateLocked(std::atomic<T*>& instance, CriticalSection& lock, Factory create)
{
    T* current = instance.load(std::memory_order_acquire);
    if (!current) {
        ScopedLock guard(lock);
        current = instance.load(std::memory_order_relaxed);
        if (!current) {
            current = create();
            instance.store(current, std::memory_order_release);
        }
    }
    return *current;
}

#pragma once

// Tells ThreadSanitizer about the ordering that Qt's event queue, thread pool
// and semaphores give. Debian's Qt is not built for TSan, so work handed over
// through them would otherwise look like it races with the hand-over.
// Without -fsanitize=thread both are empty.

#if defined(__SANITIZE_THREAD__)
#define QV_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define QV_TSAN 1
#endif
#endif

#ifdef QV_TSAN
extern "C" void __tsan_acquire(void *addr);
extern "C" void __tsan_release(void *addr);
#endif

#include <type_traits>
#include <utility>

namespace qv {

// What this thread did so far is seen by a thread that later calls
// happenedAfter() with the same token.
inline void happensBefore([[maybe_unused]] const void *token)
{
#ifdef QV_TSAN
    __tsan_release(const_cast<void *>(token));
#endif
}

inline void happenedAfter([[maybe_unused]] const void *token)
{
#ifdef QV_TSAN
    __tsan_acquire(const_cast<void *>(token));
#endif
}

// A callable handed to another thread through Qt: its call sees everything
// before the hand-over, and its destruction (wherever Qt does it) sees the
// call. Copies are distinct tokens, so Qt may copy it freely.
template<typename Fn>
class HandedOver
{
public:
    explicit HandedOver(Fn fn)
        : m_fn(std::move(fn))
    {
        happensBefore(this);
    }
    HandedOver(const HandedOver &other)
        : m_fn((happenedAfter(&other), other.m_fn))
    {
        happensBefore(this);
    }
    HandedOver(HandedOver &&other) noexcept
        : m_fn((happenedAfter(&other), std::move(other.m_fn)))
    {
        happensBefore(this);
    }
    HandedOver &operator=(const HandedOver &) = delete;
    HandedOver &operator=(HandedOver &&) = delete;
    ~HandedOver() { happenedAfter(this); }

    void operator()()
    {
        happenedAfter(this);
        m_fn();
        happensBefore(this);
    }

private:
    Fn m_fn;
};

template<typename Fn>
HandedOver<std::decay_t<Fn>> handedOver(Fn &&fn)
{
    return HandedOver<std::decay_t<Fn>>(std::forward<Fn>(fn));
}

} // namespace qv

#pragma once

#include <QCoreApplication>
#include <QEventLoop>

#include <atomic>
#include <optional>
#include <thread>
#include <type_traits>

namespace qvtest {

// Runs fn on a thread of its own while this (UI) thread keeps serving its
// events, and returns fn's result. A plain thread and its join, so that
// ThreadSanitizer sees the ordering (Debian's Qt is not built for it).
template<typename Fn>
auto inWorker(Fn fn)
{
    using Result = std::invoke_result_t<Fn &>;
    std::atomic<bool> done{false};
    std::conditional_t<std::is_void_v<Result>, bool, std::optional<Result>> result{};
    std::thread worker([&] {
        if constexpr (std::is_void_v<Result>)
            fn();
        else
            result.emplace(fn());
        done = true;
    });
    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    worker.join();
    if constexpr (!std::is_void_v<Result>)
        return std::move(*result);
}

} // namespace qvtest

#pragma once

#include "uithread.h"

#include <QEventLoop>

#include <optional>
#include <thread>
#include <type_traits>

namespace qvtest {

// Runs fn on a thread of its own while this (UI) thread serves its events
// in a loop that sleeps until there are some, and returns fn's result. A
// plain thread and its join, so that ThreadSanitizer sees the ordering
// (Debian's Qt is not built for it).
template<typename Fn>
auto inWorker(Fn fn)
{
    using Result = std::invoke_result_t<Fn &>;
    std::conditional_t<std::is_void_v<Result>, bool, std::optional<Result>> result{};
    QEventLoop loop;
    std::thread worker([&] {
        if constexpr (std::is_void_v<Result>)
            fn();
        else
            result.emplace(fn());
        // Queued: a quit posted before the loop runs is still seen by it.
        qv::postToUiThread([&loop] { loop.quit(); });
    });
    loop.exec();
    worker.join();
    if constexpr (!std::is_void_v<Result>)
        return std::move(*result);
}

} // namespace qvtest

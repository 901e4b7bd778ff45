#pragma once

#include <QCoro/QCoroTask>
#include <QTest>

#include <chrono>
#include <memory>
#include <optional>

// Runs the event loop until `task` finishes and gives its result; nothing if it has not finished
// within `bound`. The watching coroutine owns everything it touches, so a task that outlives a
// timed-out wait is harmless.
//
//     const auto reply = resultOf(Http::fetch(request));
//     ASSERT_TRUE(reply.has_value()) << "still running";   // then *reply is fetch's own result
template<typename T>
std::optional<T> resultOf(QCoro::Task<T> task, std::chrono::milliseconds bound = std::chrono::seconds(5))
{
    auto result = std::make_shared<std::optional<T>>();
    [](QCoro::Task<T> awaited, std::shared_ptr<std::optional<T>> out) -> QCoro::Task<void> {
        T value = co_await awaited;
        out->emplace(std::move(value));
    }(std::move(task), result);
    (void)QTest::qWaitFor([&] { return result->has_value(); }, int(bound.count()));
    return *result;
}

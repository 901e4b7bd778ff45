#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

// Work over every slot of a watchlist, a few slots at a time. Starting the requests of ten
// thousand slots at once would not make them faster (the network stack sends a handful per
// host) but would hold tens of thousands of replies and their timers at once, and the cost of
// every new one grows with their number. A few workers take the next item when they finish
// one, so the event loop keeps running between replies.
namespace FanOut {

template<class Item>
using Work = std::function<QCoro::Task<void>(Item)>;

namespace detail {

template<class Item>
struct Queue
{
    QList<Item> items;
    qsizetype next = 0;
};

// Takes items until none are left or `owner` is gone: `work` runs on it.
template<class Item>
QCoro::Task<void> drain(std::shared_ptr<Queue<Item>> queue, QPointer<QObject> owner, Work<Item> work)
{
    while (owner && queue->next < queue->items.size()) {
        // Named, not awaited as a temporary: GCC 12 destroys such a task twice.
        QCoro::Task<void> task = work(queue->items.at(queue->next++));
        co_await task;
    }
}

} // namespace detail

// Runs `work` on every item, at most `width` at once, in order of the list; finishes when
// every item has been worked on. Stops taking items once `owner` is destroyed.
template<class Item>
QCoro::Task<void> forEach(QList<Item> items, int width, QPointer<QObject> owner, Work<Item> work)
{
    auto queue = std::make_shared<detail::Queue<Item>>(detail::Queue<Item>{std::move(items), 0});
    const qsizetype workers = std::min<qsizetype>(std::max(width, 1), queue->items.size());
    std::vector<QCoro::Task<void>> running;
    running.reserve(std::size_t(workers));
    for (qsizetype i = 0; i < workers; ++i)
        running.push_back(detail::drain(queue, owner, work));
    for (std::size_t i = 0; i < running.size(); ++i)
        co_await running[i];
}

} // namespace FanOut

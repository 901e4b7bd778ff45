#pragma once

#include "core/data/http.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTest>

#include <chrono>

// Runs the event loop until every request of this thread has ended and no new one follows: no
// request of the thread in flight through `quietTurns` turns of the event loop in a
// row, each turn handling every event and deferred deletion that was waiting. A request that
// one ending sets off, directly or through queued calls, has gone out by then, so a test that
// asserts that no further request went out sees a late one too. False when requests are still
// open after `bound`.
inline bool waitForNetworkIdle(std::chrono::milliseconds bound = std::chrono::seconds(5), int quietTurns = 3)
{
    const auto inFlight = [] { return Http::requestsInFlight() > 0; };
    const QDeadlineTimer deadline(bound);
    int quiet = 0;
    while (quiet < quietTurns) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (!inFlight()) {
            ++quiet;
            continue;
        }
        quiet = 0;
        // Replies come from the network: wait for them rather than spin.
        if (!QTest::qWaitFor([&] { return !inFlight(); }, int(deadline.remainingTime())))
            return false;
    }
    return true;
}

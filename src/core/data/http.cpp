#include "core/data/http.h"

#include "core/data/http_transfer_thread.h"
#include "core/platform/log.h"
#include "core/platform/outage_log.h"

#include <QCoro/QCoroFuture>
#include <QTimer>

#include <algorithm>
#include <climits>
#include <map>
#include <memory>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace Http {

namespace {

// How long past its deadline the asking side waits for the transfer thread to end a request
// before ending it itself: the thread ends it at the deadline whenever it can.
constexpr std::chrono::milliseconds askingSideGrace = 500ms;
// Inside one step for this long, the transfer thread is held up, not slow.
constexpr std::chrono::milliseconds heldUpAfter = 1s;

thread_local int inFlight = 0;

struct InFlightCount
{
    InFlightCount() { ++inFlight; }
    ~InFlightCount() { --inFlight; }
    InFlightCount(const InFlightCount &) = delete;
    InFlightCount &operator=(const InFlightCount &) = delete;
};

// While a service is out of reach every loop's request to it fails the same way, pass after
// pass: one line per host and port as that begins and one as it answers again. Only services
// out of reach are kept.
QString serviceOf(const QUrl &url)
{
    return url.port() < 0 ? url.host() : url.host() + u':' + QString::number(url.port());
}

std::map<QString, OutageLog> &unreachableHosts()
{
    thread_local std::map<QString, OutageLog> hosts;
    return hosts;
}

void noteFailure(const QUrl &url, const QString &error)
{
    const QString host = serviceOf(url);
    auto &hosts = unreachableHosts();
    OutageLog &outage = hosts.try_emplace(host, Log::data(), QtInfoMsg).first->second;
    outage.failed(u"HTTP "_s + host + u" failed: "_s + error);
}

void noteReply(const QUrl &url)
{
    auto &hosts = unreachableHosts();
    const auto outage = hosts.find(serviceOf(url));
    if (outage == hosts.end())
        return;
    outage->second.succeeded(u"HTTP "_s + outage->first + u" answers again"_s);
    hosts.erase(outage);
}

} // namespace

int requestsInFlight()
{
    return inFlight;
}

QCoro::Task<std::optional<Response>> fetch(Request request)
{
    if (request.stop.stop_requested())
        co_return std::nullopt;
    const InFlightCount counted;
    auto submission = std::make_shared<Submission>(request);
    submission->promise.start();
    const QFuture<Outcome> outcomeFuture = submission->promise.future();
    TransferThread::shared().submit(submission);

    // The transfer thread ends the request; its outcome still comes through the event loop,
    // never inside request_stop().
    const std::stop_callback stopping(request.stop, [submission] {
        submission->stopRequested = true;
        TransferThread::shared().wake();
    });

    // Bounded here as well, for a transfer thread that never comes back to the request: held
    // in an open() that never returns, it ends nothing.
    QTimer bound;
    bound.setSingleShot(true);
    bound.setTimerType(Qt::PreciseTimer);
    QObject::connect(&bound, &QTimer::timeout, &bound, [submission] {
        // Settled first: the thread, seeing the stop, would settle it as stopped.
        const bool ended =
            submission->settle({Outcome::End::Failed, std::nullopt, pastDeadline(submission->request.deadline)});
        submission->stopRequested = true;
        TransferThread &thread = TransferThread::shared();
        thread.wake();
        if (!ended)
            return;
        if (const std::optional<QString> heldUp = thread.heldUpReport(heldUpAfter))
            qCWarning(Log::data()).noquote() << Log::printable(*heldUp);
    });
    const auto bounded = std::clamp<qint64>((request.deadline + askingSideGrace).count(), 0, INT_MAX);
    bound.start(std::chrono::milliseconds(bounded));

    const Outcome outcome = co_await outcomeFuture;

    switch (outcome.end) {
    case Outcome::End::Reply:
        // A server error is an outage as much as no answer: a service that answers 500 for
        // minutes gives nothing the program can use. The reply still goes to the caller, which
        // judges its status.
        if (outcome.response && outcome.response->status >= 500)
            noteFailure(request.url, u"status "_s + QString::number(outcome.response->status));
        else
            noteReply(request.url);
        co_return outcome.response;
    case Outcome::End::OverLimit:
        // As much an outage as any other failure: the service gives nothing the program can use.
        noteFailure(request.url, u"reply over "_s + QString::number(request.maxBodyBytes) + u" bytes"_s);
        co_return std::nullopt;
    case Outcome::End::Stopped:
        co_return std::nullopt;
    case Outcome::End::Failed:
        // A request its caller gave up on says nothing about the host.
        if (!request.stop.stop_requested())
            noteFailure(request.url, outcome.error);
        co_return std::nullopt;
    }
    co_return std::nullopt;
}

} // namespace Http

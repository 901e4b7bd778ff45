#include "core/data/http.h"

#include "core/platform/log.h"
#include "core/platform/outage_log.h"

#include <QCoreApplication>
#include <QCoro/QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <limits>
#include <map>
#include <memory>
#include <mutex>

using namespace Qt::StringLiterals;

namespace Http {

namespace {

// The network stack keeps its own buffer per reply; reading it empty on every readyRead keeps
// it small, and this bound keeps it small even between reads.
constexpr qint64 readBufferBytes = 256 * 1024;

struct DeleteLater
{
    void operator()(QObject *object) const { object->deleteLater(); }
};

// What the reader has taken off a reply so far.
struct Collected
{
    QByteArray body;
    int status = 0;
    bool overLimit = false; // FailOverLimit: the reply was abandoned
    bool truncated = false; // TruncateBody: reading stopped at the cap
};

int statusOf(const QNetworkReply &reply)
{
    return reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

// Whether a reply that ended with `error` arrived whole. The errors Qt derives from the HTTP
// status itself (404, 500 …) still carry the server's complete answer; every other error means
// the body did not arrive whole: the connection failed, was closed early, timed out or was
// aborted.
bool arrivedWhole(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::NoError:
    case QNetworkReply::ContentAccessDenied:
    case QNetworkReply::ContentOperationNotPermittedError:
    case QNetworkReply::ContentNotFoundError:
    case QNetworkReply::AuthenticationRequiredError:
    case QNetworkReply::ContentConflictError:
    case QNetworkReply::ContentGoneError:
    case QNetworkReply::UnknownContentError:
    case QNetworkReply::ProtocolInvalidOperationError:
    case QNetworkReply::InternalServerError:
    case QNetworkReply::OperationNotImplementedError:
    case QNetworkReply::ServiceUnavailableError:
    case QNetworkReply::UnknownServerError:
        return true;
    default:
        return false;
    }
}

// Moves what the reply holds into `collected`, enforcing the cap. Returns true when this call
// reached the cap: reading stops there and the caller abandons the reply.
bool drainReachedCap(QNetworkReply &reply, Collected &collected, const Request &request)
{
    if (collected.overLimit || collected.truncated)
        return false;
    const qint64 available = reply.bytesAvailable();
    if (available <= 0)
        return false;
    const qint64 room = request.maxBodyBytes - collected.body.size();
    if (available <= room) {
        collected.body += reply.read(available);
        return false;
    }
    collected.status = statusOf(reply);
    if (request.overLimit == Request::OverLimit::FailOverLimit) {
        collected.overLimit = true;
        collected.body.clear();
        return true;
    }
    collected.body += reply.read(std::max<qint64>(room, 0));
    collected.truncated = true;
    return true;
}

QNetworkRequest toNetworkRequest(const Request &request)
{
    QNetworkRequest result(request.url);
    result.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    // The manager has no cache; this keeps it so should one ever be installed.
    result.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    result.setTransferTimeout(int(std::clamp<qint64>(request.timeout.count(), 1, std::numeric_limits<int>::max())));
    if (!request.userAgent.isEmpty())
        result.setRawHeader("User-Agent", request.userAgent);
    for (const auto &[name, value] : request.headers)
        result.setRawHeader(name, value);
    return result;
}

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
    OutageLog &outage = hosts.try_emplace(host, Log::data(), QtDebugMsg).first->second;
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

QNetworkReply *send(const Request &request)
{
    const QNetworkRequest networkRequest = toNetworkRequest(request);
    QNetworkAccessManager &manager = network();
    if (request.method == "GET" && request.body.isEmpty())
        return manager.get(networkRequest);
    if (request.method == "HEAD")
        return manager.head(networkRequest);
    if (request.method == "POST")
        return manager.post(networkRequest, request.body);
    if (request.method == "PUT")
        return manager.put(networkRequest, request.body);
    return manager.sendCustomRequest(networkRequest, request.method, request.body);
}

} // namespace

QNetworkAccessManager &network()
{
    static std::once_flag proxySetup;
    std::call_once(proxySetup, [] { QNetworkProxyFactory::setUseSystemConfiguration(true); });

    thread_local QPointer<QNetworkAccessManager> manager;
    if (manager)
        return *manager;
    QObject *const application = QCoreApplication::instance();
    const bool onMainThread = application && application->thread() == QThread::currentThread();
    // Another thread's manager goes when that thread finishes.
    auto *created = new QNetworkAccessManager(onMainThread ? application : nullptr);
    if (onMainThread) {
        // The main thread's manager goes just before the application object, not among its
        // children: its network thread closes the cached connections on the way out, and the
        // TLS layer it wakes for that needs the application object still there.
        static QPointer<QNetworkAccessManager> mainManager;
        mainManager = created;
        qAddPostRoutine([] { delete mainManager.data(); });
    } else {
        QObject::connect(QThread::currentThread(), &QThread::finished, created, &QObject::deleteLater);
    }
    created->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    created->setCache(nullptr);
    manager = created;
    return *manager;
}

QCoro::Task<std::optional<Response>> fetch(Request request)
{
    if (request.stop.stop_requested())
        co_return std::nullopt;
    std::unique_ptr<QNetworkReply, DeleteLater> reply(send(request));
    reply->setReadBufferSize(std::min(readBufferBytes, std::max<qint64>(request.maxBodyBytes, 0) + 1));
    Collected collected;
    QNetworkReply *const raw = reply.get();
    const QMetaObject::Connection reading = QObject::connect(raw, &QNetworkReply::readyRead, raw, [&] {
        // Queued: aborting here would finish the reply, and resume the caller, from inside the
        // network stack's own signal.
        if (drainReachedCap(*raw, collected, request))
            QMetaObject::invokeMethod(raw, &QNetworkReply::abort, Qt::QueuedConnection);
    });
    if (request.deadline) {
        auto *const deadline = new QTimer(raw);
        deadline->setSingleShot(true);
        QObject::connect(deadline, &QTimer::timeout, raw, &QNetworkReply::abort);
        deadline->start(*request.deadline);
    }

    // Queued too: the caller asks for the stop from its own code, which must not see this fetch
    // finish (and its awaiter resume) inside that call.
    const std::stop_callback stopping(
        request.stop, [raw] { QMetaObject::invokeMethod(raw, &QNetworkReply::abort, Qt::QueuedConnection); });

    co_await raw; // until finished

    QObject::disconnect(reading);
    drainReachedCap(*raw, collected, request);

    if (collected.overLimit) {
        noteReply(request.url);
        qCDebug(Log::data()) << "HTTP" << request.url.host() << "reply over" << request.maxBodyBytes << "bytes";
        co_return std::nullopt;
    }
    if (collected.truncated) {
        noteReply(request.url);
        co_return Response{collected.status, collected.body, true, raw->url()};
    }
    const int status = statusOf(*raw);
    if (status <= 0 || !arrivedWhole(raw->error())) {
        // A request its caller gave up on says nothing about the host.
        if (!request.stop.stop_requested())
            noteFailure(request.url, raw->errorString());
        co_return std::nullopt;
    }
    noteReply(request.url);
    co_return Response{status, collected.body, false, raw->url()};
}

} // namespace Http

#include "core/data/http_transfer.h"

#include <QList>

#include <algorithm>
#include <cstring>

using namespace Qt::StringLiterals;

namespace Http {

namespace {

// Sent when the caller names none; no request goes out without a User-Agent.
constexpr char defaultUserAgent[] = "Mozilla/5.0";

bool isWebScheme(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return scheme == u"http"_s || scheme == u"https"_s;
}

QString millisecondsText(std::chrono::milliseconds duration)
{
    return QString::number(duration.count()) + u" ms"_s;
}

// The caller's headers as libcurl takes them: one line per name, the last value given for a
// name winning, and a name with an empty value left out (with whatever libcurl would send
// under it).
curl_slist *headerLines(const Request &request)
{
    QList<std::pair<QByteArray, QByteArray>> lines;
    for (const auto &header : request.headers) {
        const auto same = std::find_if(lines.begin(), lines.end(), [&header](const auto &line) {
            return line.first.compare(header.first, Qt::CaseInsensitive) == 0;
        });
        if (same != lines.end())
            lines.erase(same);
        lines.append(header);
    }
    curl_slist *list = nullptr;
    const auto append = [&list](const QByteArray &line) {
        if (curl_slist *longer = curl_slist_append(list, line.constData()))
            list = longer;
    };
    // A body is sent at once: no waiting for a "100 Continue" the server may never send.
    append("Expect:");
    for (const auto &[name, value] : lines) {
        // Line breaks would start a header of the server's choosing.
        if (name.contains('\r') || name.contains('\n') || value.contains('\r') || value.contains('\n'))
            continue;
        append(name + ':' + (value.isEmpty() ? QByteArray() : ' ' + value));
    }
    return list;
}

} // namespace

Transfer::Transfer(std::shared_ptr<Submission> submission)
    : m_submission(std::move(submission)), m_handle(curl_easy_init())
{ }

Transfer::~Transfer()
{
    if (m_handle)
        curl_easy_cleanup(m_handle);
    curl_slist_free_all(m_headers);
    // A transfer dropped unfinished (the thread ending) still answers its caller.
    if (!m_finished)
        finish({Outcome::End::Stopped, std::nullopt, {}});
}

std::optional<QString> Transfer::prepare()
{
    const Request &request = m_submission->request;
    if (!m_handle)
        return u"out of memory"_s;
    if (!request.url.isValid() || request.url.host().isEmpty() || !isWebScheme(request.url))
        return u"not an http or https address"_s;

    CURL *const h = m_handle;
    curl_easy_setopt(h, CURLOPT_PRIVATE, this);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, m_errorText.data());
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects are followed here, one hop at a time, to hold each hop to the policy.
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
    // Decoded before the body reaches the cap, so a small compressed bomb is counted at its
    // real size.
    curl_easy_setopt(h, CURLOPT_ACCEPT_ENCODING, "gzip, deflate");
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &Transfer::onHeader);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &Transfer::onBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &Transfer::onProgress);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, this);

    // The idle timeout and the deadline are checked by the transfer thread to the
    // millisecond; libcurl's own limits back them up inside its loop.
    const long idleMs = long(std::max<qint64>(request.timeout.count(), 1));
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, idleMs);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, std::max(1L, (idleMs + 999) / 1000));
    if (request.deadline)
        curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, long(std::max<qint64>(request.deadline->count(), 1)));

    // Certificates are checked against the system's store, or the one named by SSL_CERT_FILE
    // or SSL_CERT_DIR, as for any OpenSSL program.
    if (const QByteArray file = qgetenv("SSL_CERT_FILE"); !file.isEmpty())
        curl_easy_setopt(h, CURLOPT_CAINFO, file.constData());
    if (const QByteArray folder = qgetenv("SSL_CERT_DIR"); !folder.isEmpty())
        curl_easy_setopt(h, CURLOPT_CAPATH, folder.constData());

    m_headers = headerLines(request);
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, m_headers);
    curl_easy_setopt(h, CURLOPT_USERAGENT,
                     request.userAgent.isEmpty() ? defaultUserAgent : request.userAgent.constData());

    const QByteArray &method = request.method;
    if (method == "HEAD") {
        curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
    } else if (method == "GET" && request.body.isEmpty()) {
        curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
    } else {
        if (method != "POST")
            curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, method.constData());
        if (method == "POST" || method == "PUT" || !request.body.isEmpty()) {
            // The submission holds the body until the transfer is over.
            curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.body.size()));
            curl_easy_setopt(h, CURLOPT_POSTFIELDS, request.body.constData());
        }
    }
    setTarget(request.url);
    return std::nullopt;
}

void Transfer::setTarget(const QUrl &url)
{
    m_url = url;
    m_encodedUrl = url.toEncoded(QUrl::RemoveFragment);
    curl_easy_setopt(m_handle, CURLOPT_URL, m_encodedUrl.constData());
}

void Transfer::resetReply()
{
    m_status = 0;
    m_headerBytes = 0;
    m_hasLocation = false;
    m_body.clear();
    m_overLimit = false;
    m_truncated = false;
    m_refusal.clear();
    m_errorText[0] = '\0';
}

bool Transfer::isRedirect() const
{
    switch (m_status) {
    case 301:
    case 302:
    case 303:
    case 307:
    case 308:
        return m_hasLocation;
    default:
        return false;
    }
}

size_t Transfer::onHeader(char *data, size_t size, size_t count, void *self)
{
    return static_cast<Transfer *>(self)->takeHeader(data, size * count);
}

size_t Transfer::onBody(char *data, size_t size, size_t count, void *self)
{
    return static_cast<Transfer *>(self)->takeBody(data, size * count);
}

int Transfer::onProgress(void *self, curl_off_t, curl_off_t dlNow, curl_off_t, curl_off_t ulNow)
{
    // Bytes sent count as activity too: a large upload is not idle.
    auto *const transfer = static_cast<Transfer *>(self);
    if (dlNow + ulNow != transfer->m_progressSeen) {
        transfer->m_progressSeen = dlNow + ulNow;
        transfer->m_lastActivity = Clock::now();
    }
    return 0;
}

size_t Transfer::takeHeader(const char *data, size_t size)
{
    m_lastActivity = Clock::now();
    const QByteArrayView line(data, qsizetype(size));
    if (line.startsWith("HTTP/")) {
        // A new response begins: an interim "100 Continue", or the reply itself.
        resetReply();
        const QList<QByteArray> parts = line.trimmed().toByteArray().split(' ');
        m_status = parts.size() > 1 ? parts[1].toInt() : 0;
    } else if (line.size() > 9 && QByteArrayView(data, 9).compare("location:", Qt::CaseInsensitive) == 0) {
        m_hasLocation = true;
    }
    m_headerBytes += line.size();
    if (m_headerBytes > maxHeaderBytes) {
        m_refusal = u"reply headers over "_s + QString::number(maxHeaderBytes / 1024) + u" KiB"_s;
        return 0;
    }
    return size;
}

size_t Transfer::takeBody(const char *data, size_t size)
{
    m_lastActivity = Clock::now();
    // The body of a redirect that will be followed is of no use.
    if (isRedirect())
        return size;
    const Request &request = m_submission->request;
    const qint64 room = std::max<qint64>(request.maxBodyBytes - m_body.size(), 0);
    if (qint64(size) <= room) {
        m_body.append(data, qsizetype(size));
        return size;
    }
    // Over the cap: reading stops here and the connection is closed.
    if (request.overLimit == Request::OverLimit::FailOverLimit) {
        m_overLimit = true;
        m_body.clear();
    } else {
        m_body.append(data, qsizetype(room));
        m_truncated = true;
    }
    return 0;
}

std::optional<Outcome> Transfer::completed(CURLcode code)
{
    if (m_overLimit)
        return Outcome{Outcome::End::OverLimit, std::nullopt, {}};
    if (m_truncated)
        return Outcome{Outcome::End::Reply, Response{m_status, m_body, true, m_url}, {}};
    if (code != CURLE_OK) {
        QString error = !m_refusal.isEmpty() ? m_refusal
            : m_errorText[0]                 ? QString::fromUtf8(m_errorText.data())
                                             : QString::fromUtf8(curl_easy_strerror(code));
        return Outcome{Outcome::End::Failed, std::nullopt, std::move(error)};
    }
    long status = 0;
    curl_easy_getinfo(m_handle, CURLINFO_RESPONSE_CODE, &status);
    m_status = int(status);
    if (m_status <= 0)
        return Outcome{Outcome::End::Failed, std::nullopt, u"no HTTP reply"_s};
    if (isRedirect())
        return followRedirect();
    return Outcome{Outcome::End::Reply, Response{m_status, m_body, false, m_url}, {}};
}

std::optional<Outcome> Transfer::followRedirect()
{
    char *location = nullptr;
    curl_easy_getinfo(m_handle, CURLINFO_REDIRECT_URL, &location);
    const QUrl next = location ? QUrl::fromEncoded(QByteArray(location)) : QUrl();
    const auto failed = [](const QString &why) { return Outcome{Outcome::End::Failed, std::nullopt, why}; };
    if (++m_hops > maxRedirects)
        return failed(u"more than "_s + QString::number(maxRedirects) + u" redirects"_s);
    if (!next.isValid() || next.host().isEmpty() || !isWebScheme(next))
        return failed(u"redirect to an address that is not http or https"_s);
    // Never from an encrypted connection to a plain one.
    if (m_url.scheme().compare(u"https"_s, Qt::CaseInsensitive) == 0 &&
        next.scheme().compare(u"http"_s, Qt::CaseInsensitive) == 0)
        return failed(u"redirect from https to http refused"_s);

    // As browsers do: a 303 is fetched with GET, and so is a POST sent to a 301 or 302.
    const QByteArray &method = m_submission->request.method;
    if (method != "HEAD" && (m_status == 303 || ((m_status == 301 || m_status == 302) && method == "POST"))) {
        curl_easy_setopt(m_handle, CURLOPT_CUSTOMREQUEST, nullptr);
        curl_easy_setopt(m_handle, CURLOPT_HTTPGET, 1L);
    }
    setTarget(next);
    resetReply();
    return std::nullopt;
}

Transfer::Clock::time_point Transfer::nextCheck() const
{
    const Request &request = m_submission->request;
    Clock::time_point next = m_lastActivity + request.timeout;
    if (request.deadline)
        next = std::min(next, m_started + *request.deadline);
    return next;
}

std::optional<QString> Transfer::expired(Clock::time_point now) const
{
    const Request &request = m_submission->request;
    if (request.deadline && now >= m_started + *request.deadline)
        return u"no complete reply within "_s + millisecondsText(*request.deadline);
    if (now >= m_lastActivity + request.timeout)
        return u"nothing received for "_s + millisecondsText(request.timeout);
    return std::nullopt;
}

void Transfer::finish(Outcome outcome)
{
    if (m_finished)
        return;
    m_finished = true;
    m_submission->promise.addResult(std::move(outcome));
    m_submission->promise.finish();
}

} // namespace Http

#include "core/data/http_transfer.h"

#include <QFile>
#include <QList>

#include <algorithm>
#include <cstring>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace Http {

namespace {

QString unrequestedSwitch()
{
    return u"unrequested protocol switch"_s;
}

// Sent when the caller names none; no request goes out without a User-Agent.
constexpr char defaultUserAgent[] = "Mozilla/5.0";

bool isWebScheme(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return scheme == u"http"_s || scheme == u"https"_s;
}

// Scheme, host and port, the port spelled out or not.
bool sameOrigin(const QUrl &a, const QUrl &b)
{
    const auto portOf = [](const QUrl &url) { return url.port(url.scheme().toLower() == u"https"_s ? 443 : 80); };
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 &&
        a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && portOf(a) == portOf(b);
}

QString millisecondsText(std::chrono::milliseconds duration)
{
    return QString::number(duration.count()) + u" ms"_s;
}

bool isRedirectStatus(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

bool startsWithIgnoringCase(QByteArrayView text, QByteArrayView prefix)
{
    return text.size() >= prefix.size() && text.first(prefix.size()).compare(prefix, Qt::CaseInsensitive) == 0;
}

// "HTTP/1.1 301 Moved Permanently": 301; 0 for a line that is no status line.
int statusOf(QByteArrayView line)
{
    if (!startsWithIgnoringCase(line, "HTTP/"))
        return 0;
    const qsizetype space = line.indexOf(' ');
    if (space < 0 || line.size() < space + 4)
        return 0;
    int status = 0;
    for (const char digit : line.sliced(space + 1, 3)) {
        if (digit < '0' || digit > '9')
            return 0;
        status = status * 10 + (digit - '0');
    }
    return status;
}

// The headers that describe a request's body rather than the request: they go where the body
// goes, to any origin, and nowhere once it is no longer sent.
bool describesBody(const QByteArray &name)
{
    for (const char *bodyHeader : {"Content-Type", "Content-Encoding", "Content-Language", "Content-Location"}) {
        if (name.compare(bodyHeader, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// The caller's headers as libcurl takes them: one line per name, the last value given for a
// name winning, and a name with an empty value left out (with whatever libcurl would send
// under it).
curl_slist *headerLines(const QList<std::pair<QByteArray, QByteArray>> &headers)
{
    QList<std::pair<QByteArray, QByteArray>> lines;
    for (const auto &header : headers) {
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

// The kind of file `path` names (S_IFREG, S_IFDIR, S_IFIFO …); nothing when nothing is there.
// stat() does not wait on a FIFO, as opening one does.
std::optional<mode_t> fileKindOf(const QString &path)
{
    struct stat status = {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return std::nullopt;
    return status.st_mode & S_IFMT;
}

// Why the certificates in force cannot be handed to libcurl, if they cannot. OpenSSL opens them
// on the transfer thread: opening a FIFO waits for a writer that may never come, and every
// request of the program waits behind it. So the bundle must be a regular file and each folder a
// folder, as the stream's reader takes them. A path that is not there is libcurl's to judge, as
// ever; the files in a folder OpenSSL opens by name as it looks an authority up, out of sight
// here.
std::optional<QString> unusableCertificates(const NetworkEnvironment &network)
{
    if (const QString &file = network.caFileInForce(); !file.isEmpty()) {
        if (const std::optional<mode_t> kind = fileKindOf(file); kind && *kind != S_IFREG)
            return u"certificate file "_s + file + u" is not a regular file"_s;
    }
    for (const QString &folder : network.caDirectoriesInForce().split(u':', Qt::SkipEmptyParts)) {
        if (const std::optional<mode_t> kind = fileKindOf(folder); kind && *kind != S_IFDIR)
            return u"certificate folder "_s + folder + u" is not a folder"_s;
    }
    return std::nullopt;
}

bool isSecure(const QUrl &url)
{
    return url.scheme().compare(u"https"_s, Qt::CaseInsensitive) == 0;
}

// The certificates are read for a hop that uses TLS only: a plain http request is carried out
// whatever the store holds.
std::optional<QString> unusableCertificatesFor(const QUrl &url, const NetworkEnvironment &network)
{
    return isSecure(url) ? unusableCertificates(network) : std::nullopt;
}

// libcurl leaves some proxies out without a word and connects straight to the host; a request
// that would go so is not sent at all. Why, with the proxy's user and password masked.
std::optional<QString> proxyGoneAroundFor(const QUrl &url, const NetworkEnvironment &network)
{
    const QByteArray proxy = network.proxyFor(url);
    if (!ProxyAddress::libcurlGoesAround(proxy))
        return std::nullopt;
    return u"proxy '"_s + QString::fromUtf8(ProxyAddress::masked(proxy)) +
        u"' not used: its user or password holds a control character"_s;
}

} // namespace

QString pastDeadline(std::chrono::milliseconds deadline)
{
    return u"no complete reply within "_s + millisecondsText(deadline);
}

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
    if (std::optional<QString> goneAround = proxyGoneAroundFor(request.url, m_network))
        return goneAround;
    if (std::optional<QString> unusable = unusableCertificatesFor(request.url, m_network))
        return unusable;

    CURL *const h = m_handle;
    curl_easy_setopt(h, CURLOPT_PRIVATE, this);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, m_errorText.data());
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    // Ending a transfer whose host name is still being looked up must not wait for the look-up:
    // the resolver thread is left to finish alone, and the transfer thread goes on at once.
    curl_easy_setopt(h, CURLOPT_QUICK_EXIT, 1L);
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    // Every bound here is one of HTTP/1.1. Over HTTP/2 a server can keep libcurl inside one call
    // for seconds, taking in frames that carry no byte of the reply, where none is looked at;
    // no service of the program needs HTTP/2.
    curl_easy_setopt(h, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
    // Redirects are followed here, one hop at a time, to hold each hop to the policy.
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
    // Decoded before the body reaches the cap, so a small compressed bomb is counted at its
    // real size.
    curl_easy_setopt(h, CURLOPT_ACCEPT_ENCODING, "gzip, deflate");
    // A proxy's answer to CONNECT stays inside libcurl, which bounds it itself.
    curl_easy_setopt(h, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &Transfer::onHeader);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &Transfer::onBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &Transfer::onProgress);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, this);
    curl_easy_setopt(h, CURLOPT_PREREQFUNCTION, &Transfer::onBeforeRequest);
    curl_easy_setopt(h, CURLOPT_PREREQDATA, this);
    // libcurl shows every byte of a body as it comes off the connection, chunk framing included,
    // only to its debug function: the one place where a chunk extension without end is seen. It
    // shows it every header sent and every TLS record too: onDebug() counts, and never logs or
    // keeps what it is shown.
    curl_easy_setopt(h, CURLOPT_DEBUGFUNCTION, &Transfer::onDebug);
    curl_easy_setopt(h, CURLOPT_DEBUGDATA, this);
    curl_easy_setopt(h, CURLOPT_VERBOSE, 1L);

    // The idle timeout and the deadline are checked by the transfer thread to the
    // millisecond; libcurl's own limits back them up inside its loop.
    const long idleMs = long(std::max<qint64>(request.timeout.count(), 1));
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, idleMs);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, std::max(1L, (idleMs + 999) / 1000));
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, long(std::max<qint64>(request.deadline.count(), 1)));

    // Certificates are checked against the system's store, or the one named by SSL_CERT_FILE
    // or SSL_CERT_DIR, as for any OpenSSL program; the proxy is the environment's. Both are
    // decided where the mid-price stream decides them too.
    if (const QByteArray file = QFile::encodeName(m_network.caFile()); !file.isEmpty())
        curl_easy_setopt(h, CURLOPT_CAINFO, file.constData());
    if (const QByteArray folders = QFile::encodeName(m_network.caDirectories()); !folders.isEmpty())
        curl_easy_setopt(h, CURLOPT_CAPATH, folders.constData());
    // The proxy is chosen for each hop (see setTarget()); libcurl reads no variable of its own.
    curl_easy_setopt(h, CURLOPT_NOPROXY, "");

    m_headers = headerLines(request.headers);
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, m_headers);
    m_sendsBody = !request.body.isEmpty();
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
    // An empty proxy is a direct connection.
    curl_easy_setopt(m_handle, CURLOPT_PROXY, m_network.proxyFor(url).constData());
}

QByteArray Transfer::withProxyMasked(QByteArrayView errorText) const
{
    // libcurl quotes a proxy it cannot use as it was given, password and all ("Unsupported proxy
    // syntax in '…'"), and cuts a long one short where its error buffer ends. The text is handed
    // on as libcurl wrote it, nothing added before or after, so that its length tells the cut.
    return ProxyAddress::maskedWithin(errorText, m_network.proxyFor(m_url));
}

void Transfer::resetReply()
{
    m_headerBytes = 0;
    m_inHeaderBlock = false;
    m_hopStatus = 0;
    m_hopHasLocation = false;
    m_hopReply = HopReply::HeadersComing;
    m_body.clear();
    m_overLimit = false;
    m_truncated = false;
    m_refusal.clear();
    m_errorText[0] = '\0';
}

size_t Transfer::onHeader(char *data, size_t size, size_t count, void *self)
{
    return static_cast<Transfer *>(self)->takeHeader(QByteArrayView(data, qsizetype(size * count)));
}

size_t Transfer::onBody(char *data, size_t size, size_t count, void *self)
{
    return static_cast<Transfer *>(self)->takeBody(data, size * count);
}

int Transfer::onProgress(void *self, curl_off_t, curl_off_t dlNow, curl_off_t, curl_off_t ulNow)
{
    return static_cast<Transfer *>(self)->takeProgress(dlNow, ulNow) ? 0 : 1;
}

int Transfer::onDebug(CURL *, curl_infotype type, char *, size_t size, void *self)
{
    // Whatever this returns, libcurl goes on: the cap is enforced in the next progress call.
    if (type == CURLINFO_DATA_IN) {
        auto *transfer = static_cast<Transfer *>(self);
        transfer->m_receivedBodyBytes += qint64(size);
        transfer->m_lastActivity = Clock::now();
    }
    return 0;
}

bool Transfer::takeProgress(curl_off_t received, curl_off_t sent)
{
    // Bytes sent count as activity too: a large upload is not idle.
    if (received + sent != m_progressSeen) {
        m_progressSeen = received + sent;
        m_lastActivity = Clock::now();
    }
    // The body as it arrives, before decoding and across hops: a compressed stream that decodes
    // to little or nothing, chunk framing, and the bodies of redirects cost what they cost on
    // the wire.
    if (m_receivedBodyBytes <= m_submission->request.maxBodyBytes)
        return true;
    overLimit();
    return false;
}

void Transfer::overLimit()
{
    // The body of a redirect is never handed back, so over the cap it is no reply at all; nor is
    // a cut body of which nothing was kept (a reply of nothing but chunk framing, say).
    if (m_submission->request.overLimit == Request::OverLimit::TruncateBody && !isRedirect() && !m_body.isEmpty()) {
        m_truncated = true;
    } else {
        m_overLimit = true;
        m_body.clear();
    }
}

size_t Transfer::takeHeader(QByteArrayView line)
{
    // Every line counts, and the count never starts again within a hop: interim replies, the
    // reply's own headers and its trailers all come out of the same allowance.
    m_lastActivity = Clock::now();
    m_headerBytes += line.size();
    if (m_headerBytes > maxHeaderBytes) {
        m_refusal = u"reply headers over "_s + QString::number(maxHeaderBytes / 1024) + u" KiB"_s;
        return 0;
    }
    // A redirect is told by its status line and Location header, before any byte of its body;
    // trailers, after the body, tell nothing.
    if (m_hopReply != HopReply::HeadersComing)
        return size_t(line.size());
    if (!m_inHeaderBlock) {
        m_inHeaderBlock = true;
        m_hopStatus = statusOf(line);
        m_hopHasLocation = false;
    } else if (line == "\r\n" || line == "\n") {
        m_inHeaderBlock = false;
        // No request asks to switch protocols: what follows a 101 is no HTTP/1.1 reply.
        if (m_hopStatus == 101) {
            m_refusal = unrequestedSwitch();
            return 0;
        }
        // An interim reply (1xx) is followed by another header block.
        if (m_hopStatus / 100 != 1)
            m_hopReply = isRedirectStatus(m_hopStatus) && m_hopHasLocation ? HopReply::Redirect : HopReply::Reply;
    } else if (startsWithIgnoringCase(line, "Location:")) {
        // As libcurl takes it: the first Location with a value, later ones changing nothing.
        m_hopHasLocation = m_hopHasLocation || !line.sliced(9).trimmed().isEmpty();
    }
    return size_t(line.size());
}

size_t Transfer::takeBody(const char *data, size_t size)
{
    m_lastActivity = Clock::now();
    // The body of a redirect that will be followed is of no use: never kept, its bytes are
    // counted as they arrive all the same.
    if (isRedirect())
        return size;
    const Request &request = m_submission->request;
    const qint64 room = std::max<qint64>(request.maxBodyBytes - m_body.size(), 0);
    if (qint64(size) <= room) {
        m_body.append(data, qsizetype(size));
        return size;
    }
    // Over the cap: reading stops here and the connection is closed.
    if (request.overLimit == Request::OverLimit::TruncateBody)
        m_body.append(data, qsizetype(room));
    overLimit();
    return 0;
}

int Transfer::onBeforeRequest(void *self, char *, char *, int, int)
{
    auto *const transfer = static_cast<Transfer *>(self);
    transfer->m_abandoned = transfer->abandoned(Clock::now());
    return transfer->m_abandoned ? CURL_PREREQFUNC_ABORT : CURL_PREREQFUNC_OK;
}

std::optional<Outcome> Transfer::completed(CURLcode code)
{
    if (m_abandoned)
        return m_abandoned;
    if (m_overLimit)
        return Outcome{Outcome::End::OverLimit, std::nullopt, {}};
    long status = 0;
    curl_easy_getinfo(m_handle, CURLINFO_RESPONSE_CODE, &status);
    if (m_truncated)
        return Outcome{Outcome::End::Reply, Response{int(status), m_body, true, m_url}, {}};
    if (code != CURLE_OK) {
        QString error = !m_refusal.isEmpty() ? m_refusal
            : m_errorText[0]                 ? QString::fromUtf8(withProxyMasked(m_errorText.data()))
                                             : QString::fromUtf8(curl_easy_strerror(code));
        return Outcome{Outcome::End::Failed, std::nullopt, std::move(error)};
    }
    if (status <= 0)
        return Outcome{Outcome::End::Failed, std::nullopt, u"no HTTP reply"_s};
    if (status == 101)
        return Outcome{Outcome::End::Failed, std::nullopt, unrequestedSwitch()};
    if (isRedirect())
        return followRedirect();
    return Outcome{Outcome::End::Reply, Response{int(status), m_body, false, m_url}, {}};
}

std::optional<Outcome> Transfer::followRedirect()
{
    const auto failed = [](const QString &why) { return Outcome{Outcome::End::Failed, std::nullopt, why}; };
    // libcurl resolves the Location header against the hop's address.
    char *location = nullptr;
    curl_easy_getinfo(m_handle, CURLINFO_REDIRECT_URL, &location);
    if (!location)
        return failed(u"redirect to an address that cannot be read"_s);
    const QUrl next = QUrl::fromEncoded(QByteArray(location));
    if (++m_hops > maxRedirects)
        return failed(u"more than "_s + QString::number(maxRedirects) + u" redirects"_s);
    if (!next.isValid() || next.host().isEmpty() || !isWebScheme(next))
        return failed(u"redirect to an address that is not http or https"_s);
    // Never from an encrypted connection to a plain one.
    if (isSecure(m_url) && next.scheme().compare(u"http"_s, Qt::CaseInsensitive) == 0)
        return failed(u"redirect from https to http refused"_s);
    if (std::optional<QString> goneAround = proxyGoneAroundFor(next, m_network))
        return failed(*goneAround);
    if (std::optional<QString> unusable = unusableCertificatesFor(next, m_network))
        return failed(*unusable);

    long status = 0;
    curl_easy_getinfo(m_handle, CURLINFO_RESPONSE_CODE, &status);
    // As browsers do: a 303 is fetched with GET, and so is a POST sent to a 301 or 302.
    const QByteArray &method = m_submission->request.method;
    const bool becomesGet =
        method != "HEAD" && (status == 303 || ((status == 301 || status == 302) && method == "POST"));
    if (becomesGet) {
        curl_easy_setopt(m_handle, CURLOPT_CUSTOMREQUEST, nullptr);
        curl_easy_setopt(m_handle, CURLOPT_HTTPGET, 1L);
    }
    // The caller's headers (a token, a cookie) are meant for the request's own origin: once a
    // hop leaves it, none is sent again, even should a later hop come back. Those that
    // describe the body go with it.
    const bool leavesOrigin = m_sendsCallerHeaders && !sameOrigin(m_submission->request.url, next);
    if (leavesOrigin || (becomesGet && m_sendsBody)) {
        m_sendsCallerHeaders = m_sendsCallerHeaders && !leavesOrigin;
        m_sendsBody = m_sendsBody && !becomesGet;
        QList<std::pair<QByteArray, QByteArray>> kept;
        for (const auto &header : m_submission->request.headers) {
            if (describesBody(header.first) ? m_sendsBody : m_sendsCallerHeaders)
                kept.append(header);
        }
        curl_slist_free_all(m_headers);
        m_headers = headerLines(kept);
        curl_easy_setopt(m_handle, CURLOPT_HTTPHEADER, m_headers);
    }
    setTarget(next);
    resetReply();
    return std::nullopt;
}

QByteArray Transfer::connectionKey() const
{
    // As maxConnectionsPerHost says: only a plain http request through an HTTP proxy is sent to
    // the proxy itself; through a SOCKS proxy, or tunnelled, it is a connection to its host.
    const bool secure = isSecure(m_url);
    if (!secure) {
        const QByteArray proxy = m_network.proxyFor(m_url);
        if (!proxy.isEmpty() && !ProxyAddress::isSocks(proxy)) {
            // libcurl counts a proxy it reads and parse() does not as any other: by the whole
            // text, then.
            const std::optional<ProxyAddress> address = ProxyAddress::parse(proxy);
            return "proxy " +
                (address ? address->host.toLower().toUtf8() + ':' + QByteArray::number(address->port) : proxy);
        }
    }
    return m_url.host(QUrl::FullyEncoded).toLower().toLatin1() + ':' +
        QByteArray::number(m_url.port(secure ? 443 : 80));
}

void Transfer::connectionGranted(QByteArray key)
{
    m_connection = std::move(key);
    m_lastActivity = Clock::now();
}

Transfer::Clock::time_point Transfer::nextCheck() const
{
    const Request &request = m_submission->request;
    const Clock::time_point deadline = m_started + request.deadline;
    return m_connection ? std::min(m_lastActivity + request.timeout, deadline) : deadline;
}

std::optional<QString> Transfer::expired(Clock::time_point now) const
{
    const Request &request = m_submission->request;
    // The deadline counts from when the request was made; the idle time only once it has a
    // connection, so that a request waiting for one of a busy host's connections is not idle.
    if (now >= m_started + request.deadline)
        return pastDeadline(request.deadline);
    if (m_connection && now >= m_lastActivity + request.timeout)
        return u"nothing received for "_s + millisecondsText(request.timeout);
    return std::nullopt;
}

std::optional<Outcome> Transfer::abandoned(Clock::time_point now) const
{
    // Answered by the asking side, the request was stopped there too (see fetch()).
    if (m_submission->stopRequested || m_submission->settled())
        return Outcome{Outcome::End::Stopped, std::nullopt, {}};
    if (now >= m_started + m_submission->request.deadline)
        return Outcome{Outcome::End::Failed, std::nullopt, pastDeadline(m_submission->request.deadline)};
    return std::nullopt;
}

void Transfer::finish(Outcome outcome)
{
    if (m_finished)
        return;
    m_finished = true;
    m_submission->settle(std::move(outcome));
}

QString Transfer::description() const
{
    // Before prepare(), the request's own address.
    const QUrl &url = m_url.isEmpty() ? m_submission->request.url : m_url;
    const bool secure = isSecure(url);
    QString text = url.scheme().toLower() + u"://"_s + url.host(QUrl::FullyEncoded) + u':' +
        QString::number(url.port(secure ? 443 : 80));
    if (!secure)
        return text;
    const QStringList store = m_network.trustStorePaths();
    return store.isEmpty() ? text : text + u" (certificates: "_s + store.join(u", "_s) + u')';
}

} // namespace Http

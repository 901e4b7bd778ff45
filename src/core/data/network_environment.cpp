#include "core/data/network_environment.h"

#include <QByteArrayView>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPromise>
#include <QSet>
#include <QThreadPool>

#include <curl/curl.h>

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <initializer_list>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

QByteArray firstSet(const QProcessEnvironment &environment, std::initializer_list<QLatin1StringView> names)
{
    for (const QLatin1StringView name : names) {
        if (const QString value = environment.value(name); !value.isEmpty())
            return value.toLocal8Bit();
    }
    return {};
}

char asciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

bool equalIgnoringAsciiCase(QByteArrayView a, QByteArrayView b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (asciiLower(a[i]) != asciiLower(b[i]))
            return false;
    }
    return true;
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// Four decimal numbers up to 255 separated by dots, without leading zeros: the only form of an
// IPv4 address the list's ranges apply to.
std::optional<quint32> dottedIPv4(QByteArrayView text)
{
    quint32 address = 0;
    int dots = 0;
    int part = -1; // no digit yet
    for (const char c : text) {
        if (c >= '0' && c <= '9') {
            if (part == 0)
                return std::nullopt;
            part = (part < 0 ? 0 : part * 10) + (c - '0');
            if (part > 255)
                return std::nullopt;
        } else if (c == '.' && part >= 0 && dots < 3) {
            address = address << 8 | quint32(part);
            ++dots;
            part = -1;
        } else {
            return std::nullopt;
        }
    }
    if (part < 0 || dots != 3)
        return std::nullopt;
    return address << 8 | quint32(part);
}

// The number a range's "/bits" begins with, read as C's atoi reads it; a negative one is as
// far out of range as a huge one.
quint32 rangeBits(QByteArrayView text)
{
    qsizetype i = 0;
    const bool negative = i < text.size() && text[i] == '-';
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        ++i;
    quint32 bits = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        bits = std::min<quint32>(bits * 10 + quint32(text[i] - '0'), 1000);
    return negative && bits != 0 ? std::numeric_limits<quint32>::max() : bits;
}

bool inIPv4Range(quint32 address, QByteArrayView entry)
{
    QByteArrayView network = entry;
    quint32 bits = 0;
    if (const qsizetype slash = entry.indexOf('/'); slash >= 0) {
        network = entry.first(slash);
        bits = rangeBits(entry.sliced(slash + 1));
    }
    if (bits > 32)
        return false;
    const std::optional<quint32> check = dottedIPv4(network);
    if (!check)
        return false;
    // No bits, like 32, ask for the address itself.
    if (bits == 0 || bits == 32)
        return address == *check;
    const quint32 mask = ~quint32(0) << (32 - bits);
    return (address & mask) == (*check & mask);
}

bool matchesName(QByteArrayView name, QByteArrayView entry)
{
    if (!entry.isEmpty() && entry.back() == '.')
        entry.chop(1);
    if (!entry.isEmpty() && entry.front() == '.')
        entry = entry.sliced(1);
    // "example.com" matches itself and "www.example.com", never "notexample.com".
    if (entry.size() == name.size())
        return equalIgnoringAsciiCase(entry, name);
    if (entry.size() < name.size())
        return name[name.size() - entry.size() - 1] == '.' &&
            equalIgnoringAsciiCase(entry, name.sliced(name.size() - entry.size()));
    return false;
}

bool isSchemeCharacter(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
}

// Where libcurl cuts a proxy string: the scheme it reads, if any, and where the address after
// its slashes begins.
struct ProxyCut
{
    QByteArrayView scheme; // as written; empty when the text has none
    qsizetype addressStart = 0;
    bool readable = true; // false: over three slashes, which libcurl reads as no address
};

ProxyCut cutProxy(QByteArrayView text)
{
    constexpr qsizetype longestScheme = 40;
    qsizetype length = 0;
    while (length < text.size() && length < longestScheme && isSchemeCharacter(text[length]))
        ++length;
    // A scheme is followed by ':' and a '/' at once: "proxy:3128" is a host and a port.
    if (length == 0 || length + 1 >= text.size() || text[length] != ':' || text[length + 1] != '/')
        return {};
    qsizetype slashes = 0;
    while (length + 1 + slashes < text.size() && text[length + 1 + slashes] == '/')
        ++slashes;
    return ProxyCut{text.first(length), length + 1 + slashes, slashes <= 3};
}

// What a URL may hold in its user and password as they are, besides a '%' that escapes a byte.
bool isUserInfoCharacter(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || QByteArrayView("-._~!$&'()*+,;=:").contains(c);
}

bool isHexDigit(char c)
{
    return std::isxdigit(static_cast<unsigned char>(c));
}

int hexValue(char c)
{
    return c <= '9' ? c - '0' : asciiLower(c) - 'a' + 10;
}

// `address` ("user:password@host:port/…") up to its first '/', '?' or '#': where libcurl looks
// for the user and password, which end at its first '@'.
QByteArrayView authorityOf(QByteArrayView address)
{
    for (const char c : {'/', '?', '#'}) {
        if (const qsizetype at = address.indexOf(c); at >= 0)
            address = address.first(at);
    }
    return address;
}

// `address` ("user:password@host:port/…") with whatever its user and password hold that libcurl
// takes as it is and a URL may not ('^', '|', a '%' that escapes nothing) escaped, so that a URL
// reads the same user and password from it. The user and password end at the first '@' before
// the address's first '/', '?' or '#', as libcurl's do; nothing when a second '@' follows, which
// libcurl reads as no address.
std::optional<QByteArray> withUserInfoEscaped(QByteArrayView address)
{
    const QByteArrayView authority = authorityOf(address);
    const qsizetype at = authority.indexOf('@');
    if (at < 0)
        return address.toByteArray();
    if (authority.lastIndexOf('@') != at)
        return std::nullopt;
    QByteArray escaped;
    for (qsizetype i = 0; i < at; ++i) {
        const char c = address[i];
        const bool escapes = c == '%' && i + 2 < at && isHexDigit(address[i + 1]) && isHexDigit(address[i + 2]);
        if (isUserInfoCharacter(c) || escapes)
            escaped += c;
        else
            escaped += '%' + QByteArray(1, c).toHex().toUpper();
    }
    return escaped + address.sliced(at);
}

// libcurl takes an address without a scheme for one of these when its host begins so.
QString guessedScheme(const QString &host)
{
    for (const QLatin1StringView scheme : {"ftp"_L1, "dict"_L1, "ldap"_L1, "imap"_L1, "smtp"_L1, "pop3"_L1}) {
        if (host.startsWith(scheme + u'.', Qt::CaseInsensitive))
            return scheme;
    }
    return u"http"_s;
}

} // namespace

bool bypassesProxy(const QString &host, const QByteArray &noProxy)
{
    if (host.isEmpty() || noProxy.isEmpty())
        return false;
    if (noProxy == "*")
        return true;
    const QByteArray hostBytes = host.toLatin1();
    QByteArrayView name = hostBytes;
    const std::optional<quint32> address = dottedIPv4(name);
    if (!address && name.back() == '.')
        name.chop(1);

    // Entries are separated by commas, blanks or both; "*" among others is no wildcard.
    const QByteArrayView list = noProxy;
    qsizetype i = 0;
    while (i < list.size()) {
        while (i < list.size() && (isBlank(list[i]) || list[i] == ','))
            ++i;
        const qsizetype start = i;
        while (i < list.size() && !isBlank(list[i]) && list[i] != ',')
            ++i;
        const QByteArrayView entry = list.sliced(start, i - start);
        if (entry.isEmpty())
            continue;
        if (address ? inIPv4Range(*address, entry) : matchesName(name, entry))
            return true;
    }
    return false;
}

std::optional<ProxyAddress> ProxyAddress::parse(const QByteArray &text)
{
    const ProxyCut cut = cutProxy(text);
    // libcurl refuses blanks and control characters anywhere in a proxy string.
    const bool hasJunk = std::any_of(text.begin(), text.end(), [](char c) { return uchar(c) <= ' ' || c == '\x7f'; });
    if (!cut.readable || hasJunk)
        return std::nullopt;
    const std::optional<QByteArray> escaped = withUserInfoEscaped(QByteArrayView(text).sliced(cut.addressStart));
    if (!escaped)
        return std::nullopt;
    const QByteArray scheme = cut.scheme.toByteArray().toLower();
    const QUrl url = QUrl::fromEncoded((scheme.isEmpty() ? "http" : scheme) + "://" + *escaped, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    ProxyAddress address;
    address.scheme = scheme.isEmpty() ? guessedScheme(url.host()) : QString::fromLatin1(scheme);
    address.host = url.host();
    const int port = url.port(-1);
    address.port = port >= 0 ? quint16(port) : address.scheme == u"https"_s ? 443 : 1080;
    address.user = url.userName(QUrl::FullyDecoded);
    address.password = url.password(QUrl::FullyDecoded);
    return address;
}

bool ProxyAddress::isSocks(QByteArrayView text)
{
    const ProxyCut cut = cutProxy(text);
    if (!cut.readable)
        return false;
    for (const char *scheme : {"socks4", "socks4a", "socks5", "socks5h", "socks"}) {
        if (cut.scheme.compare(QByteArrayView(scheme), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

bool ProxyAddress::libcurlGoesAround(QByteArrayView text)
{
    const ProxyCut cut = cutProxy(text);
    if (!cut.readable)
        return false; // no address: libcurl says so itself
    const QByteArrayView authority = authorityOf(text.sliced(cut.addressStart));
    const qsizetype at = authority.indexOf('@');
    if (at < 0)
        return false;
    const QByteArrayView login = authority.first(at); // user and password
    for (qsizetype i = 0; i + 2 < login.size(); ++i) {
        if (login[i] != '%' || !isHexDigit(login[i + 1]) || !isHexDigit(login[i + 2]))
            continue;
        if (hexValue(login[i + 1]) * 16 + hexValue(login[i + 2]) < 0x20)
            return true;
        i += 2; // "%2500" is a '%' and two digits
    }
    return false;
}

const qsizetype ProxyAddress::libcurlErrorTextMax = CURL_ERROR_SIZE - 1;

QByteArray ProxyAddress::masked(QByteArrayView text)
{
    const qsizetype start = cutProxy(text).addressStart;
    const qsizetype at = text.lastIndexOf('@');
    if (at < start)
        return text.toByteArray();
    return text.first(start).toByteArray() + "***" + text.sliced(at);
}

QByteArray ProxyAddress::maskedWithin(QByteArrayView text, QByteArrayView proxy)
{
    if (proxy.isEmpty())
        return text.toByteArray();
    const QByteArray shown = masked(proxy);
    if (shown == proxy)
        return text.toByteArray(); // nothing to hide
    // Only libcurl's own cut leaves a quote open at the end, right after its quote mark; a cut
    // quote holding no more than the scheme and its slashes holds nothing to hide.
    const bool cutByLibcurl = text.size() >= libcurlErrorTextMax;
    const qsizetype secretFrom = cutProxy(proxy).addressStart;
    const auto opensQuote = [text](qsizetype at) { return at > 0 && (text[at - 1] == '\'' || text[at - 1] == '"'); };
    QByteArray result;
    result.reserve(text.size() + shown.size());
    for (qsizetype i = 0; i < text.size();) {
        const QByteArrayView rest = text.sliced(i);
        if (rest.startsWith(proxy)) {
            result += shown;
            i += proxy.size();
        } else if (cutByLibcurl && rest.size() > secretFrom && proxy.startsWith(rest) && opensQuote(i)) {
            result += shown;
            break;
        } else {
            result += text[i++];
        }
    }
    return result;
}

std::optional<QNetworkProxy> ProxyAddress::socketProxy() const
{
    if (scheme == u"http"_s)
        return QNetworkProxy(QNetworkProxy::HttpProxy, host, port, user, password);
    if (scheme == u"socks5h"_s)
        return QNetworkProxy(QNetworkProxy::Socks5Proxy, host, port, user, password);
    if (scheme == u"socks5"_s) {
        QNetworkProxy proxy(QNetworkProxy::Socks5Proxy, host, port, user, password);
        proxy.setCapabilities(proxy.capabilities() & ~QNetworkProxy::HostNameLookupCapability);
        return proxy;
    }
    return std::nullopt;
}

NetworkEnvironment NetworkEnvironment::system()
{
    return NetworkEnvironment(QProcessEnvironment::systemEnvironment(), libcurlTrustDefaults());
}

NetworkEnvironment::NetworkEnvironment(const QProcessEnvironment &environment, TrustDefaults defaults)
    : m_httpProxy(firstSet(environment, {"http_proxy"_L1}))
    , m_httpsProxy(firstSet(environment, {"https_proxy"_L1, "HTTPS_PROXY"_L1}))
    , m_allProxy(firstSet(environment, {"all_proxy"_L1, "ALL_PROXY"_L1}))
    , m_noProxy(firstSet(environment, {"no_proxy"_L1, "NO_PROXY"_L1}))
    , m_caFile(environment.value(u"SSL_CERT_FILE"_s))
    , m_caDirectories(environment.value(u"SSL_CERT_DIR"_s))
    , m_defaults(std::move(defaults))
{ }

NetworkEnvironment::TrustDefaults NetworkEnvironment::libcurlTrustDefaults()
{
    // Built into libcurl, so the same for the whole run. A fresh handle reports them.
    static const TrustDefaults defaults = [] {
        TrustDefaults found;
        if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
            return found;
        if (CURL *handle = curl_easy_init()) {
            char *file = nullptr;
            char *folder = nullptr;
            if (curl_easy_getinfo(handle, CURLINFO_CAINFO, &file) == CURLE_OK && file)
                found.caFile = QFile::decodeName(file);
            if (curl_easy_getinfo(handle, CURLINFO_CAPATH, &folder) == CURLE_OK && folder)
                found.caDirectory = QFile::decodeName(folder);
            curl_easy_cleanup(handle);
        }
        curl_global_cleanup();
        return found;
    }();
    return defaults;
}

QByteArray NetworkEnvironment::proxyFor(const QUrl &url) const
{
    const QString scheme = url.scheme().toLower();
    const bool secure = scheme == u"https"_s || scheme == u"wss"_s;
    if (!secure && scheme != u"http"_s && scheme != u"ws"_s)
        return {};
    const QByteArray &own = secure ? m_httpsProxy : m_httpProxy;
    const QByteArray &proxy = own.isEmpty() ? m_allProxy : own;
    if (proxy.isEmpty() || bypassesProxy(url.host(QUrl::FullyEncoded), m_noProxy))
        return {};
    return proxy;
}

std::optional<QNetworkProxy> NetworkEnvironment::socketProxyFor(const QUrl &url) const
{
    const QByteArray proxy = proxyFor(url);
    if (proxy.isEmpty())
        return QNetworkProxy(QNetworkProxy::NoProxy);
    if (ProxyAddress::libcurlGoesAround(proxy))
        return std::nullopt;
    const std::optional<ProxyAddress> address = ProxyAddress::parse(proxy);
    return address ? address->socketProxy() : std::nullopt;
}

QStringList NetworkEnvironment::trustStorePaths() const
{
    QStringList paths = caDirectoriesInForce().split(u':', Qt::SkipEmptyParts);
    if (const QString &file = caFileInForce(); !file.isEmpty())
        paths.prepend(file);
    return paths;
}

std::optional<QList<QSslCertificate>> NetworkEnvironment::socketCaCertificates() const
{
    const QString &file = caFileInForce();
    const QString &folders = caDirectoriesInForce();
    if (file.isEmpty() && folders.isEmpty())
        return std::nullopt;
    // A system folder holds its bundle and each authority under two names besides: every file
    // is read once, every authority kept once.
    QSet<QString> filesRead;
    QList<QSslCertificate> authorities;
    QSet<QSslCertificate> known;
    const auto readFile = [&](const QString &path) {
        const QString canonical = QFileInfo(path).canonicalFilePath();
        if (canonical.isEmpty() || filesRead.contains(canonical))
            return;
        filesRead.insert(canonical);
        for (const QSslCertificate &authority : QSslCertificate::fromPath(canonical, QSsl::Pem)) {
            if (!known.contains(authority)) {
                known.insert(authority);
                authorities.append(authority);
            }
        }
    };
    if (!file.isEmpty())
        readFile(file);
    for (const QString &folder : folders.split(u':', Qt::SkipEmptyParts)) {
        const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files | QDir::Readable, QDir::Name);
        for (const QFileInfo &entry : files)
            readFile(entry.filePath());
    }
    return authorities;
}

TrustStoreStamp NetworkEnvironment::trustStoreStamp() const
{
    return TrustStoreStamp::take(caFileInForce(), caDirectoriesInForce());
}

TrustStoreStamp TrustStoreStamp::take(const QString &file, const QString &folders)
{
    TrustStoreStamp stamp;
    if (!file.isEmpty())
        stamp.m_entries.append(entryOf(file));
    for (const QString &folder : folders.split(u':', Qt::SkipEmptyParts)) {
        stamp.m_entries.append(entryOf(folder));
        // The files socketCaCertificates() reads; a link is followed, so a file rewritten behind
        // the link counts as well.
        const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Readable, QDir::Name);
        for (const QString &name : names)
            stamp.m_entries.append(entryOf(folder + u'/' + name));
    }
    return stamp;
}

TrustStoreStamp::Entry TrustStoreStamp::entryOf(const QString &path)
{
    Entry entry;
    entry.path = path;
    struct stat status = {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return entry;
    entry.exists = true;
    entry.device = quint64(status.st_dev);
    entry.inode = quint64(status.st_ino);
    entry.size = qint64(status.st_size);
    entry.modifiedNs = qint64(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec;
    entry.changedNs = qint64(status.st_ctim.tv_sec) * 1'000'000'000 + status.st_ctim.tv_nsec;
    return entry;
}

SocketAuthorities::SocketAuthorities(Stamper stamper)
    : m_stamper(std::move(stamper)), m_watcher(std::make_unique<QFutureWatcher<Refreshed>>())
{
    // One watcher for every refresh: the next may begin inside its signal.
    QObject::connect(m_watcher.get(), &QFutureWatcherBase::finished, m_watcher.get(), [this] { finish(); });
}

// The watcher goes first: a refresh still running finishes on its pool thread, unheard.
SocketAuthorities::~SocketAuthorities() = default;

SocketAuthorities::Variables SocketAuthorities::variablesOf(const NetworkEnvironment &environment)
{
    return {environment.caFileInForce(), environment.caDirectoriesInForce()};
}

void SocketAuthorities::refresh(const NetworkEnvironment &environment, std::function<void()> done)
{
    m_done = std::move(done);
    if (m_refreshing) {
        if (variablesOf(environment) == *m_refreshing)
            m_next.reset();
        else
            m_next = environment;
        return;
    }
    start(environment);
}

void SocketAuthorities::start(const NetworkEnvironment &environment)
{
    const Variables variables = variablesOf(environment);
    m_refreshing = variables;
    // What the last read saw, when it was of the same variables: the store is read again only
    // if it stands otherwise now.
    const std::optional<TrustStoreStamp> lastRead = m_readFor == variables ? std::optional(m_readStamp) : std::nullopt;
    auto promise = std::make_shared<QPromise<Refreshed>>();
    promise->start();
    m_watcher->setFuture(promise->future());
    QThreadPool::globalInstance()->start([promise, environment, lastRead, stamper = m_stamper] {
        // Stamped before reading: a change made during the read shows at the next refresh, and
        // the store is read again then.
        Refreshed refreshed;
        refreshed.stamp = stamper(environment);
        if (!lastRead || refreshed.stamp != *lastRead) {
            refreshed.read = true;
            refreshed.authorities = environment.socketCaCertificates();
        }
        promise->addResult(std::move(refreshed));
        promise->finish();
    });
}

void SocketAuthorities::finish()
{
    Refreshed refreshed = m_watcher->result();
    if (refreshed.read) {
        m_authorities = std::move(refreshed.authorities);
        m_readStamp = std::move(refreshed.stamp);
        m_readFor = m_refreshing;
        ++m_reads;
    }
    m_refreshing.reset();
    // Asked for another store meanwhile: that one is what the waiting `done` needs.
    if (std::optional<NetworkEnvironment> next = std::exchange(m_next, std::nullopt)) {
        start(*next);
        return;
    }
    if (const std::function<void()> then = std::exchange(m_done, {}))
        then();
}

#pragma once

#include <QByteArray>
#include <QFutureWatcher>
#include <QList>
#include <QNetworkProxy>
#include <QProcessEnvironment>
#include <QSslCertificate>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

// How a trust store's bundle file and certificate folders stand on disk: for the bundle, each
// folder and each file in a folder, whether it is there, which file it is (device and inode, so
// a file put in another's place or mounted over it counts), its size and its modification and
// change times. Any file added, removed, replaced or rewritten gives another stamp, so a store
// read once can be read again when, and only when, it has changed. A handful of stat() calls
// per file, no reading.
class TrustStoreStamp
{
public:
    TrustStoreStamp() = default;
    // `folders` separated by ':', as in SSL_CERT_DIR.
    static TrustStoreStamp take(const QString &file, const QString &folders);

    bool operator==(const TrustStoreStamp &) const = default;

private:
    struct Entry
    {
        QString path;
        bool exists = false;
        quint64 device = 0;
        quint64 inode = 0;
        qint64 size = 0;
        qint64 modifiedNs = 0;
        qint64 changedNs = 0;
        bool operator==(const Entry &) const = default;
    };
    static Entry entryOf(const QString &path);

    QList<Entry> m_entries;
};

// What the environment says about reaching the network, read the way libcurl and OpenSSL read
// it, so that every connection the program makes (libcurl's and Qt's sockets alike) trusts the
// same authorities and goes through the same proxy:
//
// - Proxy: for http (and ws) addresses `http_proxy` (never `HTTP_PROXY`: a CGI-style "Proxy:"
//   request header would set it), for https (and wss) `https_proxy` or `HTTPS_PROXY`, failing
//   those `all_proxy` or `ALL_PROXY`; the lower-case name wins, and an empty variable counts as
//   unset. `no_proxy` (or `NO_PROXY`) lists hosts reached directly: "*" alone for all, else
//   names separated by commas or blanks, each matching itself and its subdomains, and IPv4
//   addresses or ranges ("10.0.0.0/8").
// - Trust: `SSL_CERT_FILE` takes the place of libcurl's certificate bundle, `SSL_CERT_DIR`
//   (folders separated by ':') that of its certificate folder; each keeps the other's default.
class NetworkEnvironment
{
public:
    // Where libcurl finds the authorities that no variable names: its bundle file and its
    // certificate folder, each empty when it has none.
    struct TrustDefaults
    {
        QString caFile;
        QString caDirectory;
    };

    // The process's environment as it is now, with libcurl's own defaults.
    static NetworkEnvironment system();
    explicit NetworkEnvironment(const QProcessEnvironment &environment, TrustDefaults defaults = {});

    // The defaults libcurl reports (asked once).
    static TrustDefaults libcurlTrustDefaults();

    // The proxy for `url` in libcurl's own form ("proxy:3128", "http://user:pw@proxy:3128",
    // "socks5h://…"), handed to libcurl unchanged; empty for a direct connection.
    QByteArray proxyFor(const QUrl &url) const;

    // How a Qt socket reaches `url`: QNetworkProxy::NoProxy for a direct connection, else the
    // proxy of proxyFor(). Nothing when that proxy is one a Qt socket cannot go through (an
    // https or SOCKS4 proxy, a scheme libcurl refuses too, text that is no address) or one
    // libcurl goes around (ProxyAddress::libcurlGoesAround()): such a connection is not to be
    // made at all rather than made around the proxy.
    std::optional<QNetworkProxy> socketProxyFor(const QUrl &url) const;

    // As given, for libcurl; empty when not set.
    const QString &caFile() const { return m_caFile; }
    const QString &caDirectories() const { return m_caDirectories; }
    // What libcurl reads: the variable, else its default; empty for none.
    const QString &caFileInForce() const { return m_caFile.isEmpty() ? m_defaults.caFile : m_caFile; }
    const QString &caDirectoriesInForce() const
    {
        return m_caDirectories.isEmpty() ? m_defaults.caDirectory : m_caDirectories;
    }
    // The bundle and the folders in force, in that order, for a line that says what a
    // connection waits on.
    QStringList trustStorePaths() const;

    // The authorities a Qt socket must trust to agree with libcurl: those of the bundle and the
    // folders in force, every file of a folder read, each authority once. Nothing when neither
    // a variable nor a default names any, so that Qt's own default stays in force. Reads the
    // files.
    std::optional<QList<QSslCertificate>> socketCaCertificates() const;
    // How the bundle and the folders in force stand on disk now, without reading them.
    TrustStoreStamp trustStoreStamp() const;

private:
    QByteArray m_httpProxy;
    QByteArray m_httpsProxy;
    QByteArray m_allProxy;
    QByteArray m_noProxy;
    QString m_caFile;
    QString m_caDirectories;
    TrustDefaults m_defaults;
};

// NetworkEnvironment::socketCaCertificates(), read on a pool thread (the system's store, some
// 300 authorities, takes a tenth of a second or more) and kept until the variables change or a
// file of the store does: an authority the user adds (update-ca-certificates, a company CA in
// the bundle SSL_CERT_FILE names) is trusted from the next connection on, as libcurl, which
// reads the store for every connection, trusts it. Whether the store has changed is asked on the
// pool thread too: its stamp lists each folder and stats every file (some milliseconds for the
// system's folder, a quarter of a second for one of 10,000 files). Lives on its owner's thread.
//
// A store on a mount that hangs holds its read in stat() or open() for as long as it hangs, and
// nothing can end that: the owner bounds its own wait for `done`, and no second read starts
// beside the first, which would only hang as well.
class SocketAuthorities
{
public:
    // How the store of an environment stands now (NetworkEnvironment::trustStoreStamp());
    // called on a pool thread.
    using Stamper = std::function<TrustStoreStamp(const NetworkEnvironment &)>;

    explicit SocketAuthorities(Stamper stamper = &NetworkEnvironment::trustStoreStamp);
    ~SocketAuthorities();

    // The authorities last read; nothing for Qt's own default.
    const std::optional<QList<QSslCertificate>> &authorities() const { return m_authorities; }
    // How many times the store has been read.
    int reads() const { return m_reads; }
    // Whether a refresh is under way on a pool thread.
    bool isReading() const { return m_refreshing.has_value(); }
    // Brings the authorities up to date with `environment` and then runs `done` on this
    // object's thread, unless this object is gone by then. On a pool thread, it stamps the store
    // and reads it only when the variables or a file of the store have changed since the last
    // read. Only one refresh runs at a time: one asked while another runs replaces the `done`
    // of the first, and, for other variables, follows it once it is over.
    void refresh(const NetworkEnvironment &environment, std::function<void()> done);

private:
    using Variables = std::pair<QString, QString>; // file, directories in force
    static Variables variablesOf(const NetworkEnvironment &environment);
    void start(const NetworkEnvironment &environment);
    void finish();
    // The store as it stood just before it was read, and what was read, if it was.
    struct Refreshed
    {
        TrustStoreStamp stamp;
        bool read = false;
        std::optional<QList<QSslCertificate>> authorities;
    };

    Stamper m_stamper;
    std::optional<Variables> m_readFor;
    TrustStoreStamp m_readStamp;
    std::optional<QList<QSslCertificate>> m_authorities;
    int m_reads = 0;
    std::optional<Variables> m_refreshing;
    std::optional<NetworkEnvironment> m_next; // to refresh for once the running refresh is over
    std::function<void()> m_done;
    std::unique_ptr<QFutureWatcher<Refreshed>> m_watcher;
};

// A proxy address as libcurl reads one: "host", "host:port" or "scheme://user:password@host:port".
// A scheme is 1 to 40 letters, digits, '+', '-' or '.' followed by ':' and one to three '/'
// ("socks5h:/host" and "socks5h:///host" name the same proxy as "socks5h://host"); more slashes
// make no address at all, and text whose ':' is not followed by a '/' has no scheme. Without a
// scheme it is an http proxy (unless the host begins with "ftp.", "dict.", "ldap.", "imap.",
// "smtp." or "pop3.", which libcurl takes for those schemes, and refuses); without a port, 443
// for an https proxy and 1080 for any other. The user and password may hold what libcurl takes
// there and a URL may not ('^', '|', a '%' that escapes nothing).
struct ProxyAddress
{
    QString scheme; // lower case
    QString host;
    quint16 port = 0;
    QString user;
    QString password;

    // Nothing for text that is no address at all.
    static std::optional<ProxyAddress> parse(const QByteArray &text);
    // Whether libcurl takes `text` for a SOCKS proxy: by its scheme alone (socks4, socks4a,
    // socks5, socks5h or socks, in any case), whatever follows, even what parse() cannot read.
    static bool isSocks(QByteArrayView text);
    // Whether libcurl, handed `text`, would go around it: it reads the address, then leaves the
    // proxy out and connects straight to the target without an error when the user or password
    // decodes to a control character (a '%' escape of a byte below 0x20, in either case of hex
    // digits; an escaped DEL or blank is sent as it is). No connection of the program goes around
    // a proxy the user has set: an HTTP request fails, and socketProxyFor() gives nothing.
    static bool libcurlGoesAround(QByteArrayView text);
    // `text` with the user and password it may hold masked ("http://***@proxy:3128"), fit for a
    // log. Everything up to the last '@' after the scheme goes, so that a password libcurl
    // cannot read, or one holding '@' or '/', is masked too.
    static QByteArray masked(QByteArrayView text);
    // The longest error text libcurl writes: its error buffer less the closing NUL. A longer
    // message stops there, cutting short whatever it quotes.
    static const qsizetype libcurlErrorTextMax;
    // `text`, a message that may quote the proxy string `proxy`, with every quote masked as
    // above, wherever it stands. A quote cut short is masked too, the whole proxy standing for
    // it, where libcurl cut it: at the end of a text of libcurlErrorTextMax bytes, right after a
    // quote mark (' or "), reaching past the scheme into the user. The end of any other text is
    // left as it is, even where it begins as the proxy does ("…connect to server" beside a
    // proxy "server:pw@host").
    static QByteArray maskedWithin(QByteArrayView text, QByteArrayView proxy);
    // The same proxy for a Qt socket: "http" (tunnelled with CONNECT), "socks5" (names looked up
    // here) and "socks5h" (names looked up by the proxy); nothing for any other scheme.
    std::optional<QNetworkProxy> socketProxy() const;
};

// Whether `host` (as in a URL, without brackets) is reached directly under the `no_proxy` list
// `noProxy`, as libcurl decides it.
bool bypassesProxy(const QString &host, const QByteArray &noProxy);

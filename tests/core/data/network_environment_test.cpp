#include "core/data/network_environment.h"

#include "connect_proxy.h"
#include "core/data/http.h"
#include "fake_http_server.h"
#include "file_bytes.h"
#include "loopback_tls.h"
#include "proxy_cases.h"
#include "qt_printers.h"
#include "scoped_environment.h"
#include "task_result.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <curl/curl.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

QProcessEnvironment environmentOf(const QList<std::pair<const char *, const char *>> &variables)
{
    QProcessEnvironment environment;
    for (const auto &[name, value] : variables)
        environment.insert(QString::fromLatin1(name), QString::fromLatin1(value));
    return environment;
}

} // namespace

// Which proxy a request takes, as libcurl 7.88 decides it from the same variables (each row was
// checked against curl itself).
struct ProxyRuleCase
{
    const char *name;
    QList<std::pair<const char *, const char *>> variables;
    const char *url;
    QByteArray proxy; // empty: direct
};

void PrintTo(const ProxyRuleCase &c, std::ostream *os)
{
    *os << c.name;
}

class ProxyRule : public testing::TestWithParam<ProxyRuleCase>
{ };

TEST_P(ProxyRule, IsLibcurls)
{
    const NetworkEnvironment environment(environmentOf(GetParam().variables));
    EXPECT_EQ(environment.proxyFor(QUrl(QString::fromLatin1(GetParam().url))), GetParam().proxy);
}

namespace {
constexpr const char *p1 = "http://p1:3128";
constexpr const char *p2 = "http://p2:3128";
constexpr const char *p3 = "socks5h://p3";
constexpr const char *p4 = "p4:8080";
} // namespace

INSTANTIATE_TEST_SUITE_P(
    Table, ProxyRule,
    testing::Values(
        ProxyRuleCase{"NoVariable", {}, "https://example.com/", ""},
        ProxyRuleCase{"HttpProxyForHttp", {{"http_proxy", p1}}, "http://example.com/", p1},
        ProxyRuleCase{"UpperCaseHttpProxyIsIgnored", {{"HTTP_PROXY", p1}}, "http://example.com/", ""},
        ProxyRuleCase{"HttpProxyIsNotForHttps", {{"http_proxy", p1}}, "https://example.com/", ""},
        ProxyRuleCase{"HttpsProxyForHttps", {{"https_proxy", p2}}, "https://example.com/", p2},
        ProxyRuleCase{"UpperCaseHttpsProxy", {{"HTTPS_PROXY", p2}}, "https://example.com/", p2},
        ProxyRuleCase{"LowerCaseWins", {{"https_proxy", p1}, {"HTTPS_PROXY", p2}}, "https://example.com/", p1},
        ProxyRuleCase{"EmptyCountsAsUnset", {{"https_proxy", ""}, {"HTTPS_PROXY", p2}}, "https://example.com/", p2},
        ProxyRuleCase{"AllProxyForHttp", {{"all_proxy", p3}}, "http://example.com/", p3},
        ProxyRuleCase{"AllProxyForHttps", {{"ALL_PROXY", p4}}, "https://example.com/", p4},
        ProxyRuleCase{"LowerCaseAllProxyWins", {{"all_proxy", p3}, {"ALL_PROXY", p4}}, "https://example.com/", p3},
        ProxyRuleCase{"OwnSchemeBeforeAll", {{"http_proxy", p1}, {"all_proxy", p3}}, "http://example.com/", p1},
        ProxyRuleCase{"WsTakesTheHttpRule", {{"http_proxy", p1}, {"https_proxy", p2}}, "ws://example.com/ws", p1},
        ProxyRuleCase{"WssTakesTheHttpsRule", {{"http_proxy", p1}, {"https_proxy", p2}}, "wss://example.com/ws", p2},
        ProxyRuleCase{"WssIgnoresHttpProxy", {{"http_proxy", p1}}, "wss://example.com/ws", ""},
        ProxyRuleCase{"NoProxyHost", {{"http_proxy", p1}, {"no_proxy", "example.com"}}, "http://example.com/", ""},
        ProxyRuleCase{"NoProxyCoversSubdomains",
                      {{"http_proxy", p1}, {"no_proxy", "example.com"}},
                      "http://www.example.com/",
                      ""},
        ProxyRuleCase{
            "NoProxyIsNoSuffix", {{"http_proxy", p1}, {"no_proxy", "example.com"}}, "http://notexample.com/", p1},
        ProxyRuleCase{
            "NoProxyLeadingDot", {{"http_proxy", p1}, {"no_proxy", ".example.com"}}, "http://example.com/", ""},
        ProxyRuleCase{"NoProxyTrailingDotsAndCase",
                      {{"http_proxy", p1}, {"no_proxy", "EXAMPLE.COM."}},
                      "http://example.com./",
                      ""},
        ProxyRuleCase{"NoProxyStar", {{"https_proxy", p2}, {"no_proxy", "*"}}, "https://example.com/", ""},
        ProxyRuleCase{"StarAmongOthersIsNoWildcard",
                      {{"https_proxy", p2}, {"no_proxy", "*,intranet"}},
                      "https://example.com/",
                      p2},
        ProxyRuleCase{
            "StarWithBlankIsNoWildcard", {{"https_proxy", p2}, {"no_proxy", " *"}}, "https://example.com/", p2},
        ProxyRuleCase{"NoProxyBlankSeparated",
                      {{"http_proxy", p1}, {"no_proxy", "intranet example.com"}},
                      "http://example.com/",
                      ""},
        ProxyRuleCase{"NoProxyCommasAndBlanks",
                      {{"http_proxy", p1}, {"no_proxy", "\tintranet ,, example.com,"}},
                      "http://example.com/",
                      ""},
        ProxyRuleCase{"NoProxyEntryWithPortNeverMatches",
                      {{"http_proxy", p1}, {"no_proxy", "example.com:80"}},
                      "http://example.com/",
                      p1},
        ProxyRuleCase{"LowerCaseNoProxyWins",
                      {{"http_proxy", p1}, {"no_proxy", "intranet"}, {"NO_PROXY", "example.com"}},
                      "http://example.com/",
                      p1},
        ProxyRuleCase{"UpperCaseNoProxy",
                      {{"http_proxy", p1}, {"no_proxy", ""}, {"NO_PROXY", "example.com"}},
                      "http://example.com/",
                      ""},
        ProxyRuleCase{"NoProxyIPv4", {{"http_proxy", p1}, {"no_proxy", "127.0.0.1"}}, "http://127.0.0.1:8080/", ""},
        ProxyRuleCase{"NoProxyIPv4Range", {{"http_proxy", p1}, {"no_proxy", "127.0.0.0/8"}}, "http://127.0.0.9/", ""},
        ProxyRuleCase{"OutsideTheRange", {{"http_proxy", p1}, {"no_proxy", "10.0.0.0/8"}}, "http://127.0.0.9/", p1},
        ProxyRuleCase{
            "RangeOfNoBitsIsTheAddress", {{"http_proxy", p1}, {"no_proxy", "0.0.0.0/0"}}, "http://127.0.0.9/", p1},
        ProxyRuleCase{
            "RangeOfTooManyBits", {{"http_proxy", p1}, {"no_proxy", "127.0.0.9/33"}}, "http://127.0.0.9/", p1},
        ProxyRuleCase{
            "AnAddressIsNotItsName", {{"http_proxy", p1}, {"no_proxy", "localhost"}}, "http://127.0.0.1/", p1},
        ProxyRuleCase{"NoProxyIPv6", {{"http_proxy", p1}, {"no_proxy", "::1"}}, "http://[::1]:8080/", ""},
        ProxyRuleCase{"BracketedIPv6NeverMatches", {{"http_proxy", p1}, {"no_proxy", "[::1]"}}, "http://[::1]/", p1},
        ProxyRuleCase{"IPv6RangesNeverMatch", {{"http_proxy", p1}, {"no_proxy", "::1/128"}}, "http://[::1]/", p1}),
    [](const testing::TestParamInfo<ProxyRuleCase> &param) { return std::string(param.param.name); });

// A proxy address as libcurl reads it, and the same proxy for a Qt socket where there is one.
struct ProxyAddressCase
{
    const char *name;
    QByteArray text;
    std::optional<ProxyAddress> address;
    std::optional<QNetworkProxy::ProxyType> socketProxy; // nothing: a Qt socket cannot go through it
    bool namesLookedUpByProxy = true;
};

void PrintTo(const ProxyAddressCase &c, std::ostream *os)
{
    *os << c.name;
}

class ProxyAddressTable : public testing::TestWithParam<ProxyAddressCase>
{ };

TEST_P(ProxyAddressTable, ParsesAsLibcurlDoes)
{
    const ProxyAddressCase &c = GetParam();
    const std::optional<ProxyAddress> address = ProxyAddress::parse(c.text);
    ASSERT_EQ(address.has_value(), c.address.has_value());
    if (!address)
        return;
    EXPECT_EQ(address->scheme, c.address->scheme);
    EXPECT_EQ(address->host, c.address->host);
    EXPECT_EQ(address->port, c.address->port);
    EXPECT_EQ(address->user, c.address->user);
    EXPECT_EQ(address->password, c.address->password);

    const std::optional<QNetworkProxy> proxy = address->socketProxy();
    ASSERT_EQ(proxy.has_value(), c.socketProxy.has_value());
    if (!proxy)
        return;
    EXPECT_EQ(proxy->type(), *c.socketProxy);
    EXPECT_EQ(proxy->hostName(), c.address->host);
    EXPECT_EQ(proxy->port(), c.address->port);
    EXPECT_EQ(proxy->user(), c.address->user);
    EXPECT_EQ(proxy->password(), c.address->password);
    EXPECT_EQ(proxy->capabilities().testFlag(QNetworkProxy::HostNameLookupCapability), c.namesLookedUpByProxy);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ProxyAddressTable,
    testing::Values(
        ProxyAddressCase{"Http", "http://proxy.lan:3128", ProxyAddress{u"http"_s, u"proxy.lan"_s, 3128, {}, {}},
                         QNetworkProxy::HttpProxy},
        ProxyAddressCase{"NoScheme", "proxy.lan:3128", ProxyAddress{u"http"_s, u"proxy.lan"_s, 3128, {}, {}},
                         QNetworkProxy::HttpProxy},
        ProxyAddressCase{"NoPort", "proxy.lan", ProxyAddress{u"http"_s, u"proxy.lan"_s, 1080, {}, {}},
                         QNetworkProxy::HttpProxy},
        ProxyAddressCase{"SchemeInCapitals", "HTTP://proxy.lan:1", ProxyAddress{u"http"_s, u"proxy.lan"_s, 1, {}, {}},
                         QNetworkProxy::HttpProxy},
        ProxyAddressCase{"Credentials", "http://me:p%40ss%3Aword@proxy.lan:8080/",
                         ProxyAddress{u"http"_s, u"proxy.lan"_s, 8080, u"me"_s, u"p@ss:word"_s},
                         QNetworkProxy::HttpProxy},
        ProxyAddressCase{"IPv6", "http://[::1]:3128", ProxyAddress{u"http"_s, u"::1"_s, 3128, {}, {}},
                         QNetworkProxy::HttpProxy},
        ProxyAddressCase{"Socks5LooksNamesUpHere", "socks5://127.0.0.1:9050",
                         ProxyAddress{u"socks5"_s, u"127.0.0.1"_s, 9050, {}, {}}, QNetworkProxy::Socks5Proxy, false},
        ProxyAddressCase{"Socks5hLeavesNamesToTheProxy", "socks5h://127.0.0.1",
                         ProxyAddress{u"socks5h"_s, u"127.0.0.1"_s, 1080, {}, {}}, QNetworkProxy::Socks5Proxy},
        ProxyAddressCase{"HttpsProxy", "https://proxy.lan", ProxyAddress{u"https"_s, u"proxy.lan"_s, 443, {}, {}},
                         std::nullopt},
        ProxyAddressCase{"Socks4", "socks4://proxy.lan:1080", ProxyAddress{u"socks4"_s, u"proxy.lan"_s, 1080, {}, {}},
                         std::nullopt},
        ProxyAddressCase{"Socks4a", "socks4a://proxy.lan", ProxyAddress{u"socks4a"_s, u"proxy.lan"_s, 1080, {}, {}},
                         std::nullopt},
        ProxyAddressCase{"GuessedFtp", "Ftp.lan:21", ProxyAddress{u"ftp"_s, u"ftp.lan"_s, 21, {}, {}}, std::nullopt},
        ProxyAddressCase{"UnknownScheme", "bogus://x:1", ProxyAddress{u"bogus"_s, u"x"_s, 1, {}, {}}, std::nullopt},
        // A scheme is followed by ':' and one to three '/'.
        ProxyAddressCase{"SchemeWithOneSlash", "socks5h:/127.0.0.1:9050",
                         ProxyAddress{u"socks5h"_s, u"127.0.0.1"_s, 9050, {}, {}}, QNetworkProxy::Socks5Proxy},
        ProxyAddressCase{"SchemeWithThreeSlashes", "socks5:///127.0.0.1:9050",
                         ProxyAddress{u"socks5"_s, u"127.0.0.1"_s, 9050, {}, {}}, QNetworkProxy::Socks5Proxy, false},
        ProxyAddressCase{"SchemeWithOneSlashInCapitalsAndAPasswordAUrlCannotHold", "SOCKS5h:/u:p^@127.0.0.1:9050",
                         ProxyAddress{u"socks5h"_s, u"127.0.0.1"_s, 9050, u"u"_s, u"p^"_s}, QNetworkProxy::Socks5Proxy},
        ProxyAddressCase{"Socks4aWithOneSlash", "socks4a:/proxy.lan",
                         ProxyAddress{u"socks4a"_s, u"proxy.lan"_s, 1080, {}, {}}, std::nullopt},
        ProxyAddressCase{"HttpWithOneSlash", "http:/proxy.lan:3128",
                         ProxyAddress{u"http"_s, u"proxy.lan"_s, 3128, {}, {}}, QNetworkProxy::HttpProxy},
        ProxyAddressCase{"SchemeWithFourSlashes", "socks5h:////127.0.0.1:9050", std::nullopt, std::nullopt},
        ProxyAddressCase{"SchemeWithoutASlash", "socks5h:127.0.0.1:9050", std::nullopt, std::nullopt},
        ProxyAddressCase{"EmptyScheme", "://127.0.0.1:3128", std::nullopt, std::nullopt},
        ProxyAddressCase{"EmptySchemeWithThreeSlashes", ":///127.0.0.1:3128", std::nullopt, std::nullopt},
        // libcurl takes a user and password as they are where a URL would escape them, and decodes
        // only a '%' that escapes a byte; the user ends at the first ':', the address at the first '@'.
        ProxyAddressCase{"PasswordWithAStrayPercentAndABar", "http://u%3a:p%zz|%41:x@proxy.lan:1",
                         ProxyAddress{u"http"_s, u"proxy.lan"_s, 1, u"u:"_s, u"p%zz|A:x"_s}, QNetworkProxy::HttpProxy},
        ProxyAddressCase{"PasswordOutsideAscii", "socks5h://u:p\xc3\xa9@127.0.0.1:1",
                         ProxyAddress{u"socks5h"_s, u"127.0.0.1"_s, 1, u"u"_s, u"p\u00e9"_s},
                         QNetworkProxy::Socks5Proxy},
        ProxyAddressCase{"SecondAt", "http://u:p@x@proxy.lan:1", std::nullopt, std::nullopt},
        ProxyAddressCase{"BlankInThePassword", "http://user:pa ss@proxy.lan:1", std::nullopt, std::nullopt},
        ProxyAddressCase{"ControlCharacter", "http://proxy.lan:1\x1b", std::nullopt, std::nullopt},
        ProxyAddressCase{"Blank", " ", std::nullopt, std::nullopt},
        ProxyAddressCase{"NoHost", "http://:3128", std::nullopt, std::nullopt},
        ProxyAddressCase{"PortOutOfRange", "proxy.lan:70000", std::nullopt, std::nullopt}),
    [](const testing::TestParamInfo<ProxyAddressCase> &param) { return std::string(param.param.name); });

// What a log shows of a proxy string: never its user or password, whether libcurl can read the
// string or not; everything else as it is.
struct MaskedProxyCase
{
    const char *name;
    QByteArray text;
    QByteArray shown;
};

void PrintTo(const MaskedProxyCase &c, std::ostream *os)
{
    *os << c.name;
}

class MaskedProxy : public testing::TestWithParam<MaskedProxyCase>
{ };

TEST_P(MaskedProxy, ShowsNoUserNorPassword)
{
    EXPECT_EQ(ProxyAddress::masked(GetParam().text), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Table, MaskedProxy,
    testing::Values(MaskedProxyCase{"NoCredentials", "http://proxy.lan:3128", "http://proxy.lan:3128"},
                    MaskedProxyCase{"UserAndPassword", "http://me:secret@proxy.lan:3128", "http://***@proxy.lan:3128"},
                    MaskedProxyCase{"UserOnly", "socks5h://me@proxy.lan", "socks5h://***@proxy.lan"},
                    MaskedProxyCase{"BlankInThePassword", "http://me:pa ss@proxy.lan:1", "http://***@proxy.lan:1"},
                    MaskedProxyCase{"NoScheme", "me:secret@proxy.lan:1", "***@proxy.lan:1"},
                    MaskedProxyCase{"OneSlash", "SOCKS5h:/me:p^@proxy.lan:1", "SOCKS5h:/***@proxy.lan:1"},
                    MaskedProxyCase{"FourSlashes", "socks5h:////me:secret@proxy.lan:1", "socks5h:////***@proxy.lan:1"},
                    MaskedProxyCase{"EmptyScheme", "://me:secret@proxy.lan:1", "***@proxy.lan:1"},
                    MaskedProxyCase{"AtAndSlashInThePassword", "http://me:s@c/r#t@proxy.lan:1",
                                    "http://***@proxy.lan:1"},
                    MaskedProxyCase{"Empty", "", ""}),
    [](const testing::TestParamInfo<MaskedProxyCase> &param) { return std::string(param.param.name); });

// A message quoting the proxy, as libcurl writes one: every quote masked wherever it stands,
// and one that libcurl cut short masked whole once it reaches the user. libcurl cuts only a text
// as long as its error buffer allows, and only a quote it opened with a quote mark; any other
// text keeps its end, even where that begins as the proxy does. A cut within the scheme hides
// nothing and stays.
struct MaskedWithinCase
{
    const char *name;
    QByteArray text;
    QByteArray proxy;
    QByteArray shown;
};

void PrintTo(const MaskedWithinCase &c, std::ostream *os)
{
    *os << c.name;
}

// `end` at the end of a text as long as libcurl's error text can be, as it stands where libcurl
// cut the text; `shownEnd` in place of `end` in what is shown.
MaskedWithinCase cutByLibcurl(const char *name, const QByteArray &end, const QByteArray &proxy,
                              const QByteArray &shownEnd)
{
    const QByteArray words = QByteArray("Unsupported proxy syntax, see the manual. ")
                                 .repeated(ProxyAddress::libcurlErrorTextMax)
                                 .first(ProxyAddress::libcurlErrorTextMax - end.size());
    return {name, words + end, proxy, words + shownEnd};
}

class MaskedWithin : public testing::TestWithParam<MaskedWithinCase>
{ };

TEST_P(MaskedWithin, ShowsNoPartOfTheUserNorPassword)
{
    EXPECT_EQ(ProxyAddress::maskedWithin(GetParam().text, GetParam().proxy), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Table, MaskedWithin,
    testing::Values(
        MaskedWithinCase{"Whole", "bad proxy 'x://me:pw@h:1' here", "x://me:pw@h:1", "bad proxy 'x://***@h:1' here"},
        MaskedWithinCase{"Twice", "'me:pw@h' or 'me:pw@h'", "me:pw@h", "'***@h' or '***@h'"},
        MaskedWithinCase{"WholeWithoutQuoteMarks", "no me:pw@h:1 here", "me:pw@h:1", "no ***@h:1 here"},
        cutByLibcurl("WholeAtTheCut", "bad 'x://me:pw@h:1", "x://me:pw@h:1", "bad 'x://***@h:1"),
        cutByLibcurl("CutInTheUser", "bad 'x://m", "x://me:pw@h:1", "bad 'x://***@h:1"),
        cutByLibcurl("CutInThePassword", "bad 'x://me:p", "x://me:pw@h:1", "bad 'x://***@h:1"),
        cutByLibcurl("CutAfterTheAt", "bad 'x://me:pw@", "x://me:pw@h:1", "bad 'x://***@h:1"),
        cutByLibcurl("CutInTheHost", "bad 'x://me:pw@h", "x://me:pw@h:1", "bad 'x://***@h:1"),
        cutByLibcurl("CutAfterADoubleQuoteMark", "bad \"x://me:p", "x://me:pw@h:1", "bad \"x://***@h:1"),
        cutByLibcurl("CutWithoutAScheme", "bad 'm", "me:pw@h:1", "bad '***@h:1"),
        cutByLibcurl("CutWithoutASchemeInThePassword", "bad 'server:p", "server:pw@h:3128", "bad '***@h:3128"),
        cutByLibcurl("CutWithoutASchemeAfterTheAt", "bad \"4071:pw@", "4071:pw@127.0.0.1:3128",
                     "bad \"***@127.0.0.1:3128"),
        cutByLibcurl("CutWithoutASchemeInTheHost", "bad 'me:pw@12", "me:pw@127.0.0.1:3128", "bad '***@127.0.0.1:3128"),
        cutByLibcurl("CutInTheScheme", "bad 'x:/", "x://me:pw@h:1", "bad 'x:/"),
        // Ends that begin as a proxy without a scheme does, and are no quote of it.
        MaskedWithinCase{"LastWordIsTheUser", "Couldn't connect to server", "server:pw@h:3128",
                         "Couldn't connect to server"},
        MaskedWithinCase{"LastWordBeginsTheUser", "CONNECT tunnel failed, response 407", "4071:pw@127.0.0.1:3128",
                         "CONNECT tunnel failed, response 407"},
        MaskedWithinCase{"ShortTextAfterAQuoteMark", "Could not resolve proxy: 'server", "server:pw@h:3128",
                         "Could not resolve proxy: 'server"},
        MaskedWithinCase{"ShortTextAfterADoubleQuoteMark", "no such host \"me:p", "me:pw@h:1", "no such host \"me:p"},
        cutByLibcurl("LastWordAtTheCut", "connect to server", "server:pw@h:3128", "connect to server"),
        cutByLibcurl("LastWordAtTheCutAfterABlank", "response 4071:p", "4071:pw@127.0.0.1:3128", "response 4071:p"),
        MaskedWithinCase{"NotQuoted", "could not connect to h", "x://me:pw@h:1", "could not connect to h"},
        MaskedWithinCase{"NoProxy", "could not connect", "", "could not connect"}),
    [](const testing::TestParamInfo<MaskedWithinCase> &param) { return std::string(param.param.name); });

TEST(NetworkEnvironment, SocketProxyIsDirectUsableOrNone)
{
    const QUrl url(u"wss://example.com/ws"_s);
    EXPECT_EQ(NetworkEnvironment(environmentOf({})).socketProxyFor(url), QNetworkProxy(QNetworkProxy::NoProxy));
    EXPECT_EQ(NetworkEnvironment(environmentOf({{"https_proxy", "http://127.0.0.1:3128"}})).socketProxyFor(url),
              QNetworkProxy(QNetworkProxy::HttpProxy, u"127.0.0.1"_s, 3128));
    // Never around the proxy the environment names.
    EXPECT_EQ(NetworkEnvironment(environmentOf({{"https_proxy", "socks4://127.0.0.1"}})).socketProxyFor(url),
              std::nullopt);
    EXPECT_EQ(NetworkEnvironment(environmentOf({{"https_proxy", "http://"}})).socketProxyFor(url), std::nullopt);
    // Nor around one libcurl leaves out.
    EXPECT_EQ(NetworkEnvironment(environmentOf({{"https_proxy", "http://u:p%00@127.0.0.1:3128"}})).socketProxyFor(url),
              std::nullopt);
}

// The authorities a Qt socket trusts are those libcurl reads: SSL_CERT_FILE takes the place of
// its default bundle and SSL_CERT_DIR that of its default folder, each keeping the other's
// default. "A" stands for the test authority, "S" for the server certificate; the defaults and
// variables name files and folders holding them.
struct AuthoritiesCase
{
    const char *name;
    QList<std::pair<const char *, const char *>> variables;
    const char *defaultFile;
    const char *defaultFolder;
    const char *expected; // in order; nullptr: nothing, so Qt's own default stays
};

void PrintTo(const AuthoritiesCase &c, std::ostream *os)
{
    *os << c.name;
}

class SocketAuthoritiesTable : public testing::TestWithParam<AuthoritiesCase>
{ };

TEST_P(SocketAuthoritiesTable, AreWhatLibcurlReads)
{
    const AuthoritiesCase &c = GetParam();
    const QSslCertificate authority = QSslCertificate::fromPath(LoopbackTls::authorityPath()).value(0);
    const QSslCertificate server = QSslCertificate::fromPath(LoopbackTls::serverCertificatePath()).value(0);
    ASSERT_FALSE(authority.isNull());
    ASSERT_FALSE(server.isNull());
    QTemporaryDir scratch;
    QDir(scratch.path()).mkpath(u"dirA"_s);
    QDir(scratch.path()).mkpath(u"dirS"_s);
    QDir(scratch.path()).mkpath(u"empty"_s);
    ASSERT_TRUE(
        QFile::copy(LoopbackTls::authorityPath(), scratch.filePath(u"dirA/"_s + LoopbackTls::authorityHashedName())));
    ASSERT_TRUE(QFile::copy(LoopbackTls::serverCertificatePath(), scratch.filePath(u"dirS/server.pem"_s)));
    QFile notACertificate(scratch.filePath(u"dirS/README"_s));
    ASSERT_TRUE(notACertificate.open(QIODevice::WriteOnly));
    notACertificate.write("not a certificate\n");
    notACertificate.close();
    const auto resolve = [&](const char *text) {
        return QString::fromLatin1(text)
            .replace(u"{A}"_s, LoopbackTls::authorityPath())
            .replace(u"{S}"_s, LoopbackTls::serverCertificatePath())
            .replace(u"{missing}"_s, scratch.filePath(u"missing.pem"_s))
            .replace(u"{dirA}"_s, scratch.filePath(u"dirA"_s))
            .replace(u"{dirS}"_s, scratch.filePath(u"dirS"_s))
            .replace(u"{empty}"_s, scratch.filePath(u"empty"_s));
    };
    QProcessEnvironment variables;
    for (const auto &[name, value] : c.variables)
        variables.insert(QString::fromLatin1(name), resolve(value));
    const NetworkEnvironment environment(variables, {resolve(c.defaultFile), resolve(c.defaultFolder)});

    std::optional<QList<QSslCertificate>> expected;
    if (c.expected) {
        expected.emplace();
        for (const char *letter = c.expected; *letter; ++letter)
            expected->append(*letter == 'A' ? authority : server);
    }
    EXPECT_EQ(environment.socketCaCertificates(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SocketAuthoritiesTable,
    testing::Values(
        AuthoritiesCase{"NeitherSetReadsBothDefaults", {}, "{A}", "{dirS}", "AS"},
        AuthoritiesCase{"FileTakesTheBundlesPlace", {{"SSL_CERT_FILE", "{A}"}}, "{S}", "{empty}", "A"},
        AuthoritiesCase{"FileKeepsTheDefaultFolder", {{"SSL_CERT_FILE", "{A}"}}, "{missing}", "{dirS}", "AS"},
        AuthoritiesCase{"FolderTakesTheDefaultFoldersPlace", {{"SSL_CERT_DIR", "{dirA}"}}, "{missing}", "{dirS}", "A"},
        AuthoritiesCase{"FolderKeepsTheDefaultBundle", {{"SSL_CERT_DIR", "{dirA}"}}, "{S}", "{empty}", "SA"},
        AuthoritiesCase{"BothSetLeaveTheDefaultsOut",
                        {{"SSL_CERT_FILE", "{A}"}, {"SSL_CERT_DIR", "{empty}"}},
                        "{S}",
                        "{dirS}",
                        "A"},
        AuthoritiesCase{"SeveralFolders", {{"SSL_CERT_DIR", "{dirA}:{dirS}"}}, "{missing}", "", "AS"},
        AuthoritiesCase{"EachAuthorityOnce", {}, "{A}", "{dirA}", "A"},
        AuthoritiesCase{"AMissingFileTrustsNothing", {{"SSL_CERT_FILE", "{missing}"}}, "", "", ""},
        AuthoritiesCase{"NoDefaultFileOnlyTheVariable", {{"SSL_CERT_FILE", "{A}"}}, "", "", "A"},
        AuthoritiesCase{"NothingKnownLeavesQtsOwn", {}, "", "", nullptr}),
    [](const testing::TestParamInfo<AuthoritiesCase> &param) { return std::string(param.param.name); });

// Authorities read once are read again when, and only when, a file or folder of the store has
// changed since: a bundle named by SSL_CERT_FILE, a folder named by SSL_CERT_DIR, and the
// files in it. Each row changes the store (or not), then checks whether the authorities read
// before still count as current, and what a new read brings.
struct StoreChangeCase
{
    const char *name;
    std::function<void(const QTemporaryDir &store)> change;
    bool stale; // the authorities must be read again
    qsizetype authoritiesAfter; // how many a new read finds (the bundle starts with 1, the folder with 1)
};

void PrintTo(const StoreChangeCase &c, std::ostream *os)
{
    *os << c.name;
}

class SocketAuthoritiesStore : public testing::TestWithParam<StoreChangeCase>
{ };

namespace {

// Brings the authorities up to date and waits for them.
bool refreshNow(SocketAuthorities &authorities, const NetworkEnvironment &environment)
{
    bool done = false;
    authorities.refresh(environment, [&] { done = true; });
    return QTest::qWaitFor([&] { return done; }, 5000);
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QByteArray authorityPem()
{
    return readFile(LoopbackTls::authorityPath());
}

QByteArray serverPem()
{
    return readFile(LoopbackTls::serverCertificatePath());
}

} // namespace

TEST_P(SocketAuthoritiesStore, IsReadAgainOnlyWhenChanged)
{
    // bundle.pem holds the server certificate, certs/ the test authority.
    QTemporaryDir store;
    QDir(store.path()).mkpath(u"certs"_s);
    writeBytes(store.filePath(u"bundle.pem"_s), serverPem());
    writeBytes(store.filePath(u"certs/"_s + LoopbackTls::authorityHashedName()), authorityPem());
    QProcessEnvironment variables;
    variables.insert(u"SSL_CERT_FILE"_s, store.filePath(u"bundle.pem"_s));
    variables.insert(u"SSL_CERT_DIR"_s, store.filePath(u"certs"_s));
    const NetworkEnvironment environment(variables);
    SocketAuthorities authorities;
    ASSERT_TRUE(refreshNow(authorities, environment));
    ASSERT_EQ(authorities.reads(), 1);
    ASSERT_EQ(authorities.authorities().value_or(QList<QSslCertificate>()).size(), 2);
    ASSERT_TRUE(refreshNow(authorities, environment));
    ASSERT_EQ(authorities.reads(), 1) << "read again, unchanged";

    GetParam().change(store);

    ASSERT_TRUE(refreshNow(authorities, environment));
    EXPECT_EQ(authorities.reads(), GetParam().stale ? 2 : 1);
    EXPECT_EQ(authorities.authorities().value_or(QList<QSslCertificate>()).size(), GetParam().authoritiesAfter);
    ASSERT_TRUE(refreshNow(authorities, environment));
    EXPECT_EQ(authorities.reads(), GetParam().stale ? 2 : 1) << "read again, unchanged since";
}

INSTANTIATE_TEST_SUITE_P(
    Table, SocketAuthoritiesStore,
    testing::Values(
        StoreChangeCase{"Unchanged", [](const QTemporaryDir &) {}, false, 2},
        StoreChangeCase{"OnlyRead", [](const QTemporaryDir &store) { (void)readFile(store.filePath(u"bundle.pem"_s)); },
                        false, 2},
        StoreChangeCase{"BundleRewrittenInPlace",
                        [](const QTemporaryDir &store) {
                            writeBytes(store.filePath(u"bundle.pem"_s), serverPem() + '\n' + authorityPem());
                        },
                        true, 2},
        StoreChangeCase{"BundleEmptied",
                        [](const QTemporaryDir &store) { writeBytes(store.filePath(u"bundle.pem"_s), {}); }, true, 1},
        StoreChangeCase{"BundleReplacedByRename",
                        [](const QTemporaryDir &store) {
                            writeBytes(store.filePath(u"new.pem"_s), authorityPem());
                            ASSERT_EQ(::rename(QFile::encodeName(store.filePath(u"new.pem"_s)).constData(),
                                               QFile::encodeName(store.filePath(u"bundle.pem"_s)).constData()),
                                      0);
                        },
                        true, 1},
        StoreChangeCase{"BundleRemoved",
                        [](const QTemporaryDir &store) { QFile::remove(store.filePath(u"bundle.pem"_s)); }, true, 1},
        StoreChangeCase{
            "FolderGainsAFile",
            [](const QTemporaryDir &store) { writeBytes(store.filePath(u"certs/server.pem"_s), serverPem()); }, true,
            2},
        StoreChangeCase{"FolderFileRewritten",
                        [](const QTemporaryDir &store) {
                            writeBytes(store.filePath(u"certs/"_s + LoopbackTls::authorityHashedName()), serverPem());
                        },
                        true, 1},
        StoreChangeCase{"FolderLosesAFile",
                        [](const QTemporaryDir &store) {
                            QFile::remove(store.filePath(u"certs/"_s + LoopbackTls::authorityHashedName()));
                        },
                        true, 1},
        StoreChangeCase{"FolderRemoved",
                        [](const QTemporaryDir &store) { QDir(store.filePath(u"certs"_s)).removeRecursively(); }, true,
                        1}),
    [](const testing::TestParamInfo<StoreChangeCase> &param) { return std::string(param.param.name); });

// A store that appears where a variable names nothing yet is read once it is there.
TEST(SocketAuthorities, AStoreThatAppearsIsRead)
{
    QTemporaryDir store;
    QProcessEnvironment variables;
    variables.insert(u"SSL_CERT_FILE"_s, store.filePath(u"bundle.pem"_s));
    const NetworkEnvironment environment(variables);
    SocketAuthorities authorities;
    ASSERT_TRUE(refreshNow(authorities, environment));
    EXPECT_EQ(authorities.authorities(), QList<QSslCertificate>());

    writeBytes(store.filePath(u"bundle.pem"_s), authorityPem());

    ASSERT_TRUE(refreshNow(authorities, environment));
    EXPECT_EQ(authorities.reads(), 2);
    EXPECT_EQ(authorities.authorities().value_or(QList<QSslCertificate>()).size(), 1);
}

// Whether the store has changed is asked off the thread that refreshes (the stream's, the
// main thread): its stamp lists every folder and stats every file in it, a quarter of a second
// for a folder of 10,000 files.
TEST(SocketAuthorities, StampsTheStoreOffTheAskingThread)
{
    QTemporaryDir store;
    QDir(store.path()).mkpath(u"certs"_s);
    writeBytes(store.filePath(u"certs/"_s + LoopbackTls::authorityHashedName()), authorityPem());
    QProcessEnvironment variables;
    variables.insert(u"SSL_CERT_DIR"_s, store.filePath(u"certs"_s));
    const NetworkEnvironment environment(variables);
    QMutex mutex;
    QList<QThread *> stampedOn;
    SocketAuthorities authorities([&](const NetworkEnvironment &stamped) {
        const QMutexLocker lock(&mutex);
        stampedOn.append(QThread::currentThread());
        return stamped.trustStoreStamp();
    });

    ASSERT_TRUE(refreshNow(authorities, environment));
    ASSERT_TRUE(refreshNow(authorities, environment));
    writeBytes(store.filePath(u"certs/server.pem"_s), serverPem());
    ASSERT_TRUE(refreshNow(authorities, environment));

    EXPECT_EQ(authorities.reads(), 2);
    EXPECT_EQ(authorities.authorities().value_or(QList<QSslCertificate>()).size(), 2);
    const QMutexLocker lock(&mutex);
    ASSERT_EQ(stampedOn.size(), 3);
    for (QThread *thread : std::as_const(stampedOn))
        EXPECT_NE(thread, QThread::currentThread());
}

// A store on a mount that hangs holds its reading for as long as it hangs. Refreshes asked
// meanwhile, for that store or another, start no second reading beside it: the other store is
// read once the first reading is over, and the last `done` asked for runs after that, once.
TEST(SocketAuthorities, ReadsOneStoreAtATime)
{
    QTemporaryDir store;
    writeBytes(store.filePath(u"authority.pem"_s), authorityPem());
    writeBytes(store.filePath(u"server.pem"_s), serverPem());
    const auto environmentOf = [&](const QString &file) {
        QProcessEnvironment variables;
        variables.insert(u"SSL_CERT_FILE"_s, store.filePath(file));
        return NetworkEnvironment(variables);
    };
    QMutex mutex;
    QStringList stamped;
    QSemaphore mountBack;
    SocketAuthorities authorities([&](const NetworkEnvironment &environment) {
        {
            const QMutexLocker lock(&mutex);
            stamped.append(QFileInfo(environment.caFileInForce()).fileName());
        }
        mountBack.acquire();
        mountBack.release();
        return environment.trustStoreStamp();
    });
    const auto stampsBegun = [&] {
        const QMutexLocker lock(&mutex);
        return stamped.size();
    };
    int firstDone = 0;
    int lastDone = 0;

    authorities.refresh(environmentOf(u"authority.pem"_s), [&] { ++firstDone; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return stampsBegun() == 1; }, 5000));
    EXPECT_TRUE(authorities.isReading());
    authorities.refresh(environmentOf(u"authority.pem"_s), [&] { ++firstDone; });
    authorities.refresh(environmentOf(u"server.pem"_s), [&] { ++lastDone; });
    EXPECT_FALSE(QTest::qWaitFor([&] { return stampsBegun() > 1; }, 500)) << "a second reading began";

    mountBack.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return lastDone > 0; }, 5000));
    QCoreApplication::processEvents();
    EXPECT_EQ(firstDone, 0);
    EXPECT_EQ(lastDone, 1);
    EXPECT_FALSE(authorities.isReading());
    EXPECT_EQ(authorities.reads(), 2);
    EXPECT_EQ(authorities.authorities(), QSslCertificate::fromPath(LoopbackTls::serverCertificatePath()));
    const QMutexLocker lock(&mutex);
    EXPECT_EQ(stamped, (QStringList{u"authority.pem"_s, u"server.pem"_s}));
}

// The defaults the program works with are the ones libcurl itself reports.
TEST(NetworkEnvironment, SystemTrustDefaultsAreLibcurls)
{
    ASSERT_EQ(curl_global_init(CURL_GLOBAL_DEFAULT), CURLE_OK);
    CURL *handle = curl_easy_init();
    ASSERT_NE(handle, nullptr);
    char *file = nullptr;
    char *folder = nullptr;
    ASSERT_EQ(curl_easy_getinfo(handle, CURLINFO_CAINFO, &file), CURLE_OK);
    ASSERT_EQ(curl_easy_getinfo(handle, CURLINFO_CAPATH, &folder), CURLE_OK);
    const QString reportedFile = file ? QFile::decodeName(file) : QString();
    const QString reportedFolder = folder ? QFile::decodeName(folder) : QString();
    curl_easy_cleanup(handle);
    curl_global_cleanup();

    const NetworkEnvironment::TrustDefaults defaults = NetworkEnvironment::libcurlTrustDefaults();
    EXPECT_EQ(defaults.caFile, reportedFile);
    EXPECT_EQ(defaults.caDirectory, reportedFolder);
    ScopedEnvironment environment;
    environment.clearNetworkSettings();
    const NetworkEnvironment system = NetworkEnvironment::system();
    EXPECT_EQ(system.caFileInForce(), reportedFile);
    EXPECT_EQ(system.caDirectoriesInForce(), reportedFolder);
}

// HTTP requests take their proxy from the same rule, and trust the test authority through
// SSL_CERT_FILE: a proxy of the test's own, on loopback, sees what went through it.
class HttpProxyRule : public testing::TestWithParam<ProxyCase>
{ };

TEST_P(HttpProxyRule, RequestsGoWhereTheEnvironmentSays)
{
    const ProxyCase &c = GetParam();
    ConnectProxy proxy;
    ScopedEnvironment environment;
    environment.clearNetworkSettings();
    environment.set("SSL_CERT_FILE", QFile::encodeName(LoopbackTls::authorityPath()));
    for (const auto &[name, value] : c.variables)
        environment.set(name, proxyCaseValue(value, proxy.address()));
    FakeHttpServer plain;
    plain.serve("/page", FakeHttpServer::Reply::text("direct", "text/plain"));
    TlsPageServer secure;
    const QUrl url = c.secure ? secure.url() : plain.url(u"/page"_s);

    Http::Request request;
    request.url = url;
    const auto reply = resultOf(Http::fetch(request));
    ASSERT_TRUE(reply.has_value()) << "the fetch did not finish";
    const std::optional<Http::Response> &response = *reply;
    ASSERT_TRUE(response.has_value()) << "no reply: the certificate or the route failed";

    if (c.secure) {
        EXPECT_EQ(response->body, "secure");
        EXPECT_EQ(proxy.requests(),
                  c.throughProxy
                      ? QList<QByteArray>{"CONNECT 127.0.0.1:" + QByteArray::number(url.port()) + " HTTP/1.1"}
                      : QList<QByteArray>{});
    } else {
        EXPECT_EQ(response->body, c.throughProxy ? "proxied" : "direct");
        EXPECT_EQ(proxy.requests(),
                  c.throughProxy ? QList<QByteArray>{"GET " + url.toEncoded() + " HTTP/1.1"} : QList<QByteArray>{});
    }
}

INSTANTIATE_TEST_SUITE_P(Table, HttpProxyRule, testing::ValuesIn(proxyCases()), proxyCaseName);

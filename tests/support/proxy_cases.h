#pragma once

#include <QList>

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>

// Which way a connection to a loopback server goes under the proxy variables: through the
// test's ConnectProxy or directly. HTTP requests and the mid-price stream both go the way of
// each row, plain (http, ws) or secure (https, wss).
struct ProxyCase
{
    const char *name;
    // "{proxy}" stands for the proxy's address ("http://127.0.0.1:<port>"), "{authority}" for
    // its host and port alone.
    QList<std::pair<const char *, const char *>> variables;
    bool secure;
    bool throughProxy;
};

// A variable's value of a ProxyCase, for the proxy at `address` ("http://127.0.0.1:<port>").
inline QByteArray proxyCaseValue(const char *value, const QByteArray &address)
{
    return QByteArray(value)
        .replace("{proxy}", address)
        .replace("{authority}", address.sliced(address.indexOf("://") + 3));
}

inline void PrintTo(const ProxyCase &c, std::ostream *os)
{
    *os << c.name;
}

inline QList<ProxyCase> proxyCases()
{
    return {
        {"NoVariableIsDirect", {}, false, false},
        {"HttpProxyForPlain", {{"http_proxy", "{proxy}"}}, false, true},
        {"UpperCaseHttpProxyIsIgnored", {{"HTTP_PROXY", "{proxy}"}}, false, false},
        {"AllProxyForPlain", {{"ALL_PROXY", "{proxy}"}}, false, true},
        {"SchemeWithOneSlashForPlain", {{"http_proxy", "http:/{authority}"}}, false, true},
        {"NoProxyListsTheHost", {{"http_proxy", "{proxy}"}, {"no_proxy", "localhost,127.0.0.1"}}, false, false},
        {"HttpsProxyForSecure", {{"HTTPS_PROXY", "{proxy}"}}, true, true},
        {"AllProxyForSecure", {{"all_proxy", "{proxy}"}}, true, true},
        {"SchemeWithThreeSlashesForSecure", {{"https_proxy", "HTTP:///{authority}"}}, true, true},
        {"SecureIgnoresHttpProxy", {{"http_proxy", "{proxy}"}}, true, false},
        {"NoProxyListsTheSecureHost", {{"https_proxy", "{proxy}"}, {"no_proxy", "localhost, 127.0.0.1"}}, true, false},
    };
}

inline std::string proxyCaseName(const testing::TestParamInfo<ProxyCase> &param)
{
    return param.param.name;
}

// Proxy variables, and whether a plain http request to another host then shares the
// connections of six slow requests to one host: only through an HTTP proxy, where every request
// counts against the proxy. libcurl tells the kind of proxy by its scheme's text, whatever
// follows (a scheme being followed by ':' and one to three '/'), and so must the test's rows:
// some hold a password QUrl cannot read.
struct ConnectionSharingCase
{
    const char *name;
    // "{socks}" stands for the SOCKS relay's host:port, "{proxy}" for the slow HTTP proxy's.
    QList<std::pair<const char *, const char *>> variables;
    bool sharedThroughTheProxy;
};

inline void PrintTo(const ConnectionSharingCase &c, std::ostream *os)
{
    *os << c.name;
}

inline QList<ConnectionSharingCase> connectionSharingCases()
{
    return {
        {"Direct", {}, false},
        {"SocksLooksNamesUpItself", {{"all_proxy", "socks5h://{socks}"}}, false},
        {"SocksGivenAddresses", {{"http_proxy", "socks5://{socks}"}}, false},
        {"SocksInCapitalsWithAPasswordQUrlCannotRead", {{"all_proxy", "SOCKS5H://user:pa^ss@{socks}"}}, false},
        // A scheme followed by one to three slashes is a scheme all the same.
        {"SocksWithOneSlash", {{"all_proxy", "socks5h:/{socks}"}}, false},
        {"SocksWithThreeSlashes", {{"http_proxy", "socks5:///{socks}"}}, false},
        {"SocksWithOneSlashInCapitalsAndAPasswordQUrlCannotRead",
         {{"all_proxy", "SOCKS5h:/user:pa^ss@{socks}"}},
         false},
        {"Socks4aWithOneSlash", {{"http_proxy", "socks4a:/{socks}"}}, false},
        {"Socks4", {{"http_proxy", "socks4://{socks}"}}, false},
        {"HttpProxy", {{"http_proxy", "http://{proxy}"}}, true},
        {"HttpProxyWithOneSlash", {{"http_proxy", "http:/{proxy}"}}, true},
        {"HttpProxyWithThreeSlashes", {{"all_proxy", "http:///{proxy}"}}, true},
        {"HttpProxyWithoutAScheme", {{"http_proxy", "{proxy}"}}, true},
        {"HttpProxyWithAPasswordQUrlCannotRead", {{"http_proxy", "http://user:pa^ss@{proxy}"}}, true},
        {"AllProxyWithAPercentInThePassword", {{"all_proxy", "http://user:pa%ss@{proxy}"}}, true},
        {"HttpProxyWithoutASchemeQUrlCannotRead", {{"http_proxy", "user:pa|ss@{proxy}"}}, true},
    };
}

inline std::string connectionSharingCaseName(const testing::TestParamInfo<ConnectionSharingCase> &param)
{
    return param.param.name;
}

// A proxy string with a user or password, and whether libcurl goes through it: libcurl 7.88
// leaves out a proxy whose user or password decodes to a control character and connects
// straight to the host, without an error, whatever the scheme; an escaped DEL, blank or byte
// above ASCII, an escaped '%', an escape cut short or one in the path are used as ever. Each
// row's answer is libcurl's own, asked with a proxy and a host on loopback that record who
// connects to them. Where libcurl goes around the proxy no connection of the program may go at
// all. "{http}" stands for an HTTP proxy's host and port, "{socks}" for a SOCKS proxy's; every
// user or password holds "secret", which no log may show.
struct ProxyLoginCase
{
    const char *name;
    const char *variable;
    const char *proxy;
    bool secure; // the host is reached over TLS (https, wss), else in clear (http, ws)
    bool used; // libcurl goes through the proxy; else around it
};

inline void PrintTo(const ProxyLoginCase &c, std::ostream *os)
{
    *os << c.name;
}

// A ProxyLoginCase's proxy for the HTTP proxy at `httpAddress` ("http://127.0.0.1:<port>") and
// the SOCKS proxy at `socksAuthority` ("127.0.0.1:<port>").
inline QByteArray proxyLoginValue(const char *proxy, const QByteArray &httpAddress, const QByteArray &socksAuthority)
{
    return QByteArray(proxy)
        .replace("{http}", httpAddress.sliced(httpAddress.indexOf("://") + 3))
        .replace("{socks}", socksAuthority);
}

inline QList<ProxyLoginCase> proxyLoginCases()
{
    return {
        {"NulInThePassword", "http_proxy", "http://user:secret%00x@{http}", false, false},
        {"LineFeedInTheUser", "http_proxy", "http://se%0Acret:pw@{http}", false, false},
        {"EscapeInLowerCaseWithoutAScheme", "all_proxy", "user:secret%1b@{http}", false, false},
        {"TabAfterAStrayPercent", "http_proxy", "http://user:secret%%09@{http}", false, false},
        {"CarriageReturnBeforeAPath", "http_proxy", "HTTP:/user:secret%0d@{http}/", false, false},
        {"ControlAloneAsThePassword", "all_proxy", "socks5h://secret:%1f@{socks}", false, false},
        {"UserAloneWithoutAPassword", "http_proxy", "socks5://secret%01@{socks}", false, false},
        {"EmptyUser", "all_proxy", "SOCKS4://:secret%07@{socks}", false, false},
        {"Socks4aWithOneSlash", "http_proxy", "socks4a:/user:secret%1B@{socks}", false, false},
        {"SecureThroughAnHttpProxy", "https_proxy", "http://user:secret%00@{http}", true, false},
        {"SecureThroughSocksWithThreeSlashes", "all_proxy", "socks5h:///user:secret%0a@{socks}", true, false},
        {"SecureThroughAnHttpsProxy", "HTTPS_PROXY", "https://user:secret%1f@{http}", true, false},
        {"DelInThePassword", "http_proxy", "http://user:secret%7F@{http}", false, true},
        {"EscapedBlank", "all_proxy", "socks5h://user:secret%20x@{socks}", false, true},
        {"ByteAboveAscii", "http_proxy", "socks5://user:secret%C3%A9@{socks}", false, true},
        {"EscapedPercentBeforeDigits", "http_proxy", "http://user:secret%250a@{http}", false, true},
        {"EscapeCutShort", "all_proxy", "http://user:secret%0@{http}", false, true},
        {"ControlEscapeInThePath", "http_proxy", "http://user:secret@{http}/%00", false, true},
        {"SecureWithDelThroughSocks", "https_proxy", "socks5h://user:secret%7f@{socks}", true, true},
    };
}

inline std::string proxyLoginCaseName(const testing::TestParamInfo<ProxyLoginCase> &param)
{
    return param.param.name;
}

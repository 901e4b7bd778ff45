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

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
    QList<std::pair<const char *, const char *>> variables; // "{proxy}" stands for the proxy's address
    bool secure;
    bool throughProxy;
};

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
        {"NoProxyListsTheHost", {{"http_proxy", "{proxy}"}, {"no_proxy", "localhost,127.0.0.1"}}, false, false},
        {"HttpsProxyForSecure", {{"HTTPS_PROXY", "{proxy}"}}, true, true},
        {"AllProxyForSecure", {{"all_proxy", "{proxy}"}}, true, true},
        {"SecureIgnoresHttpProxy", {{"http_proxy", "{proxy}"}}, true, false},
        {"NoProxyListsTheSecureHost", {{"https_proxy", "{proxy}"}, {"no_proxy", "localhost, 127.0.0.1"}}, true, false},
    };
}

inline std::string proxyCaseName(const testing::TestParamInfo<ProxyCase> &param)
{
    return param.param.name;
}

// Proxy variables under which each host a plain http request names has connections of its own:
// six requests hang on a silent host, and one to a healthy host is answered at once all the
// same. (Only through an HTTP proxy do they all count against the proxy.)
struct ConnectionSharingCase
{
    const char *name;
    QList<std::pair<const char *, const char *>> variables; // "{socks}" stands for the relay's host:port
};

inline void PrintTo(const ConnectionSharingCase &c, std::ostream *os)
{
    *os << c.name;
}

inline QList<ConnectionSharingCase> connectionSharingCases()
{
    return {
        {"Direct", {}},
        {"SocksLooksNamesUpItself", {{"all_proxy", "socks5h://{socks}"}}},
        {"SocksGivenAddresses", {{"http_proxy", "socks5://{socks}"}}},
    };
}

inline std::string connectionSharingCaseName(const testing::TestParamInfo<ConnectionSharingCase> &param)
{
    return param.param.name;
}

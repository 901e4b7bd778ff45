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

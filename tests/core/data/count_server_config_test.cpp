/*
 * Checks how the address and access token of the count server are accepted or refused, first as
 * plain strings through CountServerConfig::parse() and then from environment variables through
 * applyFromEnvironment(). The result is either a complete pair or nothing, and a refusal comes
 * with a problem text unless neither value was given. The environment belongs to the whole
 * process, so those tests change it only through a ScopedEnvironment, which has to be built before
 * the call and live until the test ends.
 */
#include "core/data/count_server_config.h"

#include "core/data/endpoints.h"
#include "qt_printers.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// 48 lower-case hex digits, a run of 16 repeated three times. Some refused rows are made from it:
// in upper case, cut to 47 characters, or split after the 24th.
const QString token = u"0123456789abcdef0123456789abcdef0123456789abcdef"_s;

// Sets the two variables for one test and restores what was there before.
class ScopedEnvironment
{
public:
    // The old values are saved by the member initialisers, which run before this body, so they are
    // read before set() overwrites them.
    ScopedEnvironment(const QByteArray &server, const QByteArray &accessToken)
    {
        set(CountServerConfig::serverVariable, server);
        set(CountServerConfig::tokenVariable, accessToken);
    }
    ~ScopedEnvironment()
    {
        restore(CountServerConfig::serverVariable, m_server);
        restore(CountServerConfig::tokenVariable, m_token);
        Endpoints::current() = m_endpoints;
    }

private:
    // A null array removes the variable, while an empty one that is not null sets it to nothing. A
    // plain {} in a test therefore means "not set".
    static void set(const char *name, const QByteArray &value)
    {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    static void restore(const char *name, const std::optional<QByteArray> &value)
    {
        if (value)
            qputenv(name, *value);
        else
            qunsetenv(name);
    }
    // nullopt marks a variable that was not set, so that restore() removes it again and does not
    // leave it behind as set but empty.
    static std::optional<QByteArray> saved(const char *name)
    {
        return qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt;
    }

    std::optional<QByteArray> m_server = saved(CountServerConfig::serverVariable);
    std::optional<QByteArray> m_token = saved(CountServerConfig::tokenVariable);
    Endpoints m_endpoints = Endpoints::current();
};

struct ConfigCase
{
    const char *name;
    const char16_t *server;
    QString token;
    const char *expectedServer; // nullptr: refused
    // Kept apart from expectedServer because one refusal is silent: with nothing set there is no
    // config and no problem text either.
    bool complains;
};

void PrintTo(const ConfigCase &c, std::ostream *os)
{
    *os << c.name;
}

class CountServerConfigs : public testing::TestWithParam<ConfigCase>
{ };

TEST_P(CountServerConfigs, AreAcceptedOrRefused)
{
    const ConfigCase &c = GetParam();
    QString problem;
    const auto config = CountServerConfig::parse(QString::fromUtf16(c.server), c.token, &problem);
    if (c.expectedServer) {
        ASSERT_TRUE(config);
        EXPECT_EQ(config->server, QUrl(QString::fromLatin1(c.expectedServer)));
        // Compared with the bare token, so the row that wraps it in a blank and a line break also
        // checks that both are trimmed.
        EXPECT_EQ(config->token, token.toLatin1());
    } else {
        EXPECT_FALSE(config);
    }
    EXPECT_EQ(!problem.isEmpty(), c.complains) << problem.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Table, CountServerConfigs,
    testing::Values(ConfigCase{"Https", u"https://counts.example.org", token, "https://counts.example.org", false},
                    ConfigCase{"HttpsWithPathAndBlanks", u"  https://example.org/counts/ ", u" "_s + token + u"\n"_s,
                               "https://example.org/counts/", false},
                    ConfigCase{"HttpOnLoopback", u"http://127.0.0.1:8080", token, "http://127.0.0.1:8080", false},
                    ConfigCase{"HttpOnLocalhost", u"http://localhost:8080", token, "http://localhost:8080", false},
                    ConfigCase{"NothingSet", u"", QString(), nullptr, false},
                    // The token would travel in the clear.
                    ConfigCase{"HttpElsewhere", u"http://counts.example.org", token, nullptr, true},
                    ConfigCase{"OtherScheme", u"ftp://counts.example.org", token, nullptr, true},
                    ConfigCase{"NoHost", u"https://", token, nullptr, true},
                    ConfigCase{"NotAnAddress", u"counts.example.org", token, nullptr, true},
                    ConfigCase{"WithQuery", u"https://example.org/?a=b", token, nullptr, true},
                    ConfigCase{"WithCredentials", u"https://user:pw@example.org", token, nullptr, true},
                    ConfigCase{"ServerWithoutToken", u"https://example.org", QString(), nullptr, true},
                    ConfigCase{"TokenWithoutServer", u"", token, nullptr, true},
                    ConfigCase{"TokenUpperCase", u"https://example.org", token.toUpper(), nullptr, true},
                    ConfigCase{"TokenTooShort", u"https://example.org", token.left(47), nullptr, true},
                    ConfigCase{"TokenWithLineBreak", u"https://example.org",
                               token.left(24) + u"\r\nX: y"_s + token.mid(24), nullptr, true}),
    [](const testing::TestParamInfo<ConfigCase> &param) { return std::string(param.param.name); });

TEST(CountServerEnvironment, FillsTheEndpointsFromBothVariables)
{
    // Both values are valid, so they must arrive in the endpoints unchanged.
    ScopedEnvironment environment("https://counts.example.org", token.toLatin1());
    Endpoints endpoints;

    CountServerConfig::applyFromEnvironment(endpoints);

    EXPECT_EQ(endpoints.countServer, QUrl(u"https://counts.example.org"_s));
    EXPECT_EQ(endpoints.countToken, token.toLatin1());
}

TEST(CountServerEnvironment, LeavesSocialCountersOffWhenUnsetOrUnusable)
{
    // The three rounds are: neither variable set, an address without a token, and a full pair
    // whose address is plain http to a host that is not loopback.
    for (const auto &[server, accessToken] :
         {std::pair<QByteArray, QByteArray>{{}, {}}, std::pair<QByteArray, QByteArray>{"https://example.org", {}},
          std::pair<QByteArray, QByteArray>{"http://example.org", token.toLatin1()}}) {
        ScopedEnvironment environment(server, accessToken);
        Endpoints endpoints;
        // Old values are put in first, because empty fields at the end then show that the call
        // cleared them; with fresh endpoints a call that did nothing could pass as well.
        endpoints.countServer = QUrl(u"https://stale.example.org"_s);
        endpoints.countToken = "stale";

        CountServerConfig::applyFromEnvironment(endpoints);

        EXPECT_TRUE(endpoints.countServer.isEmpty()) << server.toStdString();
        EXPECT_TRUE(endpoints.countToken.isEmpty());
    }
}

} // namespace

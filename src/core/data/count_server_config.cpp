/*
 * Checks the count server's address and token and stores them in Endpoints as a pair.
 * applyFromEnvironment() hands the raw texts to parse(), which gives a configuration, nothing at
 * all when both are blank, or nothing plus a reason that gets logged. The reasons name the
 * variable and leave out its value, which keeps the token out of the log.
 */
#include "core/data/count_server_config.h"

#include "core/data/endpoints.h"
#include "core/platform/log.h"

#include <QHostAddress>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace CountServerConfig {

namespace {

bool isLoopbackHost(const QString &host)
{
    if (host.compare("localhost"_L1, Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

bool isTokenForm(const QString &token)
{
    return token.size() == 48 && std::all_of(token.begin(), token.end(), [](QChar c) {
               return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f');
           });
}

} // namespace

std::optional<Config> parse(const QString &server, const QString &token, QString *problem)
{
    // `problem` is written only here, so the caller can take a text that is still empty as "no
    // complaint".
    const auto refuse = [problem](const QString &why) -> std::optional<Config> {
        if (problem)
            *problem = why;
        return std::nullopt;
    };
    const QString serverText = server.trimmed();
    const QString tokenText = token.trimmed();
    if (serverText.isEmpty() && tokenText.isEmpty())
        return std::nullopt; // not configured: nothing to complain about
    if (serverText.isEmpty())
        return refuse(u"%1 is not set"_s.arg(QLatin1StringView(serverVariable)));
    const QUrl url(serverText, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || url.hasQuery() || url.hasFragment() || !url.userInfo().isEmpty())
        return refuse(u"%1 is not a server address"_s.arg(QLatin1StringView(serverVariable)));
    if (scheme != "https"_L1 && !(scheme == "http"_L1 && isLoopbackHost(url.host())))
        return refuse(u"%1 must be an https address"_s.arg(QLatin1StringView(serverVariable)));
    if (!isTokenForm(tokenText))
        return refuse(u"%1 must be 48 lowercase hexadecimal digits"_s.arg(QLatin1StringView(tokenVariable)));
    // The conversion loses nothing, since isTokenForm() has let through only ASCII digits and
    // letters.
    return Config{url, tokenText.toLatin1()};
}

void applyFromEnvironment(Endpoints &endpoints)
{
    QString problem;
    const auto config = parse(qEnvironmentVariable(serverVariable), qEnvironmentVariable(tokenVariable), &problem);
    // Both fields are assigned in either case, so a refused configuration also clears earlier
    // values.
    endpoints.countServer = config ? config->server : QUrl();
    endpoints.countToken = config ? config->token : QByteArray();
    if (!problem.isEmpty())
        qCWarning(Log::data).noquote() << u"Social counters are off: %1"_s.arg(problem);
}

} // namespace CountServerConfig

#pragma once

#include "core/data/http.h"
#include "core/models/slot_options.h"

#include <QCoro/QCoroTask>
#include <QHashFunctions>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// Public counters of social accounts (followers, stars …), read from the count server at
// Endpoints::current().countServer with its token, and the candidate accounts for a typed
// search text. Stateless; a failure is a value, never an error.
namespace SocialClient {

struct Count
{
    double value = 0; // finite, not negative
    QString label{}; // the server's noun for the count ("followers", "stars"); may be empty

    friend bool operator==(const Count &, const Count &) = default;
};

// One candidate account for a search text.
struct Suggestion
{
    SocialPlatform platform = SocialPlatform::Github;
    QString handle{}; // exactly what is sent as the account id

    // "github|owner/repo"
    QString id() const;

    friend bool operator==(const Suggestion &, const Suggestion &) = default;
};

size_t qHash(const Suggestion &suggestion, size_t seed = 0);

struct FetchResult
{
    enum class Status {
        Ok,
        NotConfigured, // the server does not serve this platform yet
        Failed, // anything else, including no count server configured
    };

    Status status = Status::Failed;
    Count count{}; // meaningful only when Ok

    static FetchResult ok(Count count) { return {Status::Ok, std::move(count)}; }
    static FetchResult notConfigured() { return {Status::NotConfigured, {}}; }
    static FetchResult failed() { return {Status::Failed, {}}; }

    friend bool operator==(const FetchResult &, const FetchResult &) = default;
};

// Whether a count server and its token are configured: without them social counters are off,
// and no social slot fetches anything.
bool isConfigured();

// GET /v1/count?platform=…&id=… on the configured count server, with the token header
// "X-FW-Token" and nothing else. Nothing when no server or token is configured.
std::optional<Http::Request> countRequest(SocialPlatform platform, const QString &handle);

// One count from the server. Without a configured server it fails at once, with no traffic.
QCoro::Task<FetchResult> fetchResult(SocialPlatform platform, QString handle);
// The same for a prepared request.
QCoro::Task<FetchResult> fetchResultWith(Http::Request request);

// The result of one decoded reply: a count when "ok" is true and "value" is a finite, non-
// negative JSON number; else NotConfigured when "error" is a text containing "not configured";
// else Failed.
FetchResult resultOf(const QJsonObject &reply);
std::optional<Count> parseCount(const QJsonObject &reply);

// Short count text for the strip ("1.23K", "1M").
QString compact(double value);

// Candidate accounts for a typed text, in the order they are offered: a user@instance address
// gives Mastodon, owner/repository gives GitHub, a bare name gives YouTube, GitHub, Twitch and
// Bluesky (a dotted name only Bluesky), an "@name" gives YouTube, Bluesky and Twitch.
QList<Suggestion> detect(const QString &text);

} // namespace SocialClient

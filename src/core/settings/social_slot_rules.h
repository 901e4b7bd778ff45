#pragma once

#include "core/data/social_client.h"
#include "core/models/watch_entry.h"

#include <QList>
#include <QString>

// The social-counter side of the watchlist search field, without widgets: the strip tag a new
// slot gets, what a suggestion's row says, the preview text, the two failure messages and the
// slot a click adds.
namespace SocialSlotRules {

// "YT", "GH", "r/", "TW", "BSKY", "MSTDN".
QString defaultTag(SocialPlatform platform);
// What the counter counts: "subscribers", "stars" for a repository, "members", "followers".
QString noun(const SocialClient::Suggestion &suggestion);
// "@name · subscribers".
QString detail(const SocialClient::Suggestion &suggestion);
// "1.5K followers" with the server's noun, else the compact count in lower case ("2m").
QString previewText(const SocialClient::Count &count);
// The message under the chosen row when the preview did not come back as a count.
QString notConfiguredMessage(SocialPlatform platform);
QString failedMessage(SocialPlatform platform);

// The label a slot is added with: the typed one without surrounding spaces and tabs, else the
// platform's tag.
QString effectiveLabel(const QString &typed, SocialPlatform platform);
WatchEntry entry(const SocialClient::Suggestion &suggestion, const QString &typedLabel);

} // namespace SocialSlotRules

/*
 * Turns a social account suggestion into the texts shown for it and, once chosen, into a watchlist
 * entry. detail() joins the handle with what noun() says is counted, and entry() runs the typed
 * label through effectiveLabel(), which falls back to defaultTag(). Nothing here keeps state.
 */
#include "core/settings/social_slot_rules.h"

#include "core/data/blank_text.h"
#include "core/settings/market_search.h"

using namespace Qt::StringLiterals;

namespace SocialSlotRules {

QString defaultTag(SocialPlatform platform)
{
    // The strip tag a new slot gets is the platform's short code.
    return shortCode(platform);
}

QString noun(const SocialClient::Suggestion &suggestion)
{
    switch (suggestion.platform) {
    case SocialPlatform::Youtube:
        return u"subscribers"_s;
    case SocialPlatform::Github:
        // A GitHub handle with a slash, such as "owner/repo", is a repository and counts stars;
        // one without is an account.
        return suggestion.handle.contains(u'/') ? u"stars"_s : u"followers"_s;
    case SocialPlatform::Reddit:
        return u"members"_s;
    case SocialPlatform::Twitch:
    case SocialPlatform::Bluesky:
    case SocialPlatform::Mastodon:
        return u"followers"_s;
    }
    // Reached only by a value outside the listed platforms. With no default case, the compiler can
    // warn about an unhandled enumerator.
    return {};
}

QString detail(const SocialClient::Suggestion &suggestion)
{
    return suggestion.handle + u" · "_s + noun(suggestion);
}

QString previewText(const SocialClient::Count &count)
{
    // A label of blanks counts as none, so no dangling space follows the number.
    const QString label = BlankText::trimmed(count.label);
    if (label.isEmpty())
        return SocialClient::compact(count.value).toLower();
    return SocialClient::compact(count.value) + u' ' + label.toLower();
}

QString notConfiguredMessage(SocialPlatform platform)
{
    return label(platform) + u" counters aren't connected yet — GitHub, Bluesky and Mastodon work today."_s;
}

QString failedMessage(SocialPlatform platform)
{
    return u"Couldn't fetch that account — check the "_s + label(platform) + u" handle and try again."_s;
}

QString effectiveLabel(const QString &typed, SocialPlatform platform)
{
    const QString label = BlankText::storable(typed);
    return label.isEmpty() ? defaultTag(platform) : label;
}

WatchEntry entry(const SocialClient::Suggestion &suggestion, const QString &typedLabel)
{
    return WatchEntry::socialSlot(
        SocialSlot{suggestion.platform, suggestion.handle, effectiveLabel(typedLabel, suggestion.platform)});
}

} // namespace SocialSlotRules

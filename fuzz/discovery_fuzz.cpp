// Feeds arbitrary bytes to feed discovery as a downloaded page and as typed text. Feed links
// must be web addresses without duplicates, titles and names must be clean and printable, and a
// normalised address must be an http(s) URL whose host has a dot; anything else is a bug,
// reported by aborting.
#include "core/data/feeds/feed_discovery.h"
#include "core/data/feeds/title_text.h"
#include "core/data/link_policy.h"

#include <QSet>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace Qt::StringLiterals;

namespace {

[[noreturn]] void fail(const char *what)
{
    std::fprintf(stderr, "discovery: %s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString page = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const QUrl base(u"https://www.example.com/section/page.html"_s);

    const QList<QUrl> feeds = FeedDiscovery::feedURLs(page, base);
    QSet<QString> seen;
    for (const QUrl &url : feeds) {
        if (!LinkPolicy::mayOpen(url))
            fail("a feed link is no web address");
        const QString key = url.toString(QUrl::FullyEncoded);
        if (seen.contains(key))
            fail("a feed link is listed twice");
        seen.insert(key);
    }

    const auto title = FeedDiscovery::pageTitle(page);
    if (title && (title->isEmpty() || title->trimmed() != *title || title->contains(u'\n')))
        fail("a page title is empty, untrimmed or on several lines");
    if (title && TitleText::printable(*title) != *title)
        fail("a page title holds a character no line shows");
    (void)FeedDiscovery::siteName(title, base);
    (void)FeedDiscovery::looksLikeFeed(page);

    const auto typed = FeedDiscovery::normalise(page.left(300));
    if (typed) {
        if (typed->scheme() != "http"_L1 && typed->scheme() != "https"_L1)
            fail("a normalised address is not http(s)");
        if (!typed->host().contains(u'.'))
            fail("a normalised address has no dotted host");
        (void)FeedDiscovery::nameFromHost(*typed);
    }
    return 0;
}

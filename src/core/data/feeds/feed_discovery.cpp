#include "core/data/feeds/feed_discovery.h"

#include "core/data/feeds/feed_bytes.h"
#include "core/data/feeds/html_entities.h"
#include "core/data/feeds/title_text.h"
#include "core/data/link_policy.h"

#include <QTextBoundaryFinder>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// User-perceived characters, so an accented or emoji title counts as a reader would count it.
qsizetype characterCount(const QString &text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() >= 0)
        ++count;
    return count;
}

bool isSeparator(QChar c)
{
    switch (c.unicode()) {
    case u'-':
    case u'|':
    case u'\u2013': // en dash
    case u'\u2014': // em dash
    case u':':
    case u'\u00B7': // middle dot
    case u'\u00BB': // »
        return true;
    default:
        return false;
    }
}

// The rank of a link's type, best first; -1 for types that are no feed.
int rankOf(const QString &type)
{
    if (type.contains("application/rss+xml"_L1))
        return 0;
    if (type.contains("application/atom+xml"_L1))
        return 1;
    if (type.contains("application/feed+json"_L1))
        return 2;
    if (type.contains("application/json"_L1))
        return 3;
    return -1;
}

bool startsTagNamed(QStringView html, qsizetype at, QStringView name)
{
    const qsizetype end = at + 1 + name.size();
    if (!html.sliced(at + 1).startsWith(name, Qt::CaseInsensitive))
        return false;
    return end >= html.size() || html[end].isSpace() || html[end] == u'/' || html[end] == u'>';
}

// Where a comment opened at html[at] ("<!--") ends: after "-->" or "--!>", or at once for
// "<!-->" and "<!--->"; the end of the page when it is never closed.
qsizetype commentEnd(QStringView html, qsizetype at)
{
    const qsizetype body = at + 4;
    for (const QStringView abrupt : {QStringView(u">"), QStringView(u"->")})
        if (html.sliced(body).startsWith(abrupt))
            return body + abrupt.size();
    for (qsizetype dashes = html.indexOf(u"--", body); dashes >= 0; dashes = html.indexOf(u"--", dashes + 1)) {
        const QStringView rest = html.sliced(dashes + 2);
        if (rest.startsWith(u'>'))
            return dashes + 3;
        if (rest.startsWith(u"!>"))
            return dashes + 4;
    }
    return html.size();
}

// Where the text of a script or style element that starts at html[at] ends: at its end tag
// ("</script" followed by a space, "/" or ">"), or the end of the page.
qsizetype rawTextEnd(QStringView html, qsizetype at, QStringView name)
{
    const QString closing = u"</"_s + name;
    for (qsizetype close = html.indexOf(closing, at + 1 + name.size(), Qt::CaseInsensitive); close >= 0;
         close = html.indexOf(closing, close + 1, Qt::CaseInsensitive)) {
        if (startsTagNamed(html, close + 1, name))
            return close;
    }
    return html.size();
}

// The next "<" at or after from that opens a tag a browser reads, or -1. Comments, declarations
// and the text of script and style elements are stepped over: pages keep retired feed links in
// comments and write example markup into scripts.
qsizetype nextTag(QStringView html, qsizetype from)
{
    for (qsizetype lt = html.indexOf(u'<', from); lt >= 0; lt = html.indexOf(u'<', from)) {
        const QStringView rest = html.sliced(lt);
        if (rest.startsWith(u"<!--")) {
            from = commentEnd(html, lt);
        } else if (rest.startsWith(u"<!") || rest.startsWith(u"<?")) {
            // A declaration or a stray "<!…>" or "<?…>", which a browser reads as a comment.
            const qsizetype close = html.indexOf(u'>', lt + 2);
            from = close < 0 ? html.size() : close + 1;
        } else if (startsTagNamed(html, lt, u"script")) {
            from = rawTextEnd(html, lt, u"script");
        } else if (startsTagNamed(html, lt, u"style")) {
            from = rawTextEnd(html, lt, u"style");
        } else {
            return lt;
        }
    }
    return -1;
}

// The address the page's links are relative to: its first "<base href>", itself resolved
// against the page's own address, when that gives a web address; else the page's address.
QUrl documentBase(QStringView html, const QUrl &page)
{
    for (qsizetype start = nextTag(html, 0); start >= 0; start = nextTag(html, start + 1)) {
        // "<base>" or "<base …", never "<basefont".
        if (!startsTagNamed(html, start, u"base"))
            continue;
        const qsizetype close = html.indexOf(u'>', start + 5);
        const QHash<QString, QString> attrs =
            FeedDiscovery::attributes(html.sliced(start, (close < 0 ? html.size() : close + 1) - start));
        const auto href = attrs.constFind(u"href"_s);
        if (href == attrs.cend())
            continue;
        const QUrl relative(href->trimmed());
        const QUrl base = relative.isValid() ? page.resolved(relative) : QUrl();
        return LinkPolicy::mayOpen(base) ? base : page;
    }
    return page;
}

} // namespace

std::optional<QUrl> FeedDiscovery::normalise(const QString &input)
{
    QString text = input.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    if (text.startsWith("feed://"_L1, Qt::CaseInsensitive))
        text = "https://"_L1 + QStringView(text).sliced(7);

    const QUrl typed(text);
    if (typed.isValid() && !typed.scheme().isEmpty()) {
        // QUrl keeps schemes in lower case.
        if (typed.scheme() != "http"_L1 && typed.scheme() != "https"_L1)
            return std::nullopt;
    } else {
        if (!text.contains(u'.') || text.startsWith(u'/'))
            return std::nullopt;
        text.prepend("https://"_L1);
    }

    const QUrl url(text);
    if (!url.isValid() || !url.host().contains(u'.'))
        return std::nullopt;
    return url;
}

QString FeedDiscovery::pageText(const QByteArray &body)
{
    if (std::optional<QString> wide = FeedBytes::wideText(body))
        return *std::move(wide);
    return QString::fromUtf8(body);
}

bool FeedDiscovery::looksLikeFeed(QStringView body)
{
    const QStringView head = body.first(std::min<qsizetype>(body.size(), 1000));
    for (const QStringView root : {QStringView(u"<rss"), QStringView(u"<feed"), QStringView(u"<rdf:rdf")})
        if (head.contains(root, Qt::CaseInsensitive))
            return true;
    // A JSON Feed names its version by a URL on the format's own site.
    return head.contains(u"\"version\"", Qt::CaseInsensitive) && head.contains(u"jsonfeed.org", Qt::CaseInsensitive);
}

QList<QStringView> FeedDiscovery::linkTags(QStringView html)
{
    QList<QStringView> tags;
    for (qsizetype start = nextTag(html, 0); start >= 0;) {
        if (!html.sliced(start).startsWith(u"<link", Qt::CaseInsensitive)) {
            start = nextTag(html, start + 1);
            continue;
        }
        const qsizetype close = html.indexOf(u'>', start + 5);
        const qsizetype end = close < 0 ? html.size() : close + 1;
        tags.append(html.sliced(start, end - start));
        start = nextTag(html, end);
    }
    return tags;
}

QHash<QString, QString> FeedDiscovery::attributes(QStringView tag)
{
    QHash<QString, QString> result;
    const qsizetype n = tag.size();
    // Past the tag name.
    qsizetype i = 0;
    while (i < n && !tag[i].isSpace())
        ++i;

    while (i < n) {
        while (i < n && tag[i].isSpace())
            ++i;
        const qsizetype nameStart = i;
        while (i < n && !tag[i].isSpace() && tag[i] != u'=' && tag[i] != u'/' && tag[i] != u'>')
            ++i;
        if (i == nameStart) {
            ++i; // a stray "=", "/" or ">"
            continue;
        }
        const QString name = tag.sliced(nameStart, i - nameStart).toString().toLower();
        if (i >= n || tag[i] != u'=')
            continue; // a bare attribute
        ++i;

        QStringView value;
        if (i < n && (tag[i] == u'"' || tag[i] == u'\'')) {
            const QChar quote = tag[i];
            ++i;
            const qsizetype close = tag.indexOf(quote, i);
            const qsizetype end = close < 0 ? n : close; // an unclosed quote takes the rest
            value = tag.sliced(i, end - i);
            i = close < 0 ? n : close + 1;
        } else {
            const qsizetype start = i;
            while (i < n && !tag[i].isSpace() && tag[i] != u'>')
                ++i;
            value = tag.sliced(start, i - start);
        }
        result.insert(name, decodeReferences(value));
    }
    return result;
}

QString FeedDiscovery::decodeReferences(QStringView text)
{
    if (!text.contains(u'&'))
        return text.toString();
    QString decoded;
    decoded.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        const auto reference = text[i] == u'&' ? HtmlEntities::referenceAt(text, i) : std::nullopt;
        if (!reference) {
            decoded.append(text[i++]);
            continue;
        }
        // A no-break space in a name or an address is a plain one.
        const char32_t c = reference->codePoint == 0xA0 ? U' ' : reference->codePoint;
        decoded.append(QString::fromUcs4(&c, 1));
        i += reference->length;
    }
    return decoded;
}

QString FeedDiscovery::decodeEntities(QString text)
{
    // "&amp;" goes first, so a doubly escaped sign ("&amp;lt;") ends as the plain character:
    // pages often escape their titles twice. An address is never decoded this way.
    text.replace("&amp;"_L1, "&"_L1, Qt::CaseInsensitive);
    return decodeReferences(text);
}

QList<QUrl> FeedDiscovery::feedURLs(QStringView html, const QUrl &base)
{
    struct Found
    {
        int rank;
        QUrl url;
    };
    QList<Found> found;
    QList<QString> seen;
    const QUrl linkBase = documentBase(html, base);

    const QList<QStringView> tags = linkTags(html);
    for (const QStringView tag : tags) {
        const QHash<QString, QString> attrs = attributes(tag);
        const QString rel = attrs.value(u"rel"_s).toLower();
        if (!rel.contains("alternate"_L1) && !rel.contains("feed"_L1))
            continue;
        const int rank = rankOf(attrs.value(u"type"_s).toLower());
        if (rank < 0)
            continue;
        const QString href = attrs.value(u"href"_s).trimmed();
        if (href.isEmpty())
            continue;
        const QUrl relative(href);
        if (!relative.isValid())
            continue;
        const QUrl absolute = linkBase.resolved(relative);
        // A page may advertise any address; only web addresses are fetched as feeds.
        if (!LinkPolicy::mayOpen(absolute))
            continue;
        const QString key = absolute.toString(QUrl::FullyEncoded);
        if (seen.contains(key))
            continue;
        seen.append(key);
        found.append({rank, absolute});
    }

    std::stable_sort(found.begin(), found.end(), [](const Found &a, const Found &b) { return a.rank < b.rank; });
    QList<QUrl> urls;
    urls.reserve(found.size());
    for (const Found &f : std::as_const(found))
        urls.append(f.url);
    return urls;
}

std::optional<QString> FeedDiscovery::pageTitle(QStringView html)
{
    qsizetype open = nextTag(html, 0);
    while (open >= 0 && !html.sliced(open).startsWith(u"<title", Qt::CaseInsensitive))
        open = nextTag(html, open + 1);
    if (open < 0)
        return std::nullopt;
    const qsizetype textStart = html.indexOf(u'>', open + 6);
    if (textStart < 0)
        return std::nullopt;
    const qsizetype close = html.indexOf(u"</title>", textStart + 1, Qt::CaseInsensitive);
    if (close < 0)
        return std::nullopt;
    // The title becomes a channel's name: line breaks and tabs are spaces there, and other
    // control characters are dropped.
    QString title =
        TitleText::printable(decodeEntities(html.sliced(textStart + 1, close - textStart - 1).toString())).trimmed();
    if (title.isEmpty())
        return std::nullopt;
    return title;
}

namespace {

QString nameFromHostText(QString host)
{
    if (host.isEmpty())
        host = u"News"_s;
    if (host.startsWith("www."_L1, Qt::CaseInsensitive))
        host.remove(0, 4);
    const QStringList labels = host.split(u'.', Qt::SkipEmptyParts);
    QString name = labels.isEmpty() ? host : labels.first();
    if (name.isEmpty())
        return name;
    const qsizetype firstLength = name[0].isHighSurrogate() && name.size() > 1 ? 2 : 1;
    return name.first(firstLength).toUpper() + QStringView(name).sliced(firstLength);
}

// The host of an address as typed, letters as they were: after any "scheme://", before the
// path, without user info or port.
QString typedHost(QStringView typed)
{
    typed = typed.trimmed();
    if (const qsizetype scheme = typed.indexOf(u"://"); scheme >= 0)
        typed = typed.sliced(scheme + 3);
    for (const QChar end : {u'/', u'?', u'#'})
        if (const qsizetype at = typed.indexOf(end); at >= 0)
            typed = typed.first(at);
    if (const qsizetype at = typed.lastIndexOf(u'@'); at >= 0)
        typed = typed.sliced(at + 1);
    if (const qsizetype colon = typed.lastIndexOf(u':'); colon >= 0 && !typed.startsWith(u'['))
        typed = typed.first(colon);
    return typed.toString();
}

} // namespace

QString FeedDiscovery::nameFromHost(const QUrl &url, QStringView typed)
{
    const QString name = nameFromHostText(url.host());
    if (typed.isEmpty())
        return name;
    const QString typedName = nameFromHostText(typedHost(typed));
    return typedName.compare(name, Qt::CaseInsensitive) == 0 ? typedName : name;
}

QString FeedDiscovery::siteName(const std::optional<QString> &title, const QUrl &url, QStringView typed)
{
    const QString hostName = nameFromHost(url, typed);
    if (!title || title->isEmpty())
        return hostName;

    QStringList pieces;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= title->size(); ++i) {
        if (i < title->size() && !isSeparator(title->at(i)))
            continue;
        const QString piece = QStringView(*title).sliced(start, i - start).trimmed().toString();
        if (!piece.isEmpty())
            pieces.append(piece);
        start = i + 1;
    }

    constexpr qsizetype longest = 40;
    if (pieces.isEmpty())
        return characterCount(*title) <= longest ? *title : hostName;
    if (pieces.size() == 1)
        return characterCount(pieces.first()) <= longest ? pieces.first() : hostName;
    const QString wanted = hostName.toLower();
    for (const QString &piece : std::as_const(pieces))
        if (piece.toLower().remove(u' ') == wanted)
            return piece;
    return hostName;
}

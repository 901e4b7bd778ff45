#include "core/data/feeds/feed_parser.h"

#include "core/data/feeds/feed_bytes.h"
#include "core/data/feeds/feed_dates.h"
#include "core/data/feeds/html_entities.h"
#include "core/data/feeds/title_text.h"

#include <QStringConverter>
#include <QXmlStreamEntityResolver>
#include <QXmlStreamReader>

#include <algorithm>
#include <optional>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// The item's own elements whose text is read; every other element is skipped without a copy.
enum class Field : quint8 { None, Title, Link, Guid, Date };

// A qualified name's prefix (empty without one) and local part, the part after the last ":".
struct SplitName
{
    QStringView prefix;
    QStringView local;
};

SplitName split(QStringView qualifiedName)
{
    const qsizetype colon = qualifiedName.lastIndexOf(u':');
    if (colon < 0)
        return {QStringView(), qualifiedName};
    return {qualifiedName.first(colon), qualifiedName.sliced(colon + 1)};
}

bool isItem(QStringView local)
{
    return local == u"item" || local == u"entry";
}

Field fieldOf(QStringView local)
{
    if (local == u"title")
        return Field::Title;
    if (local == u"link")
        return Field::Link;
    if (local == u"guid")
        return Field::Guid;
    if (local == u"pubDate" || local == u"published" || local == u"updated" || local == u"date" || local == u"issued" ||
        local == u"modified")
        return Field::Date;
    return Field::None;
}

bool sameText(QStringView value, QLatin1StringView wanted)
{
    return value.trimmed().compare(wanted, Qt::CaseInsensitive) == 0;
}

// How an Atom title is written: "html" (Atom 0.3: "text/html", or mode "escaped") is HTML
// source; "text" and "xhtml" (Atom 0.3: mode "xml") are text, the latter spread over child
// elements whose text is collected anyway.
TitleText::Markup atomTitleMarkup(const QXmlStreamAttributes &attributes)
{
    const QStringView type = attributes.value("type"_L1);
    if (sameText(type, "html"_L1) || sameText(type, "text/html"_L1))
        return TitleText::Markup::Html;
    if (sameText(attributes.value("mode"_L1), "escaped"_L1) && !sameText(type, "text"_L1) &&
        !sameText(type, "text/plain"_L1))
        return TitleText::Markup::Html;
    return TitleText::Markup::Text;
}

// HTML's named references, which feeds use freely without declaring them. Any other
// undeclared name is read back as the literal text of the reference.
class HtmlEntityResolver final : public QXmlStreamEntityResolver
{
public:
    QString resolveUndeclaredEntity(const QString &name) override
    {
        // The replacement is read as markup again, so "&" and "<" go back escaped.
        const auto codePoint = HtmlEntities::codePoint(name);
        if (!codePoint)
            return "&amp;"_L1 + name + u';';
        if (*codePoint == U'&')
            return u"&amp;"_s;
        if (*codePoint == U'<')
            return u"&lt;"_s;
        return QString::fromUcs4(&*codePoint, 1);
    }
};

// The fields of the item being read. Only the item's own elements (its direct children)
// count, so a media group's title, an image's title or an Atom source block's title, link and
// date never stand in for the item's; of each field the first non-empty value wins.
class ItemFields
{
public:
    void begin(QStringView itemPrefix, bool atom)
    {
        m_itemPrefix = itemPrefix.toString();
        m_atom = atom;
        m_ownTitle.clear();
        m_otherTitle.clear();
        m_link.clear();
        m_otherHref.clear();
        m_guidLink.clear();
        m_date.clear();
    }

    // At the start of one of the item's own elements; the field whose text to collect.
    Field open(const QXmlStreamReader &reader, SplitName name)
    {
        const Field field = fieldOf(name.local);
        switch (field) {
        case Field::Title:
            // A title of another vocabulary (media:title, dc:title) serves only when the item
            // has none of its own.
            m_ownTitleOpen = name.prefix == m_itemPrefix;
            m_titleMarkup = m_atom ? atomTitleMarkup(reader.attributes()) : TitleText::Markup::LooseHtml;
            break;
        case Field::Link:
            m_linkRel = relOf(reader.attributes());
            readHref(reader.attributes());
            break;
        case Field::Guid:
            m_guidIsPermalink = !sameText(reader.attributes().value("isPermaLink"_L1), "false"_L1);
            break;
        case Field::Date:
        case Field::None:
            break;
        }
        return field;
    }

    // At the end of that element, with its whole text content.
    void close(Field field, QStringView text)
    {
        switch (field) {
        case Field::Title: {
            QString &title = m_ownTitleOpen ? m_ownTitle : m_otherTitle;
            if (title.isEmpty())
                title = TitleText::reduce(text, m_titleMarkup);
            break;
        }
        case Field::Link:
            keepLink(text.trimmed());
            break;
        case Field::Guid:
            if (m_guidIsPermalink)
                keepFirst(m_guidLink, text.trimmed());
            break;
        case Field::Date:
            keepFirst(m_date, text.trimmed());
            break;
        case Field::None:
            break;
        }
    }

    // An empty title means the item is dropped.
    const QString &title() const { return m_ownTitle.isEmpty() ? m_otherTitle : m_ownTitle; }

    // The article: the first alternate (or rel-less) link, by its text or its "href"; else the
    // first link of another rel ("self", "replies" …) but an enclosure, which is a media file
    // and never the article; else a permalink guid.
    const QString &link() const
    {
        if (!m_link.isEmpty())
            return m_link;
        return m_otherHref.isEmpty() ? m_guidLink : m_otherHref;
    }

    const QString &dateText() const { return m_date; }

private:
    static void keepFirst(QString &field, QStringView value)
    {
        if (field.isEmpty() && !value.isEmpty())
            field = value.toString();
    }

    // What a link element's "rel" makes of it.
    enum class LinkRel : quint8 { Article, Other, Enclosure };

    static LinkRel relOf(const QXmlStreamAttributes &attributes)
    {
        const QStringView rel = attributes.value("rel"_L1).trimmed();
        if (rel.isEmpty() || sameText(rel, "alternate"_L1))
            return LinkRel::Article;
        return sameText(rel, "enclosure"_L1) ? LinkRel::Enclosure : LinkRel::Other;
    }

    // The Atom form: a link element with an "href" and an optional "rel".
    void readHref(const QXmlStreamAttributes &attributes) { keepLink(attributes.value("href"_L1)); }

    // An address of the link element being read, as its "href" or its text.
    void keepLink(QStringView address)
    {
        if (m_linkRel == LinkRel::Article)
            keepFirst(m_link, address);
        else if (m_linkRel == LinkRel::Other)
            keepFirst(m_otherHref, address);
    }

    QString m_itemPrefix;
    bool m_atom = false;
    QString m_ownTitle;
    QString m_otherTitle;
    bool m_ownTitleOpen = false;
    TitleText::Markup m_titleMarkup = TitleText::Markup::Text;
    LinkRel m_linkRel = LinkRel::Article;
    QString m_link;
    QString m_otherHref;
    QString m_guidLink;
    bool m_guidIsPermalink = true;
    QString m_date;
};

// One parse of one document, over as many readers as its faults need.
class Reading
{
public:
    Reading(const QString &source, int cap, const QString &feedURL) : m_source(source), m_cap(cap), m_feedURL(feedURL)
    { }

    struct Outcome
    {
        bool capReached = false;
        qsizetype itemStarts = 0; // item and entry start tags met, nested ones included
        QString encoding; // as the XML declaration names it
    };

    Outcome read(QXmlStreamReader &reader)
    {
        // With namespace processing on, an undeclared prefix is a fatal error and the whole
        // feed would give nothing; names are matched by their local part instead.
        reader.setNamespaceProcessing(false);
        reader.setEntityResolver(&m_resolver);

        Outcome outcome;
        int depth = 0;
        int itemDepth = 0; // 0 outside an item
        Field field = Field::None;
        int fieldDepth = 0;
        while (!reader.atEnd()) {
            switch (reader.readNext()) {
            case QXmlStreamReader::StartElement: {
                ++depth;
                const SplitName name = split(reader.qualifiedName());
                if (isItem(name.local)) {
                    // Items do not nest: one that starts inside another (whose end tag was
                    // forgotten, say) replaces it.
                    ++outcome.itemStarts;
                    itemDepth = depth;
                    field = Field::None;
                    m_item.begin(name.prefix, name.local == u"entry");
                } else if (itemDepth != 0 && depth == itemDepth + 1) {
                    field = m_item.open(reader, name);
                    fieldDepth = depth;
                    m_buffer.resize(0); // keeps the capacity for the next field
                }
                break;
            }
            case QXmlStreamReader::StartDocument:
                outcome.encoding = reader.documentEncoding().toString();
                break;
            case QXmlStreamReader::Characters:
                // Plain text and CDATA alike, from the field element and any element in it.
                if (field != Field::None)
                    m_buffer.append(reader.text());
                break;
            case QXmlStreamReader::EndElement:
                if (depth == fieldDepth && field != Field::None) {
                    m_item.close(field, m_buffer);
                    field = Field::None;
                } else if (depth == itemDepth) {
                    itemDepth = 0;
                    if (finishItem()) {
                        outcome.capReached = true;
                        return outcome;
                    }
                }
                --depth;
                break;
            default:
                break;
            }
        }
        return outcome;
    }

    QList<NewsItem> take() { return std::move(m_items); }

private:
    // Whether the cap is reached.
    bool finishItem()
    {
        if (!m_item.title().isEmpty())
            m_items.append(
                NewsItem{m_item.title(), m_source, m_item.link(), FeedDates::parse(m_item.dateText()), m_feedURL});
        return m_items.size() >= m_cap;
    }

    const QString &m_source;
    const int m_cap;
    const QString &m_feedURL;
    HtmlEntityResolver m_resolver;
    ItemFields m_item;
    QString m_buffer;
    QList<NewsItem> m_items;
};

// The document in UTF-8, the encoding a reader assumes for a piece cut from it.
QByteArray asUtf8(const QByteArray &document, QStringView declaredEncoding)
{
    if (QStringConverter::encodingForData(document, u'<') || declaredEncoding.isEmpty() ||
        sameText(declaredEncoding, "utf-8"_L1) || sameText(declaredEncoding, "utf8"_L1))
        return document;
    QStringDecoder decoder(declaredEncoding.toLatin1().constData());
    if (!decoder.isValid())
        return document;
    return QString(decoder(document)).toUtf8();
}

} // namespace

FeedXMLParser::FeedXMLParser(QString source, int cap, QString feedURL)
    : m_source(std::move(source)), m_cap(cap), m_feedURL(std::move(feedURL))
{ }

QList<NewsItem> FeedXMLParser::parse(const QByteArray &document) const
{
    // The byte passes see markup as ASCII bytes, so a document in UTF-16 or UTF-32 goes through
    // them as UTF-8, and is read from its text whatever its declaration names.
    const std::optional<QString> wide = FeedBytes::wideText(document);
    const QByteArray mended = FeedBytes::escapeBareAmpersands(wide ? wide->toUtf8() : document);
    Reading reading(m_source, m_cap, m_feedURL);
    QXmlStreamReader reader;
    if (wide)
        reader.addData(QString::fromUtf8(mended));
    else
        reader.addData(mended);
    const Reading::Outcome whole = reading.read(reader);
    if (whole.capReached || !reader.hasError())
        return reading.take();

    // A fault (a malformed element, a truncated document, an entity limit): the items before
    // it are kept, and reading goes on at the item after the one that broke. Each later item
    // is read on its own, from its start tag to the next item's, so a document broken in
    // every item costs no more than one read of it.
    const QByteArray utf8 = wide ? mended : asUtf8(mended, whole.encoding);
    const QList<qsizetype> starts = FeedBytes::itemStarts(utf8);
    for (qsizetype next = whole.itemStarts; next < starts.size();) {
        const qsizetype at = starts[next];
        const qsizetype end = next + 1 < starts.size() ? starts[next + 1] : utf8.size();
        QXmlStreamReader piece(QByteArray::fromRawData(utf8.constData() + at, end - at));
        const Reading::Outcome outcome = reading.read(piece);
        if (outcome.capReached)
            break;
        next += std::max<qsizetype>(outcome.itemStarts, 1);
    }
    return reading.take();
}

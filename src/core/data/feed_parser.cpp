#include "core/data/feed_parser.h"

#include "core/data/feed_dates.h"

#include <QXmlStreamReader>

#include <utility>

namespace {

// The item fields whose text is collected; the text of every other element is skipped
// without being copied.
enum class Field : quint8 { None, Other, Title, Link, Date };

QStringView localName(QStringView qualifiedName)
{
    const qsizetype colon = qualifiedName.lastIndexOf(u':');
    return colon < 0 ? qualifiedName : qualifiedName.sliced(colon + 1);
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
    if (local == u"pubDate" || local == u"published" || local == u"updated" || local == u"date")
        return Field::Date;
    return Field::Other;
}

// The Atom form of a link: the first link element with a non-empty "href".
QString hrefOf(const QXmlStreamReader &reader)
{
    const QXmlStreamAttributes attributes = reader.attributes();
    for (const QXmlStreamAttribute &attribute : attributes)
        if (attribute.qualifiedName() == u"href")
            return attribute.value().toString();
    return {};
}

} // namespace

FeedXMLParser::FeedXMLParser(QString source, int cap, QString feedURL)
    : m_source(std::move(source)), m_cap(cap), m_feedURL(std::move(feedURL))
{ }

QList<NewsItem> FeedXMLParser::parse(const QByteArray &document) const
{
    QList<NewsItem> items;
    QXmlStreamReader reader(document);
    // With namespace processing on, an undeclared prefix is a fatal error and the whole feed
    // would give nothing; names are matched by their local part instead.
    reader.setNamespaceProcessing(false);

    bool inItem = false;
    QString title;
    QString link;
    QString dateText;
    Field current = Field::None;
    QString buffer;

    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            const QStringView local = localName(reader.qualifiedName());
            if (isItem(local)) {
                inItem = true;
                title.clear();
                link.clear();
                dateText.clear();
            } else if (inItem) {
                current = fieldOf(local);
                buffer.resize(0); // keeps the capacity for the next field
                if (current == Field::Link && link.isEmpty())
                    link = hrefOf(reader);
            }
            break;
        }
        case QXmlStreamReader::Characters:
            // Plain text and CDATA alike.
            if (inItem && current != Field::None && current != Field::Other)
                buffer.append(reader.text());
            break;
        case QXmlStreamReader::EndElement: {
            const QStringView local = localName(reader.qualifiedName());
            if (isItem(local)) {
                inItem = false;
                const QStringView trimmedTitle = QStringView(title).trimmed();
                if (!trimmedTitle.isEmpty())
                    items.append(
                        NewsItem{trimmedTitle.toString(), m_source, link, FeedDates::parse(dateText), m_feedURL});
                if (items.size() >= m_cap)
                    return items;
            } else if (inItem) {
                // Only a leaf's own text reaches here: a nested element's end empties the
                // buffer, so text after it in the same parent is not collected.
                const QStringView value = QStringView(buffer).trimmed();
                switch (fieldOf(local)) {
                case Field::Title:
                    if (title.isEmpty())
                        title = value.toString();
                    break;
                case Field::Link:
                    if (link.isEmpty())
                        link = value.toString();
                    break;
                case Field::Date:
                    if (dateText.isEmpty())
                        dateText = value.toString();
                    break;
                case Field::None:
                case Field::Other:
                    break;
                }
                current = Field::None;
                buffer.resize(0);
            }
            break;
        }
        default:
            break;
        }
    }
    // A fatal error (malformed or truncated document, an entity limit) ends the loop; what
    // was completed before it stays.
    return items;
}

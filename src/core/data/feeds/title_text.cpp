#include "core/data/feeds/title_text.h"

#include "core/data/feeds/html_entities.h"

#include <algorithm>
#include <optional>
#include <string_view>

namespace {

using TitleText::Markup;

// Elements whose tags part the text around them.
constexpr std::u16string_view blockElements[] = {
    u"article", u"blockquote", u"br", u"dd", u"div", u"dl", u"dt",  u"footer",  u"h1",    u"h2", u"h3", u"h4", u"h5",
    u"h6",      u"header",     u"hr", u"li", u"ol",  u"p",  u"pre", u"section", u"table", u"td", u"th", u"tr", u"ul",
};

// Inline elements whose tags are dropped from loose titles.
constexpr std::u16string_view inlineElements[] = {
    u"a",      u"abbr", u"acronym", u"b",     u"bdi",   u"bdo",  u"big", u"cite", u"code", u"del",   u"dfn",  u"em",
    u"font",   u"i",    u"img",     u"ins",   u"kbd",   u"mark", u"q",   u"s",    u"samp", u"small", u"span", u"strike",
    u"strong", u"sub",  u"sup",     u"tbody", u"thead", u"time", u"tt",  u"u",    u"var",  u"wbr",
};

bool isAsciiLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool isAsciiAlnum(QChar c)
{
    return isAsciiLetter(c) || (c >= u'0' && c <= u'9');
}

bool isControl(char32_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

// Whether a character that is no white space and no surrogate stays out of shown text.
bool isHidden(char32_t c)
{
    return isControl(c) || c == 0xFFFE || c == 0xFFFF;
}

template<std::size_t N>
bool among(const QString &lowerName, const std::u16string_view (&names)[N])
{
    const std::u16string_view name(QStringView(lowerName).utf16(), std::size_t(lowerName.size()));
    return std::find(std::begin(names), std::end(names), name) != std::end(names);
}

// Writes characters with every run of white space made one space, leading and trailing
// runs dropped, into a buffer as long as the input: nothing written is ever longer than what it
// stands for.
class Collapser
{
public:
    explicit Collapser(qsizetype capacity) : m_out(capacity, Qt::Uninitialized), m_data(m_out.data()) { }

    void space() { m_pendingSpace = m_size > 0; }

    void put(QChar c)
    {
        if (c.isSpace())
            return space();
        if (isHidden(c.unicode()) || c.isSurrogate())
            return;
        flush();
        m_data[m_size++] = c;
    }

    void put(char32_t codePoint)
    {
        if (QChar::requiresSurrogates(codePoint)) {
            flush();
            m_data[m_size++] = QChar(QChar::highSurrogate(codePoint));
            m_data[m_size++] = QChar(QChar::lowSurrogate(codePoint));
        } else {
            put(QChar(char16_t(codePoint)));
        }
    }

    QString take()
    {
        m_out.truncate(m_size);
        return std::move(m_out);
    }

private:
    void flush()
    {
        if (m_pendingSpace)
            m_data[m_size++] = u' ';
        m_pendingSpace = false;
    }

    QString m_out;
    QChar *m_data;
    qsizetype m_size = 0;
    bool m_pendingSpace = false;
};

// End (one past ">") of a tag starting at text[at], skipping ">" inside quoted attribute
// values; -1 when the tag is not closed.
qsizetype tagEnd(QStringView text, qsizetype at)
{
    QChar quote;
    for (qsizetype i = at + 1; i < text.size(); ++i) {
        const QChar c = text[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u'>') {
            return i + 1;
        }
    }
    return -1;
}

struct Tag
{
    qsizetype end; // one past ">"
    bool parts; // a block element's tag, which separates words
};

// The markup at text[at] ("<…"), if the mode drops it.
std::optional<Tag> tagAt(QStringView text, qsizetype at, Markup markup)
{
    const QStringView rest = text.sliced(at);
    if (rest.startsWith(u"<!--")) {
        const qsizetype close = text.indexOf(u"-->", at + 4);
        if (close < 0)
            return std::nullopt;
        return Tag{close + 3, false};
    }
    qsizetype nameStart = at + 1;
    if (nameStart < text.size() && text[nameStart] == u'/')
        ++nameStart;
    qsizetype nameEnd = nameStart;
    while (nameEnd < text.size() && isAsciiAlnum(text[nameEnd]))
        ++nameEnd;
    const bool named = nameEnd > nameStart && isAsciiLetter(text[nameStart]);
    const QString name = text.sliced(nameStart, nameEnd - nameStart).toString().toLower();

    if (markup == Markup::Html) {
        // A declaration or processing instruction goes too.
        const bool other = nameStart == at + 1 && rest.size() > 1 && (rest[1] == u'!' || rest[1] == u'?');
        if (!named && !other)
            return std::nullopt;
    } else {
        if (!named || (!among(name, blockElements) && !among(name, inlineElements)))
            return std::nullopt;
        // "<b>", "<b/>", "<b class=…>", never "<bold>".
        if (nameEnd >= text.size() || !(text[nameEnd] == u'>' || text[nameEnd] == u'/' || text[nameEnd].isSpace()))
            return std::nullopt;
    }
    const qsizetype end = tagEnd(text, at);
    if (end < 0)
        return std::nullopt;
    return Tag{end, among(name, blockElements)};
}

} // namespace

QString TitleText::reduce(QStringView text, Markup markup)
{
    Collapser out(text.size());
    const bool markedUp = markup != Markup::Text;
    for (qsizetype i = 0; i < text.size();) {
        const QChar c = text[i];
        if (markedUp && c == u'<') {
            if (const auto tag = tagAt(text, i, markup)) {
                if (tag->parts)
                    out.space();
                i = tag->end;
                continue;
            }
        } else if (markedUp && c == u'&') {
            if (const auto decoded = HtmlEntities::referenceAt(text, i)) {
                out.put(decoded->codePoint);
                i += decoded->length;
                continue;
            }
        } else if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            out.put(QChar::surrogateToUcs4(c, text[i + 1]));
            i += 2;
            continue;
        }
        out.put(c); // a surrogate standing alone is dropped there
        ++i;
    }
    return out.take();
}

QString TitleText::printable(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isSurrogate()) {
            if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
                out.append(c);
                out.append(text[++i]);
            }
        } else if (isControl(c.unicode()) && c.isSpace()) {
            out.append(u' ');
        } else if (!isHidden(c.unicode())) {
            out.append(c);
        }
    }
    return out;
}

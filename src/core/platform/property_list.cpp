/*
 * Reads an XML property list into a QVariantMap and writes such a map back, with helpers that
 * compare values and check text. Reader pulls tokens from QXmlStreamReader and descends through
 * readRoot, readDict, readArray and readValue, which hands the text of scalars to the parse
 * functions; the first error is kept in m_error while empty optionals carry the failure upwards.
 * Writer walks the map in the other direction and clears m_ok at a value it cannot store, which
 * makes serialize return nothing. Both count the root dictionary as depth 1 and refuse to go past
 * maxDepth.
 */
#include "core/platform/property_list.h"

#include "core/platform/number_format.h"

#include <QDateTime>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

using namespace Qt::StringLiterals;

namespace PropertyList {

namespace {

constexpr auto doctype = "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                         "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">"_L1;

// The four characters that XML itself counts as white space, a narrower set than QChar::isSpace.
bool isXmlSpace(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

// How many UTF-16 units at `i` form one character that XML can carry; 0 when the unit there
// is one it cannot.
qsizetype representableAt(QStringView text, qsizetype i)
{
    const char16_t c = text[i].unicode();
    // Of the control characters below 0x20, XML 1.0 allows tab, line feed and carriage return.
    if (c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r')
        return 0;
    if (c == 0xfffe || c == 0xffff)
        return 0;
    // A high surrogate counts just when its low half follows: U+1F600 is stored as 0xD83D 0xDE00
    // and gives 2. Callers step over both units of a pair, so a low surrogate found at `i` has no
    // partner and gives 0.
    if (QChar::isHighSurrogate(c))
        return i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode()) ? 2 : 0;
    return QChar::isLowSurrogate(c) ? 0 : 1;
}

// ---- scalars: text → value ----

std::optional<qint64> parseInteger(QStringView text)
{
    text = text.trimmed();
    qsizetype start = 0;
    if (!text.isEmpty() && (text.front() == u'+' || text.front() == u'-'))
        start = 1;
    // Turns away empty text and a lone sign, so text.front() below has a character to look at.
    if (start == text.size())
        return std::nullopt;
    for (qsizetype i = start; i < text.size(); ++i)
        if (text[i] < u'0' || text[i] > u'9')
            return std::nullopt;
    // std::from_chars accepts a minus but no plus, so "+5" is handed over as "5" and "-5" as it
    // is. The loop above has left nothing but ASCII, so the conversion to Latin-1 loses nothing.
    const QByteArray latin = text.mid(text.front() == u'+' ? 1 : 0).toLatin1();
    qint64 value = 0;
    const auto [end, ec] = std::from_chars(latin.constData(), latin.constData() + latin.size(), value);
    // A number outside the qint64 range, such as 9223372036854775808, ends here as an error and is
    // not clamped.
    if (ec != std::errc() || end != latin.constData() + latin.size())
        return std::nullopt;
    return value;
}

std::optional<double> parseReal(QStringView text)
{
    text = text.trimmed();
    // The special names are matched without regard to case. They include "+infinity" and
    // "-infinity", the spellings that formatReal writes.
    const QString lower = text.toString().toLower();
    constexpr double infinity = std::numeric_limits<double>::infinity();
    if (lower == "nan"_L1)
        return std::numeric_limits<double>::quiet_NaN();
    if (lower == "inf"_L1 || lower == "+inf"_L1 || lower == "infinity"_L1 || lower == "+infinity"_L1)
        return infinity;
    if (lower == "-inf"_L1 || lower == "-infinity"_L1)
        return -infinity;

    // std::from_chars takes no '+' sign of its own.
    const QStringView digits = text.startsWith(u'+') ? text.mid(1) : text;
    // With the plus taken off, "+-5" would otherwise be read as -5.
    if (digits.isEmpty() || (text.startsWith(u'+') && (digits.front() == u'+' || digits.front() == u'-')))
        return std::nullopt;
    // std::from_chars would also take spellings of infinity and NaN that the comparisons above do
    // not list. This filter keeps them out and leaves plain ASCII for the conversion below.
    for (QChar c : digits)
        if (!((c >= u'0' && c <= u'9') || c == u'.' || c == u'e' || c == u'E' || c == u'+' || c == u'-'))
            return std::nullopt;
    const QByteArray latin = digits.toLatin1();
    double value = 0;
    const auto [end, ec] = std::from_chars(latin.constData(), latin.constData() + latin.size(), value);
    // The number must use up the whole text: for "1.5.2" the parser stops after "1.5", so it is
    // refused. A value too large for a double, such as "1e999", is refused as well.
    if (ec != std::errc() || end != latin.constData() + latin.size())
        return std::nullopt;
    return value;
}

// "yyyy-MM-ddTHH:mm:ssZ" or "yyyy-MM-ddTHH:mm:ss.zzzZ" (one to three fraction digits).
std::optional<QDateTime> parseDate(QStringView text)
{
    text = text.trimmed();
    // Reads `count` digits starting at `from`, or gives -1 if one of them is not an ASCII digit.
    // It does not check the bounds, so the size test below has to come before the first call.
    const auto number = [&](qsizetype from, qsizetype count) -> int {
        int value = 0;
        for (qsizetype i = from; i < from + count; ++i) {
            if (text[i] < u'0' || text[i] > u'9')
                return -1;
            value = value * 10 + (text[i].unicode() - u'0');
        }
        return value;
    };
    // The length is tested first because the other conditions index fixed positions. Without a
    // fraction the text has 20 characters, with three fraction digits 24.
    if (text.size() < 20 || text.size() > 24 || text.back() != u'Z' || text[4] != u'-' || text[7] != u'-' ||
        text[10] != u'T' || text[13] != u':' || text[16] != u':')
        return std::nullopt;
    int millisecond = 0;
    if (text.size() > 20) {
        // The 21 characters taken off are the 19 of date and time, the point and the Z, so
        // "2024-01-31T10:00:00.5Z" with its 22 leaves one digit.
        const qsizetype fraction = text.size() - 21;
        if (text[19] != u'.' || fraction < 1)
            return std::nullopt;
        millisecond = number(20, fraction);
        if (millisecond < 0)
            return std::nullopt;
        // Scales a short fraction up to milliseconds: ".5" is read as 5 and becomes 500, ".25"
        // becomes 250.
        for (qsizetype i = fraction; i < 3; ++i)
            millisecond *= 10;
    }
    // number() gives -1 for a non-digit, and QDate takes negative years: check before use.
    const int year = number(0, 4), month = number(5, 2), day = number(8, 2);
    const int hour = number(11, 2), minute = number(14, 2), second = number(17, 2);
    if (year < 1 || month < 0 || day < 0 || hour < 0 || minute < 0 || second < 0)
        return std::nullopt;
    // The digits alone do not make a date: 30 February and hour 24 get this far and are refused by
    // QDate and QTime.
    const QDate date(year, month, day);
    if (!date.isValid() || !QTime::isValid(hour, minute, second, millisecond))
        return std::nullopt;
    return QDateTime(date, QTime(hour, minute, second, millisecond), Qt::UTC);
}

// Decodes Base64 strictly, apart from white space, which files use to break long data into lines.
// It is taken out first because the decoder is told to stop at any character that is not Base64.
std::optional<QByteArray> parseData(QStringView text)
{
    QByteArray compact;
    compact.reserve(text.size());
    for (QChar c : text) {
        if (isXmlSpace(c))
            continue;
        // Tested before the cast to char, which would cut a wider character down to some other
        // byte that might pass as Base64.
        if (c.unicode() > 0x7f)
            return std::nullopt;
        compact.append(char(c.unicode()));
    }
    auto result = QByteArray::fromBase64Encoding(compact, QByteArray::AbortOnBase64DecodingErrors);
    if (!result)
        return std::nullopt;
    return std::move(result.decoded);
}

// ---- the reader ----

class Reader
{
public:
    explicit Reader(const QByteArray &bytes) : m_xml(bytes) { }

    // Can be called once per Reader, since reading uses up the stream. On success the result also
    // carries the number of characters that writable replaced.
    ParseResult run()
    {
        auto root = readRoot();
        if (!root)
            return {std::nullopt, m_error.isEmpty() ? u"unreadable property list"_s : m_error};
        return {std::move(root), {}, m_replaced};
    }

private:
    // Failed means that fail has already recorded the error, so callers return an empty optional
    // without adding a message.
    enum class Token { Start, End, Failed };

    // Accepts exactly one dictionary inside <plist>. An error found after that dictionary still
    // rejects the file, although the values have been read by then.
    std::optional<QVariantMap> readRoot()
    {
        if (next() != Token::Start)
            return fail(u"no root element"_s);
        if (m_xml.qualifiedName() != "plist"_L1)
            return fail(u"the root element is <%1>, not <plist>"_s.arg(m_xml.qualifiedName()));
        const Token first = next();
        if (first == Token::Failed)
            return std::nullopt;
        if (first == Token::End)
            return fail(u"the property list holds no value"_s);
        if (m_xml.qualifiedName() != "dict"_L1)
            return fail(u"the root value is <%1>, not a dictionary"_s.arg(m_xml.qualifiedName()));
        auto root = readDict(1);
        if (!root)
            return std::nullopt;
        // readDict has consumed the closing tag of the root dictionary, so the next tag has to be
        // the one that closes <plist>.
        const Token after = next();
        if (after == Token::Failed)
            return std::nullopt;
        if (after == Token::Start)
            return fail(u"more than one value in <plist>"_s);
        // Only comments and processing instructions may follow; the XML reader rejects the rest.
        while (!m_xml.atEnd())
            m_xml.readNext();
        if (m_xml.hasError())
            return fail(m_xml.errorString());
        return root;
    }

    // Moves to the next start or end tag, skipping comments, processing instructions, the
    // document type and white space. Text or an unresolved entity there is an error.
    Token next()
    {
        while (true) {
            switch (m_xml.readNext()) {
            case QXmlStreamReader::StartElement:
                return Token::Start;
            case QXmlStreamReader::EndElement:
                return Token::End;
            case QXmlStreamReader::Characters:
                if (m_xml.isWhitespace())
                    continue;
                fail(u"unexpected text"_s);
                return Token::Failed;
            case QXmlStreamReader::EntityReference:
                fail(u"unresolved entity &%1;"_s.arg(m_xml.name()));
                return Token::Failed;
            // This is called while an element is still due to open or close, so the end of the
            // document is an error here. The XML reader may have no message for it, hence the text
            // supplied.
            case QXmlStreamReader::Invalid:
            case QXmlStreamReader::EndDocument:
                fail(m_xml.hasError() ? m_xml.errorString() : u"premature end of document"_s);
                return Token::Failed;
            default:
                continue;
            }
        }
    }

    // The text of the current element up to its end tag; a child element is an error.
    std::optional<QString> readText()
    {
        // Copied because the reader's current name changes once a child element is met, and the
        // error message needs both names.
        const QString element = m_xml.qualifiedName().toString();
        QString text;
        while (true) {
            switch (m_xml.readNext()) {
            case QXmlStreamReader::Characters:
                // The text of one element can arrive in several pieces, for example around a
                // comment, which the default case skips: "a", a comment and "b" read as "ab".
                text += m_xml.text();
                continue;
            case QXmlStreamReader::EndElement:
                return writable(std::move(text));
            case QXmlStreamReader::StartElement:
                return fail(u"unexpected <%1> inside <%2>"_s.arg(m_xml.qualifiedName(), element));
            case QXmlStreamReader::EntityReference:
                return fail(u"unresolved entity &%1;"_s.arg(m_xml.name()));
            case QXmlStreamReader::Invalid:
            case QXmlStreamReader::EndDocument:
                return fail(m_xml.hasError() ? m_xml.errorString() : u"premature end of document"_s);
            default:
                continue;
            }
        }
    }

    // The text with U+FFFD for each code unit XML cannot carry. The XML reader refuses such
    // characters written as they are or as references, but a file in UTF-7, UTF-16 or CESU-8
    // can still encode a lone surrogate, which it passes on: kept, it would make every later
    // write of the file fail.
    QString writable(QString text)
    {
        if (isRepresentable(text))
            return text;
        QString kept;
        kept.reserve(text.size());
        for (qsizetype i = 0; i < text.size();) {
            const qsizetype length = representableAt(text, i);
            if (length == 0) {
                kept.append(QChar::ReplacementCharacter);
                // One replacement character stands for one code unit, so two lone surrogates in a
                // row count as two.
                ++m_replaced;
                ++i;
            } else {
                kept.append(QStringView(text).sliced(i, length));
                i += length;
            }
        }
        return kept;
    }

    // The value whose start tag is the current token.
    std::optional<QVariant> readValue(int depth)
    {
        const QString name = m_xml.qualifiedName().toString();
        if (name == "dict"_L1) {
            // A container lies one level below the one that holds it. readDict and readArray test
            // that depth on entry, which bounds the recursion for a deeply nested file.
            auto map = readDict(depth + 1);
            return map ? std::optional<QVariant>(QVariant(std::move(*map))) : std::nullopt;
        }
        if (name == "array"_L1) {
            auto list = readArray(depth + 1);
            return list ? std::optional<QVariant>(QVariant(std::move(*list))) : std::nullopt;
        }
        if (name == "key"_L1)
            return fail(u"<key> outside a dictionary"_s);
        static const QStringList scalars{u"string"_s, u"integer"_s, u"real"_s, u"true"_s,
                                         u"false"_s,  u"data"_s,    u"date"_s};
        // Tested before the text is read, so that an unknown element is reported by its own name
        // and not through whatever child it happens to contain.
        if (!scalars.contains(name))
            return fail(u"unknown element <%1>"_s.arg(name));
        const auto text = readText();
        if (!text)
            return std::nullopt;
        // A string keeps its white space as it stands, whereas the numbers and dates below are
        // trimmed by their parse functions.
        if (name == "string"_L1)
            return QVariant(*text);
        // An empty element gives a start and an end tag like any other, so its text is simply
        // empty. White space between separate tags is let through.
        if (name == "true"_L1 || name == "false"_L1) {
            if (!text->trimmed().isEmpty())
                return fail(u"text inside <%1/>"_s.arg(name));
            return QVariant(name == "true"_L1);
        }
        if (name == "integer"_L1) {
            if (auto value = parseInteger(*text))
                return QVariant(*value);
            return fail(u"bad integer \"%1\""_s.arg(text->left(40)));
        }
        if (name == "real"_L1) {
            if (auto value = parseReal(*text))
                return QVariant(*value);
            return fail(u"bad real \"%1\""_s.arg(text->left(40)));
        }
        if (name == "data"_L1) {
            if (auto value = parseData(*text))
                return QVariant(std::move(*value));
            return fail(u"bad Base64 data"_s);
        }
        // The list of scalar names leaves <date> as the only element that can get here.
        if (auto value = parseDate(*text))
            return QVariant(*value);
        return fail(u"bad date \"%1\""_s.arg(text->left(40)));
    }

    // Expects the start tag of the dictionary to be the current token and returns with its end tag
    // current, so the caller can go straight on to the next one. Between the two, keys and values
    // must alternate.
    std::optional<QVariantMap> readDict(int depth)
    {
        if (depth > maxDepth)
            return fail(u"nesting deeper than %1"_s.arg(maxDepth));
        QVariantMap map;
        while (true) {
            const Token token = next();
            if (token == Token::Failed)
                return std::nullopt;
            if (token == Token::End)
                return map;
            if (m_xml.qualifiedName() != "key"_L1)
                return fail(u"<%1> where a <key> belongs"_s.arg(m_xml.qualifiedName()));
            auto key = readText();
            if (!key)
                return std::nullopt;
            const Token valueToken = next();
            if (valueToken == Token::Failed)
                return std::nullopt;
            // The end tag here is that of the dictionary itself, met where the value of the last
            // key should be.
            if (valueToken == Token::End)
                return fail(u"key \"%1\" without a value"_s.arg(key->left(40)));
            auto value = readValue(depth);
            if (!value)
                return std::nullopt;
            // When a key occurs twice, the later value replaces the earlier one.
            map.insert(*key, std::move(*value));
        }
    }

    // Keeps the same contract as readDict: entered on the start tag, left on the end tag. An empty
    // array gives an empty list, not a failure.
    std::optional<QVariantList> readArray(int depth)
    {
        if (depth > maxDepth)
            return fail(u"nesting deeper than %1"_s.arg(maxDepth));
        QVariantList list;
        while (true) {
            const Token token = next();
            if (token == Token::Failed)
                return std::nullopt;
            if (token == Token::End)
                return list;
            auto value = readValue(depth);
            if (!value)
                return std::nullopt;
            list.append(std::move(*value));
        }
    }

    // Records the first error with its position; converts to any empty optional.
    struct Failure
    {
        // Lets functions with different optional result types end alike in a return of fail's
        // result.
        template<typename T>
        operator std::optional<T>() const
        {
            return std::nullopt;
        }
    };
    Failure fail(const QString &message)
    {
        // The first error is the one nearest the cause, so later ones do not replace it. Message,
        // line and column go into a single arg call, so that a "%2" in text quoted from the file
        // is not taken for a placeholder.
        if (m_error.isEmpty())
            m_error = u"%1 (line %2, column %3)"_s.arg(message, NumberFormat::integer(m_xml.lineNumber()),
                                                       NumberFormat::integer(m_xml.columnNumber()));
        return {};
    }

    QXmlStreamReader m_xml;
    QString m_error;
    // Counts code units replaced anywhere in the file, in keys as well as in values.
    qsizetype m_replaced = 0;
};

// ---- the writer ----

QString formatDate(const QDateTime &value)
{
    // The text ends in Z, so the fields must be taken from the UTC form of the value. The caller
    // has to make sure the year has at most four digits, the width that parseDate expects.
    const QDateTime utc = value.toUTC();
    const QDate date = utc.date();
    const QTime time = utc.time();
    const auto two = [](int n) { return u"%1"_s.arg(n, 2, 10, QChar(u'0')); };
    QString text =
        u"%1-%2-%3T%4:%5:%6"_s.arg(u"%1"_s.arg(date.year(), 4, 10, QChar(u'0')), two(date.month()), two(date.day()),
                                   two(time.hour()), two(time.minute()), two(time.second()));
    // A fraction is written just when there is one, and padded to three digits: 50 ms become
    // ".050", which parseDate reads back as 50.
    if (time.msec() != 0)
        text += u".%1"_s.arg(time.msec(), 3, 10, QChar(u'0'));
    return text + u'Z';
}

// The infinities are spelled differently here than in NumberFormat, which writes "inf" and "-inf";
// parseReal understands both forms.
QString formatReal(double value)
{
    if (std::isnan(value))
        return u"nan"_s;
    if (std::isinf(value))
        return value > 0 ? u"+infinity"_s : u"-infinity"_s;
    return NumberFormat::shortest(value);
}

// Streams a tree of values into the byte array as XML. m_ok starts true and is never set back once
// cleared, and the loops stop when they see it cleared. What has been written up to then is
// incomplete and must be thrown away, as serialize does.
class Writer
{
public:
    explicit Writer(QByteArray *out) : m_xml(out)
    {
        m_xml.setAutoFormatting(true);
        m_xml.setAutoFormattingIndent(-1); // tabs, as the platform writes them
    }

    bool write(const QVariantMap &root)
    {
        m_xml.writeStartDocument();
        m_xml.writeDTD(doctype);
        m_xml.writeStartElement(u"plist"_s);
        m_xml.writeAttribute(u"version"_s, u"1.0"_s);
        writeDict(root, 1);
        m_xml.writeEndElement();
        m_xml.writeEndDocument();
        // m_ok tells of values that have no form in a property list, hasError of trouble in the
        // XML stream itself; either one spoils the output.
        return m_ok && !m_xml.hasError();
    }

private:
    // Text as character data, with carriage returns as references: an XML reader folds a
    // literal one into a line feed.
    void writeText(const QString &element, const QString &text)
    {
        if (!isRepresentable(text)) {
            m_ok = false;
            return;
        }
        m_xml.writeStartElement(element);
        // Splitting "a\rb" gives two parts, and a reference goes before each part but the first,
        // so the output is a&#13;b. A carriage return at either end leaves an empty part, which
        // adds no characters of its own.
        const auto parts = QStringView(text).split(u'\r');
        for (qsizetype i = 0; i < parts.size(); ++i) {
            if (i > 0)
                m_xml.writeEntityReference(u"#13"_s);
            if (!parts[i].isEmpty())
                m_xml.writeCharacters(parts[i].toString());
        }
        m_xml.writeEndElement();
    }

    void writeDict(const QVariantMap &map, int depth)
    {
        // The same limit as in readDict, so the nesting of a written file is never too deep for
        // the reader.
        if (depth > maxDepth) {
            m_ok = false;
            return;
        }
        m_xml.writeStartElement(u"dict"_s);
        for (auto it = map.cbegin(); it != map.cend() && m_ok; ++it) {
            writeText(u"key"_s, it.key());
            writeValue(it.value(), depth);
        }
        m_xml.writeEndElement();
    }

    // Takes the very types that readValue produces. Others, such as int, float or QStringList, end
    // in the default case and make the whole write fail, so values have to be brought to these
    // types beforehand; Plist::normalized does that.
    void writeValue(const QVariant &value, int depth)
    {
        switch (value.typeId()) {
        case QMetaType::Bool:
            m_xml.writeEmptyElement(value.toBool() ? u"true"_s : u"false"_s);
            return;
        case QMetaType::LongLong:
            m_xml.writeTextElement(u"integer"_s, NumberFormat::integer(value.toLongLong()));
            return;
        case QMetaType::Double:
            m_xml.writeTextElement(u"real"_s, formatReal(value.toDouble()));
            return;
        case QMetaType::QString:
            writeText(u"string"_s, value.toString());
            return;
        case QMetaType::QByteArray:
            m_xml.writeTextElement(u"data"_s, QString::fromLatin1(value.toByteArray().toBase64()));
            return;
        case QMetaType::QDateTime: {
            const QDateTime date = value.toDateTime();
            // An invalid date is given year 0, so it is refused together with years that do not
            // fit in four digits.
            const int year = date.isValid() ? date.toUTC().date().year() : 0;
            if (year < 1 || year > 9999) {
                m_ok = false;
                return;
            }
            m_xml.writeTextElement(u"date"_s, formatDate(date));
            return;
        }
        case QMetaType::QVariantList: {
            // `depth` is the level of the container that holds this value, so the array itself
            // lies one deeper. For dictionaries writeDict makes the same test on entry.
            if (depth + 1 > maxDepth) {
                m_ok = false;
                return;
            }
            m_xml.writeStartElement(u"array"_s);
            const QVariantList list = value.toList();
            for (auto it = list.cbegin(); it != list.cend() && m_ok; ++it)
                writeValue(*it, depth + 1);
            m_xml.writeEndElement();
            return;
        }
        case QMetaType::QVariantMap:
            writeDict(value.toMap(), depth + 1);
            return;
        default:
            m_ok = false;
        }
    }

    QXmlStreamWriter m_xml;
    bool m_ok = true;
};

// Two NaNs count as identical, though == says otherwise. Other values are compared by their bytes,
// which tells 0.0 from -0.0 where == does not.
bool identicalReals(double a, double b)
{
    if (std::isnan(a) || std::isnan(b))
        return std::isnan(a) && std::isnan(b);
    return std::memcmp(&a, &b, sizeof a) == 0;
}

} // namespace

ParseResult parse(const QByteArray &bytes)
{
    return Reader(bytes).run();
}

// Gives the complete document or nothing; output cut short by a value that cannot be stored never
// reaches the caller.
std::optional<QByteArray> serialize(const QVariantMap &root)
{
    QByteArray out;
    Writer writer(&out);
    if (!writer.write(root))
        return std::nullopt;
    return out;
}

bool isRepresentable(QStringView text)
{
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype length = representableAt(text, i);
        if (length == 0)
            return false;
        // Steps by whole characters, so the low half of a valid pair is not looked at on its own.
        i += length;
    }
    return true;
}

// Leaves out the code units that XML cannot carry, where Reader::writable puts U+FFFD in their
// place.
QString representable(QStringView text)
{
    if (isRepresentable(text))
        return text.toString();
    QString kept;
    kept.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype length = representableAt(text, i);
        kept.append(text.mid(i, length));
        // A unit that cannot be carried has length 0: nothing is appended for it, and the minimum
        // of 1 steps over it. Without that minimum the loop would never end.
        i += std::max<qsizetype>(length, 1);
    }
    return kept;
}

bool identical(const QVariant &a, const QVariant &b)
{
    if (a.typeId() != b.typeId())
        return false;
    switch (a.typeId()) {
    case QMetaType::Double:
        return identicalReals(a.toDouble(), b.toDouble());
    case QMetaType::Float:
        return identicalReals(a.toFloat(), b.toFloat());
    case QMetaType::QDateTime:
        // QDateTime's == compares moments, so the same instant in local time and in UTC would pass
        // without the second test.
        return a.toDateTime() == b.toDateTime() && a.toDateTime().timeSpec() == b.toDateTime().timeSpec();
    case QMetaType::QVariantList: {
        const QVariantList x = a.toList(), y = b.toList();
        // With both end iterators given, std::equal also returns false for lists of different
        // length.
        return std::equal(x.cbegin(), x.cend(), y.cbegin(), y.cend(), identical);
    }
    case QMetaType::QVariantMap: {
        const QVariantMap x = a.toMap(), y = b.toMap();
        if (x.size() != y.size())
            return false;
        // Maps iterate in key order, so equal maps run in step. The sizes have been compared
        // already, so `j` needs no end test of its own.
        for (auto i = x.cbegin(), j = y.cbegin(); i != x.cend(); ++i, ++j)
            if (i.key() != j.key() || !identical(i.value(), j.value()))
                return false;
        return true;
    }
    default:
        return a == b;
    }
}

} // namespace PropertyList

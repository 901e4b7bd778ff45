/*
 * Works on a feed document before it is parsed: escapes ampersands that start no reference, finds
 * the byte offsets of item tags, and decodes text in wide encodings. The first two scan forwards
 * and use nextSection() to pass over comments, CDATA and processing instructions, where "&" and
 * "<" are plain text. They compare single bytes, which suits UTF-8 because its multi-byte
 * characters contain no ASCII bytes.
 */
#include "core/data/feeds/feed_bytes.h"

#include <QByteArrayView>
#include <QStringConverter>

namespace {

bool isNameStart(uchar c)
{
    // Any byte from 0x80 up counts as part of a name, so a multi-byte UTF-8 letter passes without
    // being decoded.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' || c >= 0x80;
}

bool isNameChar(uchar c)
{
    return isNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

int hexValue(uchar c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool isXmlChar(quint32 c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
        (c >= 0x10000 && c <= 0x10FFFF);
}

// Whether the "&" at data[at] starts a reference an XML reader accepts.
bool startsReference(QByteArrayView data, qsizetype at)
{
    qsizetype i = at + 1;
    const qsizetype n = data.size();
    if (i < n && data[i] == '#') {
        ++i;
        const bool hex = i < n && data[i] == 'x';
        if (hex)
            ++i;
        const qsizetype digitsStart = i;
        quint32 value = 0;
        for (; i < n && data[i] != ';'; ++i) {
            const int digit = hexValue(uchar(data[i]));
            // At most eight digits keeps the value within 32 bits: FFFFFFFF in hexadecimal,
            // 99,999,999 in decimal.
            if (digit < 0 || (!hex && digit > 9) || i - digitsStart >= 8)
                return false;
            value = value * (hex ? 16 : 10) + quint32(digit);
        }
        // Needs the semicolon, at least one digit and a character XML allows. "&#38;" gives 3 * 10
        // + 8 = 38 and passes; "&#;" and "&#0;" do not.
        return i < n && i > digitsStart && isXmlChar(value);
    }
    if (i >= n || !isNameStart(uchar(data[i])))
        return false;
    while (i < n && isNameChar(uchar(data[i])))
        ++i;
    // The name must run straight to a semicolon: in "a&b=1" it stops at "=", so that ampersand is
    // bare.
    return i < n && data[i] == ';';
}

// A section whose text the reader takes as it stands: "<!--…-->", "<![CDATA[…]]>", "<?…?>".
struct Section
{
    qsizetype start = -1;
    qsizetype end = -1; // one past its close; the document's size when unclosed
};

// The first such section starting at or after from, or start -1.
Section nextSection(QByteArrayView data, qsizetype from)
{
    // The size check keeps rest[1] below within bounds when "<" is the last byte.
    for (qsizetype lt = data.indexOf('<', from); lt >= 0 && lt + 1 < data.size(); lt = data.indexOf('<', lt + 1)) {
        const QByteArrayView rest = data.sliced(lt);
        QByteArrayView open;
        QByteArrayView close;
        if (rest.startsWith("<!--"))
            open = "<!--", close = "-->";
        else if (rest.startsWith("<![CDATA["))
            open = "<![CDATA[", close = "]]>";
        else if (rest[1] == '?')
            open = "<?", close = "?>";
        else
            continue;
        // The search starts after the opener, so the dashes of "<!--" cannot also serve as its
        // close.
        const qsizetype found = data.indexOf(close, lt + open.size());
        return {lt, found < 0 ? data.size() : found + close.size()};
    }
    return {};
}

} // namespace

QByteArray FeedBytes::escapeBareAmpersands(const QByteArray &document)
{
    const QByteArrayView data(document);
    QByteArray mended;
    qsizetype copied = 0; // data before this is in mended already
    // Sections are looked up only when a bare "&" needs them, and only forwards.
    qsizetype sectionsFrom = 0;
    Section section;
    bool sectionKnown = false;

    for (qsizetype amp = data.indexOf('&'); amp >= 0; amp = data.indexOf('&', amp + 1)) {
        if (startsReference(data, amp))
            continue;
        // Moves on to the first section that ends after this ampersand. The section is kept for
        // the next ampersand, so no part of the document is searched for sections twice.
        while (true) {
            if (!sectionKnown) {
                section = nextSection(data, sectionsFrom);
                sectionKnown = true;
            }
            if (section.start < 0 || section.end > amp)
                break;
            sectionsFrom = section.end;
            sectionKnown = false;
        }
        // The section is known to end after amp, so starting before it means amp lies inside. In
        // "<!--a&b-->" the section is 0 to 10 and amp is 5.
        if (section.start >= 0 && section.start < amp)
            continue; // inside a comment, CDATA section or processing instruction
        if (mended.isEmpty())
            mended.reserve(document.size() + 64);
        // The copy includes the "&" itself, so only "amp;" has to follow. "a & b" is built from "a
        // &", "amp;" and " b".
        mended.append(data.sliced(copied, amp + 1 - copied));
        mended.append("amp;");
        copied = amp + 1;
    }
    // Any escape sets `copied` to at least 1, so 0 means nothing changed and the input can be
    // returned without a copy.
    if (copied == 0)
        return document;
    mended.append(data.sliced(copied));
    return mended;
}

QList<qsizetype> FeedBytes::itemStarts(const QByteArray &document)
{
    const QByteArrayView data(document);
    QList<qsizetype> starts;
    Section section = nextSection(data, 0);
    for (qsizetype lt = data.indexOf('<'); lt >= 0; lt = data.indexOf('<', lt + 1)) {
        if (lt == section.start) {
            // Steps to the section's last byte, so the loop's lt + 1 resumes just past it; an
            // unclosed section ends the scan.
            lt = section.end - 1;
            section = nextSection(data, section.end);
            continue;
        }
        qsizetype end = lt + 1;
        while (end < data.size() && isNameChar(uchar(data[end])))
            ++end;
        // Closing tags drop out here, as "/" is no name character and leaves the name empty. So
        // does a name cut off by the end of the document.
        if (end >= data.size() || end == lt + 1)
            continue;
        const char after = data[end];
        if (after != '>' && after != '/' && after != ' ' && after != '\t' && after != '\n' && after != '\r')
            continue;
        QByteArrayView name = data.sliced(lt + 1, end - lt - 1);
        // Matches by local part, as FeedXMLParser does, so a prefixed item tag counts too.
        if (const qsizetype colon = name.lastIndexOf(':'); colon >= 0)
            name = name.sliced(colon + 1);
        if (name == "item" || name == "entry")
            starts.append(lt);
    }
    return starts;
}

std::optional<QString> FeedBytes::wideText(const QByteArray &document)
{
    // Goes by a byte order mark or, without one, by how "<" would be laid out as the first
    // character. UTF-8 and undetected encodings give nothing, leaving the caller with the bytes.
    const auto detected = QStringConverter::encodingForData(document, u'<');
    if (!detected || *detected == QStringConverter::Utf8)
        return std::nullopt;
    QStringDecoder decoder(*detected);
    return QString(decoder(document));
}

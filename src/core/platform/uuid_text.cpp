/*
 * Converts UUIDs to and from text, checking the shape itself before Qt parses the digits.
 */
#include "core/platform/uuid_text.h"

namespace UuidText {

namespace {

bool isHexDigit(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F');
}

} // namespace

QString toString(const QUuid &uuid)
{
    return uuid.toString(QUuid::WithoutBraces).toUpper();
}

std::optional<QUuid> parse(QStringView text)
{
    if (text.size() != 36)
        return std::nullopt;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const bool hyphenSlot = i == 8 || i == 13 || i == 18 || i == 23;
        // Works both ways: a hyphen slot must hold a hyphen, and no other position may.
        if (hyphenSlot != (c == u'-'))
            return std::nullopt;
        if (!hyphenSlot && !isHexDigit(c))
            return std::nullopt;
    }
    const QUuid uuid = QUuid::fromString(text);
    // A null QUuid is also what fromString() returns on failure, so only the all-zero text may
    // yield it.
    if (uuid.isNull() && text != u"00000000-0000-0000-0000-000000000000")
        return std::nullopt;
    return uuid;
}

} // namespace UuidText

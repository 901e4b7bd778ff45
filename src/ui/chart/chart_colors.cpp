#include "ui/chart/chart_colors.h"

namespace ChartColors {

namespace {

bool isTrimmed(QChar c)
{
    return c == u'#' || c == u' ';
}

int hexDigit(uint c)
{
    if (c >= uint('0') && c <= uint('9'))
        return int(c - uint('0'));
    if (c >= uint('a') && c <= uint('f'))
        return int(c - uint('a')) + 10;
    if (c >= uint('A') && c <= uint('F'))
        return int(c - uint('A')) + 10;
    return -1;
}

bool isWhiteSpace(uint c)
{
    return QChar::isSpace(c);
}

// The value a hexadecimal scanner reads from the start of `text`. At most six code points
// arrive here, so the value cannot overflow.
quint32 scanHex(const QList<uint> &text)
{
    qsizetype i = 0;
    while (i < text.size() && isWhiteSpace(text[i]))
        ++i;
    if (i + 2 < text.size() && text[i] == uint('0') && (text[i + 1] == uint('x') || text[i + 1] == uint('X')) &&
        hexDigit(text[i + 2]) >= 0)
        i += 2;
    quint32 value = 0;
    for (; i < text.size(); ++i) {
        const int digit = hexDigit(text[i]);
        if (digit < 0)
            break;
        value = value * 16 + quint32(digit);
    }
    return value;
}

} // namespace

QColor fallbackGrey()
{
    return QColor::fromRgbF(0.62f, 0.62f, 0.62f);
}

QColor colorFromHexString(QStringView hint)
{
    qsizetype begin = 0;
    qsizetype end = hint.size();
    while (begin < end && isTrimmed(hint[begin]))
        ++begin;
    while (end > begin && isTrimmed(hint[end - 1]))
        --end;
    // Counted in characters as a reader sees them, not in UTF-16 units.
    const QList<uint> text = hint.sliced(begin, end - begin).toUcs4();
    if (text.size() != 6)
        return fallbackGrey();
    const quint32 value = scanHex(text);
    return QColor::fromRgb(int((value >> 16) & 0xff), int((value >> 8) & 0xff), int(value & 0xff));
}

} // namespace ChartColors

#include "ui/components/tabular_text.h"

#include <QPainter>

#include <algorithm>

namespace {

bool isRightToLeft(char32_t codePoint)
{
    switch (QChar::direction(codePoint)) {
    case QChar::DirR:
    case QChar::DirAL:
    case QChar::DirRLE:
    case QChar::DirRLO:
    case QChar::DirRLI:
        return true;
    default:
        return false;
    }
}

bool hasRightToLeft(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t codePoint = text[i].unicode();
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            codePoint = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        if (isRightToLeft(codePoint))
            return true;
    }
    return false;
}

bool isCellDigit(QStringView text, qsizetype i)
{
    const char16_t c = text[i].unicode();
    if (c < u'0' || c > u'9')
        return false;
    return i + 1 == text.size() || !text[i + 1].isMark();
}

// Calls visit(run, isDigit) for each stretch of the text in order: every cell digit on its
// own, everything between them as one run.
template<class Visit>
void forEachRun(QStringView text, Visit &&visit)
{
    if (hasRightToLeft(text)) {
        visit(text, false);
        return;
    }
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!isCellDigit(text, i))
            continue;
        if (i > start)
            visit(text.sliced(start, i - start), false);
        visit(text.sliced(i, 1), true);
        start = i + 1;
    }
    if (start < text.size())
        visit(text.sliced(start), false);
}

} // namespace

TabularText::TabularText(const QFont &font) : m_font(font), m_metrics(font)
{
    for (char16_t digit = u'0'; digit <= u'9'; ++digit)
        m_digitWidth = std::max(m_digitWidth, m_metrics.horizontalAdvance(QChar(digit)));
}

qreal TabularText::width(QStringView text) const
{
    qreal width = 0;
    forEachRun(text, [&](QStringView run, bool digit) { width += digit ? m_digitWidth : advance(run); });
    return width;
}

qreal TabularText::advance(QStringView text) const
{
    // Prices change every second, so whole texts come and go; the memo is dropped when it has
    // grown past what the strips measure, rather than tracking what is still used. The ticker
    // strip measures every slot's symbol on every update to size its columns, so the memo must
    // hold a large watchlist's symbols: dropped after each few hundred, they would all be shaped
    // again every second.
    constexpr qsizetype remembered = 16384;
    if (text.size() <= 3) {
        quint64 packed = 1; // a leading 1 keeps "a" and "\0a" apart
        for (const QChar unit : text)
            packed = packed << 16 | unit.unicode();
        if (const auto found = m_shortAdvances->constFind(packed); found != m_shortAdvances->cend())
            return *found;
        if (m_shortAdvances->size() >= remembered)
            m_shortAdvances->clear();
        const qreal width = m_metrics.horizontalAdvance(text.toString());
        m_shortAdvances->insert(packed, width);
        return width;
    }
    const QString key = text.toString();
    if (const auto found = m_advances->constFind(key); found != m_advances->cend())
        return *found;
    if (m_advances->size() >= remembered)
        m_advances->clear();
    const qreal width = m_metrics.horizontalAdvance(key);
    m_advances->insert(key, width);
    return width;
}

void TabularText::draw(QPainter &painter, QPointF origin, QStringView text) const
{
    painter.setFont(m_font);
    qreal x = origin.x();
    forEachRun(text, [&](QStringView run, bool digit) {
        const QString part = run.toString();
        const qreal width = advance(part);
        if (digit) {
            // Centred in its cell, as a font's own tabular figures are.
            painter.drawText(QPointF(x + (m_digitWidth - width) / 2, origin.y()), part);
            x += m_digitWidth;
        } else {
            painter.drawText(QPointF(x, origin.y()), part);
            x += width;
        }
    });
}

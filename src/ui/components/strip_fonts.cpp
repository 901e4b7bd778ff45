/*
 * Turns the stored typeface number into fonts that the strips measure and draw with. The number
 * becomes a TickerFont, then a family name, then a QFont of whole pixels, with the system font
 * standing in where there is no family or it is not installed. StripFont wraps the result and
 * sends measuring and drawing down the same tabular or plain path, so the two agree.
 */
#include "ui/components/strip_fonts.h"

#include "core/models/settings_keys.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QPainter>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

std::optional<TickerFont> tickerFontFromIndex(qint64 index)
{
    if (index < 0 || index >= qint64(allTickerFonts.size()))
        return std::nullopt;
    return allTickerFonts[size_t(index)];
}

QString label(TickerFont font)
{
    switch (font) {
    case TickerFont::Rounded:
        return u"Rounded"_s;
    case TickerFont::System:
        return u"Clean system"_s;
    case TickerFont::Highway:
        return u"US highway sign"_s;
    case TickerFont::Airport:
        return u"Airport / departure board"_s;
    case TickerFont::Legible:
        return u"Maximum legibility (default)"_s;
    case TickerFont::Terminal:
        return u"Trading terminal (mono)"_s;
    case TickerFont::Engineered:
        return u"Engineered technical"_s;
    case TickerFont::Humanist:
        return u"Humanist / warm"_s;
    case TickerFont::Universal:
        return u"Universal — every language"_s;
    case TickerFont::Reading:
        return u"Easy-reading"_s;
    }
    // Reached only by a value outside the enumerators; with no default label, a compiler can warn
    // when a new typeface lacks a case.
    return {};
}

std::optional<QString> familyName(TickerFont font)
{
    switch (font) {
    case TickerFont::Rounded:
    case TickerFont::System:
        return std::nullopt;
    case TickerFont::Highway:
        return u"Overpass"_s;
    case TickerFont::Airport:
        return u"DINish"_s;
    case TickerFont::Legible:
        return u"Inter"_s;
    case TickerFont::Terminal:
        return u"JetBrains Mono"_s;
    case TickerFont::Engineered:
        return u"IBM Plex Sans"_s;
    case TickerFont::Humanist:
        return u"Fira Sans"_s;
    case TickerFont::Universal:
        return u"Noto Sans"_s;
    case TickerFont::Reading:
        return u"Open Sans"_s;
    }
    return std::nullopt;
}

StripFont::StripFont(const QFont &font, bool tabular) : m_text(font), m_tabular(tabular)
{ }

qreal StripFont::width(QStringView text) const
{
    // The plain path measures the text shaped whole, kerning included, just as draw() hands it to
    // the painter in one piece.
    return m_tabular ? m_text.width(text) : m_text.advance(text);
}

void StripFont::draw(QPainter &painter, QPointF origin, QStringView text) const
{
    if (m_tabular) {
        m_text.draw(painter, origin, text);
        return;
    }
    // TabularText::draw() sets the font itself; on this path it has to be done here.
    painter.setFont(font());
    painter.drawText(origin, text.toString());
}

namespace AppFont {

namespace {

int pixelSize(qreal size)
{
    // Sizes come from layout arithmetic; keep whatever it yields drawable.
    if (!std::isfinite(size))
        return 1;
    // Clamped before rounding, so lround() never meets a value too large for it: 12.5 gives 13,
    // 0.2 gives 1 and 9000 gives 4096.
    return int(std::lround(std::clamp(size, 1.0, 4096.0)));
}

QFont systemFont(int pixels, QFont::Weight weight)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    // A style name would override the weight asked for.
    font.setStyleName(QString());
    font.setPixelSize(pixels);
    font.setWeight(weight);
    return font;
}

} // namespace

TickerFont chosen()
{
    return tickerFontFromIndex(Prefs::value(SettingsKeys::fennerwhiskFontFamily())).value_or(TickerFont::Rounded);
}

StripFont font(qreal size, QFont::Weight weight, bool tabular)
{
    // Each call builds a new StripFont, which measures the ten digits and starts with no
    // remembered advances. Code that measures many texts gains by keeping one.
    return StripFont(qtFont(chosen(), size, weight), tabular);
}

qreal textWidth(QStringView text, qreal size, QFont::Weight weight, bool tabular)
{
    return font(size, weight, tabular).width(text);
}

QFont qtFont(TickerFont face, qreal size, QFont::Weight weight)
{
    const int pixels = pixelSize(size);
    const QFont::Weight named = namedWeight(weight);
    const std::optional<QString> family = familyName(face);
    if (!family)
        return systemFont(pixels, named);

    QFont font(*family);
    font.setPixelSize(pixels);
    font.setWeight(named);
    // Fontconfig answers every request with some font; the family it really chose tells
    // whether ours is installed.
    if (QFontInfo(font).family().compare(*family, Qt::CaseInsensitive) != 0)
        return systemFont(pixels, named);
    return font;
}

QFont::Weight namedWeight(QFont::Weight weight)
{
    switch (weight) {
    case QFont::Thin:
    case QFont::ExtraLight:
    case QFont::Light:
    case QFont::Normal:
    case QFont::Medium:
    case QFont::DemiBold:
    case QFont::Bold:
    case QFont::ExtraBold:
    case QFont::Black:
        return weight;
    }
    // Reached by numbers cast to a weight: 650 becomes Normal (400), not the nearest named weight.
    return QFont::Normal;
}

} // namespace AppFont

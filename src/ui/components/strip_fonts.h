#pragma once

#include "ui/components/tabular_text.h"

#include <QFont>
#include <QString>

#include <array>
#include <optional>

// The typefaces a user can choose for the text on the strips, in the drop-down panel, in the
// full-screen chart and in the pin popover. Stored by its number, 0 to 9, in the font-family
// setting; the number is also its id in the font picker.
enum class TickerFont {
    Rounded,
    System,
    Highway,
    Airport,
    Legible,
    Terminal,
    Engineered,
    Humanist,
    Universal,
    Reading
};

// All ten, in the order of their numbers.
inline constexpr std::array allTickerFonts{
    TickerFont::Rounded,  TickerFont::System,     TickerFont::Highway,  TickerFont::Airport,   TickerFont::Legible,
    TickerFont::Terminal, TickerFont::Engineered, TickerFont::Humanist, TickerFont::Universal, TickerFont::Reading};

constexpr int tickerFontIndex(TickerFont font)
{
    return static_cast<int>(font);
}

// The typeface numbered `index`; nothing outside 0 to 9.
std::optional<TickerFont> tickerFontFromIndex(qint64 index);

// The name shown in the font picker.
QString label(TickerFont font);

// The family a named typeface is looked up by; nothing for the two system designs.
std::optional<QString> familyName(TickerFont font);

// A font of the strips together with whether its digits are tabular. It measures text exactly
// as it draws it, so columns laid out from its widths fit what is drawn.
class StripFont
{
public:
    StripFont(const QFont &font, bool tabular);

    const QFont &font() const { return m_text.font(); }
    bool isTabular() const { return m_tabular; }
    const QFontMetricsF &metrics() const { return m_text.metrics(); }

    qreal width(QStringView text) const;
    // Draws `text` in the painter's pen, the left end of its baseline at `origin`. Sets the
    // painter's font.
    void draw(QPainter &painter, QPointF origin, QStringView text) const;

private:
    TabularText m_text;
    bool m_tabular;
};

// The font factory of every view that draws text in the chosen typeface. Sizes are in logical
// pixels, since the strips size their text from their height; Qt takes whole pixel sizes, so
// a size is rounded to the nearest pixel.
namespace AppFont {

// The typeface the font-family setting names; a stored number outside 0 to 9 gives the
// rounded design. Read on every call: a view that must follow a change of typeface observes
// the setting itself.
TickerFont chosen();

// Text in the chosen typeface. `tabular` sets digits in equal cells, for every typeface alike.
StripFont font(qreal size, QFont::Weight weight, bool tabular);

// The width of `text` as font(size, weight, tabular) draws it.
qreal textWidth(QStringView text, qreal size, QFont::Weight weight, bool tabular);

// The Qt font of one typeface. A named family that is not installed gives the system font, so
// drawing and measuring both use what is really drawn; characters missing from the family fall
// back through fontconfig. The desktop has no rounded design of its system font, so the
// rounded and the clean system typefaces are both the system font.
QFont qtFont(TickerFont face, qreal size, QFont::Weight weight);

// The nine named weights pass through; any other weight is Normal.
QFont::Weight namedWeight(QFont::Weight weight);

} // namespace AppFont

#pragma once

#include "core/menubar/pin_decision.h"

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// A pin's tray icon. A tray shows a small square picture, so the icon holds only the slot's
// reading, in digits as large as the square allows: a ticker's change, a temperature, a count,
// a load, a speed. Signs and units are set smaller beside the digits. When the reading does not fit
// legibly even with fewer decimals, the icon shows the slot's glyph instead (a ticker's symbol,
// as tickers have none). The whole title belongs in the tooltip.
namespace TrayIcon {

// What one icon shows.
struct Face
{
    QString reading{}; // the text to fit, empty for none
    QColor color{}; // of the reading
    std::optional<QString> glyph{}; // the fallback symbol, none for a ticker
    QString symbol{}; // a ticker's fallback
    QColor label{}; // of the fallback
    bool stale = false; // everything drawn dimmed

    friend bool operator==(const Face &, const Face &) = default;
};

// The face of a pin's title. A pin without a glyph is a ticker: it shows its second reading
// (the change, or the position's profit) in its colours when there is one, else its value.
// Other slots show their value without its leading word ("CPU 12%" shows "12%"), in the slot's
// own colour where it has one, else in `label`.
Face face(const PinDecision::TitleParts &parts, const std::optional<QString> &glyph, const QColor &label);

// The texts tried for `reading`, longest first: the reading itself, then with a degree's unit
// letter dropped ("7.3°C" to "7.3°"), then with its last number rounded to ever fewer
// decimals ("+1.23%", "+1.2%", "+1%"); last its first number alone, a high and low's high
// ("↑25 ↓13°C" to "↑25°", "25°"), a figure without its unit ("20km/h" to "20"), a rate without
// its arrow and then its unit's letter ("↓512K" to "512K", "512"). A reading without a digit
// gives none.
QStringList candidates(const QString &reading);

// The text the icon shows at `size` pixels: the first candidate whose digits stand at least
// half the icon high; none when no candidate does, and the fallback shows.
std::optional<QString> fittedText(const QString &reading, int size);

// The icon of `face`, `size` × `size` points at `devicePixelRatio`, on a transparent
// background.
QImage image(const Face &face, int size, qreal devicePixelRatio = 1.0);

// The sizes trays ask for, each at 1× and 2×.
inline constexpr int traySizes[] = {16, 22, 24, 32};

// Draws a face at a size in points and a device pixel ratio, as image() does.
using Renderer = std::function<QImage(const Face &face, int size, qreal devicePixelRatio)>;

// The icon of `face`. It draws only the sizes a tray asks it for, each once, when first asked:
// a tray shows one size, and a reading that changes every second would otherwise draw them all
// every second.
QIcon icon(const Face &face, Renderer render = image);

} // namespace TrayIcon

/*
 * Picks the display colour of a line's value and of its secondary text from the line's kind,
 * colour mode, levels and direction. Both choices fall back to the plain value colour when nothing
 * calls for another.
 */
#include "ui/components/ticker_colors.h"

namespace TickerColors {

QColor systemGreen()
{
    return QColor(0x30, 0xD1, 0x58);
}

QColor systemRed()
{
    return QColor(0xFF, 0x45, 0x3A);
}

QColor plainValueColor()
{
    return QColor::fromRgbF(1.0f, 1.0f, 1.0f, 0.85f);
}

QColor color(StripColor stripColor)
{
    // The settings' swatch of plain is a light grey; on the strip plain means "not coloured".
    if (stripColor == StripColor::Plain)
        return plainValueColor();
    const StripRgb components = rgb(stripColor);
    return QColor::fromRgbF(float(components.r), float(components.g), float(components.b), 1.0f);
}

QColor valueColor(const TickerLine &line)
{
    // Checked before the kind, so switching colouring off overrides every palette.
    if (line.colorMode() == SlotColorMode::Off)
        return plainValueColor();
    switch (line.kind()) {
    case SlotKind::Ticker:
        return plainValueColor();
    case SlotKind::Weather:
    case SlotKind::Social:
        return color(line.palette().label);
    case SlotKind::System:
        return color(line.palette().color(line.valueLevel()));
    }
    return plainValueColor();
}

QColor secondaryColor(const TickerLine &line)
{
    // No number, no direction: neither green nor red.
    if (!line.hasChange())
        return plainValueColor();
    const bool up = line.effectiveUp();
    // Direction colours do not depend on the colour mode. A rising UpBad line is red and a falling
    // one green; Neutral leaves the switch for the palette below.
    switch (line.colorSemantic()) {
    case ColorSemantic::UpGood:
        return up ? systemGreen() : systemRed();
    case ColorSemantic::UpBad:
        return up ? systemRed() : systemGreen();
    case ColorSemantic::Neutral:
        break;
    }
    if (line.colorMode() == SlotColorMode::On)
        return color(line.palette().color(line.secondaryLevel()));
    return plainValueColor();
}

} // namespace TickerColors

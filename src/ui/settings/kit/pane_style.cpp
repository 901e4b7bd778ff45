/*
 * Derives the panes' colours from a palette passed in, with isDark() deciding how groupColor()
 * shifts the window colour; setTextColor() is the one function that changes a widget.
 */
#include "ui/settings/kit/pane_style.h"

#include <QWidget>

QFont PaneStyle::captionFont()
{
    QFont font;
    font.setPixelSize(captionPixelSize);
    return font;
}

bool PaneStyle::isDark(const QPalette &palette)
{
    return palette.color(QPalette::Window).lightnessF() < 0.5;
}

QColor PaneStyle::secondaryTextColor(const QPalette &palette)
{
    QColor color = palette.color(QPalette::WindowText);
    color.setAlphaF(0.62f);
    return color;
}

QColor PaneStyle::tertiaryTextColor(const QPalette &palette)
{
    QColor color = secondaryTextColor(palette);
    // The factors multiply: 0.62 × 0.7 gives an opacity of about 0.43.
    color.setAlphaF(color.alphaF() * 0.7f);
    return color;
}

void PaneStyle::setTextColor(QWidget *widget, const QColor &color)
{
    QPalette palette = widget->palette();
    // Without a colour group, setColor() sets active, inactive and disabled alike, so a disabled
    // widget keeps this colour too.
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    palette.setColor(QPalette::ButtonText, color);
    widget->setPalette(palette);
}

QColor PaneStyle::errorColor()
{
    return QColor(0xE5, 0x48, 0x4D);
}

QColor PaneStyle::groupColor(const QPalette &palette)
{
    const QColor window = palette.color(QPalette::Window);
    // Factors are percentages: 118 raises the HSV brightness by 18%, 104 by 4%.
    return isDark(palette) ? window.lighter(118) : window.lighter(104);
}

QColor PaneStyle::separatorColor(const QPalette &palette)
{
    QColor color = palette.color(QPalette::WindowText);
    color.setAlphaF(0.12f);
    return color;
}

QColor PaneStyle::accentColor(const QPalette &palette)
{
    return palette.color(QPalette::Highlight);
}

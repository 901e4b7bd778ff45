/*
 * Supplies the Text pane's wording and typeface rows and passes its two settings to and from
 * Prefs. Nothing is cached: each read fetches the stored value and each row lookup builds the list
 * afresh.
 */
#include "ui/settings/text/text_pane_model.h"

#include "core/models/settings_keys.h"

#include <cmath>

using namespace Qt::StringLiterals;

QString TextPaneModel::header()
{
    return u"Typeface & size"_s;
}

QString TextPaneModel::typefaceTitle()
{
    return u"Typeface"_s;
}

QString TextPaneModel::newsTitle()
{
    return u"News"_s;
}

QString TextPaneModel::footer()
{
    return u"Pick the strip + panel typeface, then set the news size (8–26 pt). The ticker strip sizes itself "
           "automatically — it fits as many of your selected tickers as its side of the island allows (so fewer "
           "tickers show "
           "bigger), and never clips. Every typeface renders Latin, Greek, Cyrillic and more — anything a face "
           "lacks falls back to the system font."_s;
}

QList<TextPaneModel::FontRow> TextPaneModel::fontRows()
{
    QList<FontRow> rows;
    for (const TickerFont font : allTickerFonts)
        rows.append({tickerFontIndex(font), label(font)});
    return rows;
}

std::optional<int> TextPaneModel::selectedFontRow() const
{
    // The stored number is matched against the rows, not used as an index, so an unknown number
    // gives no row.
    const qint64 stored = Prefs::value(SettingsKeys::fennerwhiskFontFamily());
    const QList<FontRow> rows = fontRows();
    for (int i = 0; i < rows.size(); ++i) {
        if (rows[i].rawValue == stored)
            return i;
    }
    return std::nullopt;
}

void TextPaneModel::chooseFontRow(int row) const
{
    const QList<FontRow> rows = fontRows();
    // A row outside the list, such as the -1 of an empty selection, leaves the setting as it is.
    if (row < 0 || row >= rows.size())
        return;
    Prefs::setValue(SettingsKeys::fennerwhiskFontFamily(), rows[row].rawValue);
}

double TextPaneModel::newsFontSize() const
{
    return Prefs::value(SettingsKeys::fennerwhiskNewsFontSize());
}

void TextPaneModel::setNewsFontSize(double size) const
{
    // NaN has no place on the scale; other sizes go through a tick and back, which stores a step
    // of the slider.
    if (std::isnan(size))
        return;
    Prefs::setValue(SettingsKeys::fennerwhiskNewsFontSize(), newsSizeScale.value(newsSizeScale.tick(size)));
}

QString TextPaneModel::sizeText(double size)
{
    // Truncated toward zero, like every "%lld" read-out of the panes.
    const double whole = std::isfinite(size) ? std::trunc(size) : 0.0;
    // Infinity and NaN read "0 pt". The clamp keeps the number within qint64, as converting a
    // larger double is undefined.
    return QString::number(qint64(std::clamp(whole, -1e15, 1e15))) + u" pt"_s;
}

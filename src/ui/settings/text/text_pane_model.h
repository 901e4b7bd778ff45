#pragma once

#include "ui/components/strip_fonts.h"
#include "ui/settings/kit/pref_binding.h"
#include "ui/strips/news_font_size.h"

#include <QList>
#include <QString>

#include <optional>

// What the Text pane shows and does, without widgets: the typeface picker's rows, the news
// size's slider range and read-out, and the pane's fixed texts. It reads and writes the
// font-family and news-size settings; it keeps nothing of its own.
class TextPaneModel
{
public:
    struct FontRow
    {
        qint64 rawValue; // the value stored in the font-family setting
        QString text;
    };

    static QString header();
    static QString typefaceTitle();
    static QString newsTitle();
    static QString footer();

    // One row per typeface, in the order of their numbers.
    static QList<FontRow> fontRows();
    // The row of the stored typeface; nothing when the stored value names none.
    std::optional<int> selectedFontRow() const;
    // Stores the row's typeface.
    void chooseFontRow(int row) const;

    // The news size slider: 8 to 26 points in whole points.
    static constexpr SliderScale newsSizeScale{NewsFontSize::minimum, NewsFontSize::maximum, 1};
    double newsFontSize() const;
    // Stores a size from the slider: whole points within the range.
    void setNewsFontSize(double size) const;
    // The read-out: the size's integer part and " pt" ("16 pt"; 12.5 reads "12 pt").
    static QString sizeText(double size);
};

/*
 * Shows the reporter's unshown lines as a column of rows, each a warning triangle beside
 * selectable text. The row reads the reporter once when built and again on each change signal;
 * rebuild() then replaces the whole column and hides the widget when the list is empty.
 */
#include "ui/settings/settings_trouble_row.h"

#include "core/services/settings_trouble_reporter.h"
#include "ui/settings/kit/pane_layout.h"
#include "ui/settings/kit/pane_style.h"
#include "ui/settings/settings_glyph.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

const QColor warningOrange(255, 149, 0);

} // namespace

SettingsTroubleRow::SettingsTroubleRow(SettingsTroubleReporter &reporter, QWidget *parent)
    : QWidget(parent), m_column(new QVBoxLayout(this))
{
    setObjectName(u"settingsTroubleRow"_s);
    QFont body = font();
    body.setPixelSize(PaneStyle::bodyPixelSize);
    setFont(body);
    m_column->setContentsMargins(PaneStyle::paneMargin, 10, PaneStyle::paneMargin, 0);
    m_column->setSpacing(6);
    connect(&reporter, &SettingsTroubleReporter::unshownLinesChanged, this,
            [this, &reporter] { rebuild(reporter.unshownLines()); });
    // Lines reported before this widget existed send it no signal, so they are fetched here.
    rebuild(reporter.unshownLines());
}

void SettingsTroubleRow::rebuild(const QStringList &lines)
{
    m_lines = lines;
    PaneLayout::discardItems(m_column);
    // The triangle is as tall as one line of text; aligned to the top, it stays beside the first
    // line when the words wrap.
    const int side = QFontMetrics(font()).height();
    for (const QString &line : lines) {
        auto *row = new QWidget(this);
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(8);
        layout->addWidget(new SettingsGlyph(u"exclamationmark.triangle.fill"_s, warningOrange, side, row), 0,
                          Qt::AlignTop);
        auto *words = new QLabel(line, row);
        // The line is shown literally, so characters such as "<" are not read as markup.
        words->setTextFormat(Qt::PlainText);
        words->setWordWrap(true);
        words->setTextInteractionFlags(Qt::TextSelectableByMouse);
        layout->addWidget(words, 1);
        row->setAccessibleName(line);
        m_column->addWidget(row);
    }
    setVisible(!lines.isEmpty());
}

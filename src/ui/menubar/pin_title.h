#pragma once

#include "core/menubar/pin_decision.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QPointF>
#include <QString>

class QPainter;

// How a pin's title looks: the symbol and reading in the label colour, then the second
// reading in green or red when it shows a direction, all dimmed while the slot is stale.
// One font, with digits in equal cells, so a ticking value keeps its width.
namespace PinTitle {

// One stretch of the title in one colour.
struct Run
{
    QString text{};
    QColor color{};

    friend bool operator==(const Run &, const Run &) = default;
};

// The title's font: the system font at 12 pixels, medium weight.
QFont font();

// The runs in drawing order: "symbol value", then " delta" when there is one. `label` is the
// colour of plain text on the surface the title is drawn on.
QList<Run> runs(const PinDecision::TitleParts &parts, const QColor &label);
// The whole title as one line of plain text, for tooltips and accessibility.
QString text(const PinDecision::TitleParts &parts);

// The drawn width of the title.
qreal width(const PinDecision::TitleParts &parts);
// Draws the title with the left end of its baseline at `origin`. Sets the painter's font.
void paint(QPainter &painter, QPointF origin, const PinDecision::TitleParts &parts, const QColor &label);

} // namespace PinTitle

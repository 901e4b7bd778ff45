/*
 * Implements the segmented picker as a row of tool buttons in a non-exclusive button group. A
 * segment's index is at once its group id, its position in the row and its position in m_data, so
 * segments are appended at the end. A click arrives as idClicked, updates the selection through
 * setCurrentIndex() and then emits activated(). Calling setCurrentIndex() from code does not emit
 * activated(), which lets a binding tell user edits from refreshes.
 */
#include "ui/settings/kit/segmented_control.h"

#include "ui/settings/kit/pane_style.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionButton>
#include <QToolButton>

namespace {

// One segment: a flat button that paints its part of the joined capsule.
class SegmentButton : public QToolButton
{
public:
    using QToolButton::QToolButton;
    // addSegment() keeps these two up to date; a lone segment has both set and is rounded at both
    // ends.
    bool first = false;
    bool last = false;

    QSize sizeHint() const override
    {
        const QFontMetrics metrics(font());
        return {metrics.horizontalAdvance(text()) + 2 * padding, std::max(metrics.height() + 10, 26)};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        const qreal r = 6;
        QPainterPath shape;
        // On an inner side the rounded rectangle reaches 6 pixels past the box, and the clip then
        // cuts off that rounding, leaving a straight edge against the neighbour.
        shape.addRoundedRect(box.adjusted(first ? 0 : -r, 0, last ? 0 : r, 0), r, r);
        QPainterPath clip;
        clip.addRect(box);
        shape = shape.intersected(clip);

        const QPalette &pal = palette();
        QColor fill = PaneStyle::groupColor(pal);
        if (isChecked())
            fill = PaneStyle::accentColor(pal);
        else if (isDown())
            fill = fill.darker(115);
        painter.fillPath(shape, fill);
        painter.setPen(QPen(PaneStyle::separatorColor(pal).darker(), 1));
        painter.drawPath(shape);
        // The ring appears after keyboard navigation, not after a mouse click alone.
        if (hasFocus() && window()->testAttribute(Qt::WA_KeyboardFocusChange)) {
            QColor ring = PaneStyle::accentColor(pal);
            ring.setAlphaF(0.6f);
            painter.setPen(QPen(ring, 2));
            painter.drawPath(shape);
        }
        painter.setPen(isChecked() ? pal.color(QPalette::HighlightedText) : pal.color(QPalette::ButtonText));
        if (!isEnabled())
            painter.setPen(pal.color(QPalette::Disabled, QPalette::ButtonText));
        // Painting reserves half the padding that sizeHint() adds, so a slightly squeezed segment
        // still shows its whole text.
        painter.drawText(rect().adjusted(padding / 2, 0, -padding / 2, 0), Qt::AlignCenter,
                         fontMetrics().elidedText(text(), Qt::ElideRight, width() - padding));
    }

private:
    static constexpr int padding = 20;
};

} // namespace

SegmentedControl::SegmentedControl(QWidget *parent)
    : QWidget(parent), m_group(new QButtonGroup(this)), m_layout(new QHBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_group->setExclusive(false); // so that "none selected" can be shown
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    setFocusPolicy(Qt::NoFocus);
    // Clicking the selected segment makes Qt uncheck it; setCurrentIndex() checks it again before
    // activated() goes out.
    connect(m_group, &QButtonGroup::idClicked, this, [this](int index) {
        setCurrentIndex(index);
        Q_EMIT activated(index);
    });
}

int SegmentedControl::addSegment(const QString &text, const QVariant &data)
{
    const int index = count();
    // The old last segment turns into an inner one; the cast holds because addSegment() puts
    // nothing but SegmentButtons in the group.
    if (index > 0)
        static_cast<SegmentButton *>(button(index - 1))->last = false;
    auto *segment = new SegmentButton(this);
    segment->setText(text);
    segment->setCheckable(true);
    segment->setAutoRaise(true);
    segment->setFocusPolicy(Qt::TabFocus);
    segment->setObjectName(QStringLiteral("segment-%1").arg(index));
    segment->setAccessibleName(text);
    segment->first = index == 0;
    segment->last = true;
    m_group->addButton(segment, index);
    m_layout->addWidget(segment);
    m_data.append(data);
    update();
    return index;
}

int SegmentedControl::count() const
{
    return int(m_data.size());
}

QString SegmentedControl::text(int index) const
{
    const QAbstractButton *segment = button(index);
    return segment ? segment->text() : QString();
}

QVariant SegmentedControl::data(int index) const
{
    return index >= 0 && index < count() ? m_data.at(index) : QVariant();
}

int SegmentedControl::findData(const QVariant &data) const
{
    return int(m_data.indexOf(data));
}

QAbstractButton *SegmentedControl::button(int index) const
{
    return m_group->button(index);
}

void SegmentedControl::setCurrentIndex(int index)
{
    if (index < 0 || index >= count())
        index = -1;
    // Runs even when the index is unchanged, since a click may just have toggled a button.
    for (QAbstractButton *segment : m_group->buttons())
        segment->setChecked(m_group->id(segment) == index);
    if (index == m_current)
        return;
    // Stored before the signal so that a slot calling currentIndex() sees the new selection.
    m_current = index;
    Q_EMIT currentIndexChanged(index);
}

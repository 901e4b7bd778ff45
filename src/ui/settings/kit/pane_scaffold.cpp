/*
 * Wraps one column widget in a scroll area; both addSection() overloads end in addWidget(), which
 * keeps the constructor's stretch last so that sections stack from the top.
 */
#include "ui/settings/kit/pane_scaffold.h"

#include "ui/settings/kit/form_section.h"
#include "ui/settings/kit/pane_style.h"

#include <QVBoxLayout>

PaneScaffold::PaneScaffold(QWidget *parent)
    : QScrollArea(parent), m_column(new QWidget), m_layout(new QVBoxLayout(m_column))
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_layout->setContentsMargins(PaneStyle::paneMargin, PaneStyle::paneMargin, PaneStyle::paneMargin,
                                 PaneStyle::paneMargin);
    m_layout->setSpacing(PaneStyle::sectionSpacing);
    // Sections keep their natural height and sit at the top.
    m_layout->addStretch(1);
    setWidget(m_column);
    viewport()->setAutoFillBackground(false);
    // Must come after setWidget(), which switches this property on for the widget it takes.
    m_column->setAutoFillBackground(false);
}

FormSection *PaneScaffold::addSection(const QString &header)
{
    auto *section = new FormSection(header);
    addSection(section);
    return section;
}

void PaneScaffold::addSection(FormSection *section)
{
    addWidget(section);
}

void PaneScaffold::addWidget(QWidget *widget)
{
    widget->setParent(m_column);
    // With two sections and the stretch, count() is 3 and the index 2, just above the stretch.
    m_layout->insertWidget(m_layout->count() - 1, widget);
}

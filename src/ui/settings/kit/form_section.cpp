/*
 * Stacks a header label, a painted box and a caption label in one column and fills the box row by
 * row. The addRow() overload with a title and addRowLayout() both build a row widget and hand it
 * to addRow(QWidget *), the one place that puts in separators and applies the minimum height.
 * Empty header or caption text hides its label, so the column reserves no space for it.
 */
#include "ui/settings/kit/form_section.h"

#include "ui/settings/kit/pane_style.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// The rounded, slightly raised box behind a section's rows.
class SectionBox : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(PaneStyle::separatorColor(palette()), 1));
        painter.setBrush(PaneStyle::groupColor(palette()));
        // The half-pixel inset keeps the one-wide outline inside the widget, where it is not cut
        // off at the edges.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), PaneStyle::groupRadius,
                                PaneStyle::groupRadius);
    }
};

} // namespace

// The box has to exist before the row layout that is installed on it; the order of the member
// declarations in the class ensures this.
FormSection::FormSection(const QString &header, QWidget *parent)
    : QWidget(parent)
    , m_header(new QLabel(this))
    , m_box(new SectionBox(this))
    , m_rows(new QVBoxLayout(m_box))
    , m_caption(new QLabel(this))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(PaneStyle::headerSpacing);

    QFont headerFont = m_header->font();
    headerFont.setBold(true);
    m_header->setFont(headerFont);
    m_header->setObjectName(QStringLiteral("sectionHeader"));
    m_header->setWordWrap(true);
    column->addWidget(m_header);

    m_rows->setContentsMargins(PaneStyle::groupPadding, PaneStyle::groupPadding / 2, PaneStyle::groupPadding,
                               PaneStyle::groupPadding / 2);
    m_rows->setSpacing(0);
    column->addWidget(m_box);

    styleAsCaption(m_caption);
    m_caption->setObjectName(QStringLiteral("sectionCaption"));
    m_caption->setWordWrap(true);
    m_caption->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(m_caption);

    // Set through the setters so that empty texts hide their labels from the start.
    setHeader(header);
    setCaption({});
}

void FormSection::setHeader(const QString &text)
{
    m_header->setText(text);
    m_header->setVisible(!text.isEmpty());
}

QString FormSection::header() const
{
    return m_header->text();
}

// Changes text and visibility only; the error colour is separate state, set by
// setCaptionIsError().
void FormSection::setCaption(const QString &text)
{
    m_caption->setText(text);
    m_caption->setVisible(!text.isEmpty());
}

QString FormSection::caption() const
{
    return m_caption->text();
}

void FormSection::setCaptionIsError(bool error)
{
    m_captionIsError = error;
    styleAsCaption(m_caption, error);
}

QFrame *FormSection::separator(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFixedHeight(1);
    QPalette palette = line->palette();
    // A plain HLine frame draws its line in the WindowText colour, so that role carries the
    // separator colour.
    palette.setColor(QPalette::WindowText, PaneStyle::separatorColor(palette));
    line->setPalette(palette);
    return line;
}

// Must run before the new row is added: the first row finds an empty layout and gets no line.
// Three rows added through addRow() thus make five layout items.
void FormSection::addSeparatorIfNeeded()
{
    if (m_rows->count() == 0)
        return;
    m_rows->addWidget(separator(m_box));
}

void FormSection::addRow(QWidget *row)
{
    addSeparatorIfNeeded();
    row->setParent(m_box);
    // Raises small rows to the common height but keeps a larger minimum the row already has.
    row->setMinimumHeight(std::max(row->minimumHeight(), PaneStyle::rowHeight));
    m_rows->addWidget(row);
}

QWidget *FormSection::addRow(const QString &title, QWidget *control)
{
    auto *row = new QWidget(m_box);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, PaneStyle::rowPadding, 0, PaneStyle::rowPadding);
    auto *label = new QLabel(title, row);
    // The buddy lets a mnemonic in the title, marked with an ampersand, move the focus to the
    // control.
    label->setBuddy(control);
    layout->addWidget(label);
    layout->addStretch(1);
    layout->addWidget(control);
    // A name the caller has already given the control for screen readers wins over the title.
    if (control->accessibleName().isEmpty())
        control->setAccessibleName(title);
    addRow(row);
    return row;
}

QBoxLayout *FormSection::addRowLayout()
{
    auto *row = new QWidget(m_box);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, PaneStyle::rowPadding, 0, PaneStyle::rowPadding);
    // The row goes into the box while still empty; widgets the caller adds to the returned layout
    // become its children.
    addRow(row);
    return layout;
}

void FormSection::styleAsCaption(QLabel *label, bool error)
{
    label->setFont(PaneStyle::captionFont());
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, error ? PaneStyle::errorColor() : PaneStyle::secondaryTextColor(palette));
    label->setPalette(palette);
}

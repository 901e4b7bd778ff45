/*
 * Builds the editor for one lane of news channels and keeps it in step with its model. Widget
 * signals go into NewsLaneModel calls, and the result comes back through two signals: feedsChanged
 * rebuilds the channel rows and the count, addStateChanged refreshes the add fields, button,
 * spinner and error. The add area is made once in the constructor, while the channel rows are
 * thrown away and made anew when the list changes. The constructor ends by running the same
 * refresh functions, so the widgets they touch must exist by then.
 */
#include "ui/settings/news/news_lane_section.h"

#include "ui/menubar/symbol_icon.h"
#include "ui/settings/kit/busy_indicator.h"
#include "ui/settings/kit/pane_layout.h"
#include "ui/settings/kit/pane_style.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QFrame>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// One line of text shortened in the middle ("https://exam…/feed.xml") to the room it gets.
class ElidedLabel : public QLabel
{
public:
    ElidedLabel(QString text, QWidget *parent) : QLabel(parent), m_full(std::move(text))
    {
        setTextFormat(Qt::PlainText);
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        setText(m_full);
    }
    // After a resize, text() gives the shortened form; the whole address is to be had only from
    // here.
    const QString &fullText() const { return m_full; }
    QSize minimumSizeHint() const override { return {0, QLabel::minimumSizeHint().height()}; }
    // Measured on the full text, not the shown one: otherwise the wish for room would shrink with
    // each shortening.
    QSize sizeHint() const override { return {fontMetrics().horizontalAdvance(m_full), QLabel::sizeHint().height()}; }

protected:
    // Each resize cuts afresh from m_full, so a wider row brings back the characters that a narrow
    // one dropped.
    void resizeEvent(QResizeEvent *event) override
    {
        QLabel::resizeEvent(event);
        setText(fontMetrics().elidedText(m_full, Qt::ElideMiddle, width()));
    }

private:
    QString m_full;
};

} // namespace

NewsLaneSection::NewsLaneSection(std::unique_ptr<NewsLaneModel> model, const QString &title, bool offersReset,
                                 const QString &footerText, QWidget *parent)
    : FormSection(title, parent), m_model(std::move(model))
{
    // The header line: the title, and the count at its trailing edge.
    auto *column = qobject_cast<QVBoxLayout *>(layout());
    auto *headerLine = new QWidget(this);
    auto *headerLayout = new QHBoxLayout(headerLine);
    headerLayout->setContentsMargins(0, 0, 0, 0);
    // The base class has already put its title label into the column. It is taken out before it
    // joins the header line, which then goes back in at index 0, the label's place above the box.
    column->removeWidget(headerLabel());
    headerLayout->addWidget(headerLabel(), 1);
    m_count = new QLabel(headerLine);
    m_count->setObjectName(u"laneCount"_s);
    PaneStyle::setTextColor(m_count, PaneStyle::secondaryTextColor(palette()));
    headerLayout->addWidget(m_count);
    column->insertWidget(0, headerLine);

    QWidget *box = content()->parentWidget();
    m_rows = new QWidget(box);
    m_rows->setObjectName(u"channelRows"_s);
    auto *rowsLayout = new QVBoxLayout(m_rows);
    rowsLayout->setContentsMargins(0, 0, 0, 0);
    rowsLayout->setSpacing(0);
    content()->addWidget(m_rows);
    // Kept as a member so that it can be hidden with the rows; an empty list would otherwise leave
    // a line above the add area.
    m_rowsSeparator = FormSection::separator(box);
    content()->addWidget(m_rowsSeparator);

    // The add area.
    m_addArea = new QWidget(box);
    auto *add = new QVBoxLayout(m_addArea);
    add->setContentsMargins(0, PaneStyle::rowPadding + 2, 0, PaneStyle::rowPadding + 2);
    add->setSpacing(6);
    m_name = new QLineEdit(m_addArea);
    m_name->setObjectName(u"newName"_s);
    m_name->setPlaceholderText(NewsLaneModel::namePlaceholder());
    add->addWidget(m_name);
    auto *urlLine = new QHBoxLayout;
    m_url = new QLineEdit(m_addArea);
    m_url->setObjectName(u"newUrl"_s);
    m_url->setPlaceholderText(NewsLaneModel::urlPlaceholder());
    urlLine->addWidget(m_url, 1);
    m_add = new QPushButton(u"Add"_s, m_addArea);
    m_add->setObjectName(u"addButton"_s);
    // In a QDialog, Return in a field could also press an auto-default button, on top of the
    // returnPressed handler below.
    m_add->setAutoDefault(false);
    urlLine->addWidget(m_add);
    m_spinner = new BusyIndicator(18, m_addArea);
    m_spinner->setObjectName(u"addSpinner"_s);
    m_spinner->setAccessibleName(u"Checking the address"_s);
    m_spinner->hide();
    urlLine->addWidget(m_spinner);
    add->addLayout(urlLine);
    m_error = new QLabel(m_addArea);
    m_error->setObjectName(u"addError"_s);
    m_error->setTextFormat(Qt::PlainText);
    m_error->setWordWrap(true);
    styleAsCaption(m_error, true);
    add->addWidget(m_error);
    content()->addWidget(m_addArea);

    m_limit = new QLabel(NewsLaneModel::limitText(), box);
    m_limit->setObjectName(u"limitText"_s);
    m_limit->setWordWrap(true);
    m_limit->setContentsMargins(0, PaneStyle::rowPadding + 4, 0, PaneStyle::rowPadding + 4);
    styleAsCaption(m_limit);
    content()->addWidget(m_limit);

    // The footer: the caption, then the reset button under it.
    setCaption(footerText);
    if (offersReset) {
        m_reset = new QPushButton(u"Reset to default sources"_s, this);
        m_reset->setObjectName(u"resetSources"_s);
        m_reset->setFont(PaneStyle::captionFont());
        m_reset->setAutoDefault(false);
        column->addWidget(m_reset, 0, Qt::AlignLeft);
        connect(m_reset, &QPushButton::clicked, this, [this] { m_model->resetToDefaults(); });
    }

    // textEdited reports typing but not setText(), so the text showAddState() writes into the
    // fields is not sent back to the model.
    connect(m_name, &QLineEdit::textEdited, this, [this](const QString &text) { m_model->setNewName(text); });
    connect(m_url, &QLineEdit::textEdited, this, [this](const QString &text) { m_model->setNewUrl(text); });
    // Return in the address field adds even when it is empty (the model then explains why not).
    connect(m_url, &QLineEdit::returnPressed, this, [this] { m_model->add(); });
    connect(m_add, &QPushButton::clicked, this, [this] { m_model->add(); });
    connect(m_model.get(), &NewsLaneModel::feedsChanged, this, [this] {
        rebuildRows();
        showListState();
    });
    connect(m_model.get(), &NewsLaneModel::addStateChanged, this, &NewsLaneSection::showAddState);

    // The model's signals report changes only, so the first state has to be drawn by hand.
    rebuildRows();
    showListState();
    showAddState();
}

NewsLaneSection::~NewsLaneSection()
{
    // The widgets go after the model: nothing may call into it meanwhile.
    m_model->disconnect(this);
    for (QLineEdit *field : {m_name, m_url})
        field->disconnect(this);
}

void NewsLaneSection::setTitle(const QString &title)
{
    setHeader(title);
}

QList<QWidget *> NewsLaneSection::rows() const
{
    QList<QWidget *> list;
    // Separators are children of m_rows as well, so the rows are picked by object name. Children
    // come in the order they were made, which is list order.
    for (QWidget *row : m_rows->findChildren<QWidget *>(u"channelRow"_s, Qt::FindDirectChildrenOnly))
        list << row;
    return list;
}

// Replaces all rows by new ones and carries the keyboard focus over by address and object name. If
// the focus is on the "hideButton" of a channel and that channel is still listed, its new
// "hideButton" gets the focus. If the channel was removed, no row matches and the focus is left
// alone.
void NewsLaneSection::rebuildRows()
{
    // Which control of which channel has the focus, to give it back after the rebuild.
    QString focusUrl;
    QString focusRole;
    if (QWidget *focused = QApplication::focusWidget(); focused && m_rows->isAncestorOf(focused)) {
        focusRole = focused->objectName();
        // Climbs from the focused control to the row that holds it, since the address is stored on
        // the row and not on its controls.
        for (QWidget *w = focused; w && w != m_rows; w = w->parentWidget()) {
            if (w->objectName() == u"channelRow"_s)
                focusUrl = w->property("url").toString();
        }
    }

    // The old rows may be running the click that changed the list.
    auto *layout = static_cast<QVBoxLayout *>(m_rows->layout());
    PaneLayout::discardItems(layout);

    const QList<NewsFeed> feeds = m_model->feeds();
    for (int i = 0; i < feeds.size(); ++i) {
        // Lines go between rows only: three channels get two. The line after the last row is
        // m_rowsSeparator.
        if (i > 0)
            layout->addWidget(FormSection::separator(m_rows));
        QWidget *row = channelRow(feeds[i], i, m_rows);
        layout->addWidget(row);
        if (!focusRole.isEmpty() && row->property("url").toString() == focusUrl) {
            if (auto *target = row->findChild<QWidget *>(focusRole))
                target->setFocus();
        }
    }
    m_rows->setVisible(!feeds.isEmpty());
    m_rowsSeparator->setVisible(!feeds.isEmpty());
}

// Builds one row whose buttons act through the model and change nothing here themselves. Hide and
// remove carry a copy of the feed, while the breaking box carries its index, which fits only the
// list this row was built from; the rebuild on feedsChanged renews it.
QWidget *NewsLaneSection::channelRow(const NewsFeed &feed, int index, QWidget *parent)
{
    const bool hidden = m_model->isHidden(feed);
    const QColor secondary = PaneStyle::secondaryTextColor(palette());

    auto *row = new QWidget(parent);
    row->setObjectName(u"channelRow"_s);
    row->setProperty("url", feed.url);
    auto *column = new QVBoxLayout(row);
    column->setContentsMargins(0, PaneStyle::rowPadding + 2, 0, PaneStyle::rowPadding + 2);
    column->setSpacing(4);

    auto *line = new QHBoxLayout;
    line->setSpacing(6);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(1);
    auto *name = new QLabel(feed.name, row);
    name->setObjectName(u"channelName"_s);
    // A name containing characters such as < is shown as it is instead of being read as markup.
    name->setTextFormat(Qt::PlainText);
    if (hidden)
        PaneStyle::setTextColor(name, secondary);
    texts->addWidget(name);
    auto *url = new ElidedLabel(feed.url, row);
    url->setObjectName(u"channelUrl"_s);
    url->setFont(PaneStyle::captionFont());
    PaneStyle::setTextColor(url, secondary);
    texts->addWidget(url);
    // The stretch gives the texts the spare width, which keeps the buttons at the trailing edge
    // and sets the room for the shortened address.
    line->addLayout(texts, 1);

    auto *eye = new QToolButton(row);
    eye->setObjectName(u"hideButton"_s);
    eye->setAutoRaise(true);
    // The icon tells the present state, not what a click will do: a hidden channel has the slashed
    // eye.
    const QString glyphName = hidden ? u"eye.slash"_s : u"eye"_s;
    eye->setProperty("glyph", glyphName);
    eye->setIcon(SymbolIcon::icon(glyphName, hidden ? secondary : palette().color(QPalette::ButtonText), 16));
    eye->setIconSize(QSize(16, 16));
    eye->setToolTip(NewsLaneModel::showHelp(hidden));
    eye->setAccessibleName(NewsLaneModel::hideAccessibleName(feed, hidden));
    connect(eye, &QToolButton::clicked, this, [this, feed] { m_model->toggleHidden(feed); });
    line->addWidget(eye);

    auto *remove = new QToolButton(row);
    remove->setObjectName(u"removeButton"_s);
    remove->setAutoRaise(true);
    remove->setIcon(SymbolIcon::icon(u"minus.circle.fill"_s, PaneStyle::errorColor(), 16));
    remove->setIconSize(QSize(16, 16));
    remove->setToolTip(u"Remove this source"_s);
    remove->setAccessibleName(u"Remove "_s + feed.name);
    connect(remove, &QToolButton::clicked, this, [this, feed] { m_model->remove(feed); });
    line->addWidget(remove);
    column->addLayout(line);

    auto *breaking = new QCheckBox(NewsLaneModel::breakingText(), row);
    breaking->setObjectName(u"breakingBox"_s);
    breaking->setFont(PaneStyle::captionFont());
    breaking->setChecked(feed.isBreakingSource);
    // clicked fires for the user alone, not for setChecked(), so filling in the stored value does
    // not write it back.
    connect(breaking, &QCheckBox::clicked, this, [this, index](bool on) { m_model->setBreaking(index, on); });
    column->addWidget(breaking);
    return row;
}

// Shows either the add area or the limit text, never both. Hiding the area keeps what was typed in
// its fields.
void NewsLaneSection::showListState()
{
    m_count->setText(m_model->countText());
    const bool room = m_model->showsAddArea();
    m_addArea->setVisible(room);
    m_limit->setVisible(!room);
}

void NewsLaneSection::showAddState()
{
    // Only differing text is put back, so typing keeps its cursor.
    if (m_name->text() != m_model->newName())
        m_name->setText(m_model->newName());
    if (m_url->text() != m_model->newUrl())
        m_url->setText(m_model->newUrl());

    const bool resolving = m_model->resolving();
    // Must be read before the field is disabled, which takes its focus away. If this runs again
    // during the same resolve, the field has no focus any more, so the remembered widget is not
    // overwritten.
    const bool hadFocus = resolving && m_url->hasFocus();
    m_url->setEnabled(!resolving);
    m_add->setVisible(!resolving);
    m_add->setEnabled(m_model->canPressAdd());
    m_spinner->setVisible(resolving);
    // Disabling the address field moves its focus on; it comes back once the resolve ends,
    // unless the user has gone somewhere else meanwhile.
    if (hadFocus) {
        m_refocusUrl = true;
        // Read after the disabling, so this is the widget the focus moved on to, or null if there
        // was none.
        m_focusWhileResolving = QApplication::focusWidget();
    } else if (!resolving && m_refocusUrl) {
        m_refocusUrl = false;
        // If the focus moved to the name field and is still there, the address field gets it back;
        // if the user has since clicked into another field, it stays there. In a hidden add area
        // there is nothing to focus.
        if (m_addArea->isVisible() && QApplication::focusWidget() == m_focusWhileResolving)
            m_url->setFocus();
    }

    const auto &message = m_model->addError();
    // No message empties the label as well as hiding it, so no old error lingers in it.
    m_error->setText(message.value_or(QString()));
    m_error->setVisible(message.has_value());
}

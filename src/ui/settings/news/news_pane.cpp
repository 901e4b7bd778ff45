/*
 * Lays out the news settings as a column of sections and ties the controls to NewsPaneModel; the
 * channel lists are left to NewsLaneSection widgets, which have models of their own. The build
 * functions make the widgets first, then the constructor connects the model's signals and calls
 * the show functions for the first draw. From then on a click or an edit goes into the model, and
 * its signals bring the new state back through the show functions. The second lane is the one
 * section created and deleted while the pane lives, as the side modes and the mirror flag change.
 */
#include "ui/settings/news/news_pane.h"

#include "core/models/settings_keys.h"
#include "ui/menubar/symbol_icon.h"
#include "ui/settings/kit/form_section.h"
#include "ui/settings/kit/pane_layout.h"
#include "ui/settings/kit/pane_style.h"
#include "ui/settings/news/news_lane_section.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// A row of a section's box with the usual height and padding, laid out left to right.
QHBoxLayout *rowLayout(QWidget *row)
{
    row->setMinimumHeight(PaneStyle::rowHeight);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, PaneStyle::rowPadding, 0, PaneStyle::rowPadding);
    return layout;
}

// The warning's orange, readable on light and dark palettes alike.
QColor warningColor(const QPalette &palette)
{
    return PaneStyle::isDark(palette) ? QColor(0xFF, 0x9F, 0x0A) : QColor(0xC9, 0x5F, 0x00);
}

} // namespace

// All build functions must run before the first show function: showSides() touches the warning
// made by buildKeywords() as well as the widgets made by buildLanes(). The services stay in a
// member because showSides() may need them much later, for a new second lane.
NewsPane::NewsPane(NewsLaneServices services, NewsPaneModel::BridgeWriter writeBridge, QWidget *parent)
    : PaneScaffold(parent), m_services(std::move(services)), m_model(std::move(writeBridge))
{
    setObjectName(u"newsPane"_s);
    buildStrip();
    buildKeywords();
    buildRefresh();
    buildLanes();

    connect(&m_model, &NewsPaneModel::stripCountChanged, this, &NewsPane::showStripCount);
    connect(&m_model, &NewsPaneModel::keywordsChanged, this, &NewsPane::showKeywords);
    connect(&m_model, &NewsPaneModel::sidesChanged, this, &NewsPane::showSides);
    // A stored interval that is not among the options, such as 90 seconds, gives index -1 and
    // leaves the picker blank instead of showing a wrong choice.
    connect(&m_model, &NewsPaneModel::refreshChanged, this,
            [this] { m_refresh->setCurrentIndex(m_model.refreshIndex().value_or(-1)); });
    // The refresh picker needs no call here, as buildRefresh() has already set its index.
    showStripCount();
    showKeywords();
    showSides();
}

NewsPane::~NewsPane()
{
    // The model goes before the widgets: nothing it sends may reach them meanwhile.
    m_model.disconnect(this);
}

void NewsPane::buildStrip()
{
    FormSection *section = addSection(NewsPaneModel::stripHeader());
    section->setCaption(NewsPaneModel::stripFooter());
    QBoxLayout *row = section->addRowLayout();
    QWidget *widget = row->parentWidget();
    m_stripCount = new QLabel(widget);
    m_stripCount->setObjectName(u"stripCount"_s);
    row->addWidget(m_stripCount);
    row->addStretch(1);
    row->setSpacing(4);
    const QColor glyph = widget->palette().color(QPalette::ButtonText);
    // Captures by reference, which is fine because it is called only inside this function. The
    // click handler outlives the function and therefore holds its own copy of delta.
    auto makeButton = [&](const QString &name, const QString &symbol, qint64 delta) {
        auto *button = new QToolButton(widget);
        button->setObjectName(name);
        button->setIcon(SymbolIcon::icon(symbol, glyph, 12));
        button->setIconSize(QSize(12, 12));
        button->setFixedSize(28, 24);
        connect(button, &QToolButton::clicked, this, [this, delta] { m_model.stepStripCount(delta); });
        row->addWidget(button);
        return button;
    };
    // Each call appends to the row, so the order of these two puts minus to the left of plus.
    m_stripDown = makeButton(u"stripCountDown"_s, u"minus"_s, -1);
    m_stripUp = makeButton(u"stripCountUp"_s, u"plus"_s, 1);
}

// Fills the box with three parts from top to bottom: the keyword rows, the add row and the reset
// row. The first is left empty here, for showKeywords() to fill; the first and the last are
// widgets of their own so that they can be hidden separately.
void NewsPane::buildKeywords()
{
    m_keywordSection = addSection(NewsPaneModel::keywordsHeader());
    QWidget *box = m_keywordSection->content()->parentWidget();

    m_keywordRows = new QWidget(box);
    auto *rows = new QVBoxLayout(m_keywordRows);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    m_keywordSection->content()->addWidget(m_keywordRows);

    auto *addRow = new QWidget(box);
    addRow->setObjectName(u"keywordAddRow"_s);
    QHBoxLayout *add = rowLayout(addRow);
    m_newKeyword = new QLineEdit(addRow);
    m_newKeyword->setObjectName(u"newKeyword"_s);
    m_newKeyword->setPlaceholderText(NewsPaneModel::keywordPlaceholder());
    add->addWidget(m_newKeyword, 1);
    m_addKeyword = new QPushButton(NewsPaneModel::addText(), addRow);
    m_addKeyword->setObjectName(u"addKeyword"_s);
    m_addKeyword->setAutoDefault(false);
    add->addWidget(m_addKeyword);
    m_keywordSection->content()->addWidget(addRow);
    connect(m_newKeyword, &QLineEdit::textEdited, this, [this](const QString &text) { m_model.setNewKeyword(text); });
    // Return works even while the button is disabled; addKeyword() itself turns blank text away.
    connect(m_newKeyword, &QLineEdit::returnPressed, this, [this] { m_model.addKeyword(); });
    connect(m_addKeyword, &QPushButton::clicked, this, [this] { m_model.addKeyword(); });

    m_resetKeywordsRow = new QWidget(box);
    auto *resetLayout = new QVBoxLayout(m_resetKeywordsRow);
    resetLayout->setContentsMargins(0, 0, 0, 0);
    resetLayout->setSpacing(0);
    // The line sits inside the reset row's widget, so it comes and goes with the button.
    resetLayout->addWidget(FormSection::separator(m_resetKeywordsRow));
    auto *resetRow = new QWidget(m_resetKeywordsRow);
    QHBoxLayout *reset = rowLayout(resetRow);
    auto *resetButton = new QPushButton(NewsPaneModel::resetKeywordsText(), resetRow);
    resetButton->setObjectName(u"resetKeywords"_s);
    resetButton->setAutoDefault(false);
    reset->addWidget(resetButton);
    reset->addStretch(1);
    resetLayout->addWidget(resetRow);
    m_keywordSection->content()->addWidget(m_resetKeywordsRow);
    connect(resetButton, &QPushButton::clicked, this, [this] { m_model.resetKeywords(); });

    // The footer: the explanation, then the warning while no side shows breaking news.
    m_keywordSection->setCaption(NewsPaneModel::keywordsFooter());
    m_warning = new QLabel(NewsPaneModel::breakingWarning(), m_keywordSection);
    m_warning->setObjectName(u"breakingWarning"_s);
    m_warning->setWordWrap(true);
    m_warning->setFont(PaneStyle::captionFont());
    // Works on a copy of the label's palette: the shade is chosen from it while it is still
    // unchanged, then set as WindowText, the colour a label draws its text in.
    QPalette palette = m_warning->palette();
    palette.setColor(QPalette::WindowText, warningColor(palette));
    m_warning->setPalette(palette);
    m_keywordSection->layout()->addWidget(m_warning);
}

void NewsPane::buildRefresh()
{
    FormSection *section = addSection(NewsPaneModel::refreshHeader());
    section->setCaption(NewsPaneModel::refreshFooter());
    m_refresh = new QComboBox;
    m_refresh->setObjectName(u"refreshPicker"_s);
    m_refresh->setFixedWidth(120);
    // Items are added in the order of refreshOptions(), so a picker index is also an index into
    // that list. refreshIndex() and chooseRefreshOption() rely on this.
    for (const auto &option : NewsPaneModel::refreshOptions())
        m_refresh->addItem(option.label, option.seconds);
    section->addRow(NewsPaneModel::refreshTitle(), m_refresh);
    m_refresh->setCurrentIndex(m_model.refreshIndex().value_or(-1));
    // activated fires on a user's choice but not on setCurrentIndex(), so showing the stored
    // interval does not store it again.
    connect(m_refresh, &QComboBox::activated, this, [this](int index) { m_model.chooseRefreshOption(index); });
}

void NewsPane::buildLanes()
{
    // This lane offers the reset button; the second one, made in showSides(), does not. Each lane
    // gets a model on its own settings key, so the two lists are stored apart.
    m_firstLane =
        new NewsLaneSection(std::make_unique<NewsLaneModel>(SettingsKeys::fennerwhiskNewsFeeds(), true, m_services),
                            m_model.firstLaneTitle(), true, NewsPaneModel::firstLaneFooter());
    m_firstLane->setObjectName(u"firstLane"_s);
    addSection(m_firstLane);

    m_secondSide = addSection(NewsPaneModel::secondSideHeader());
    m_secondSide->setObjectName(u"secondSide"_s);
    m_mirror = new QCheckBox(NewsPaneModel::mirrorText());
    m_mirror->setObjectName(u"mirrorsA"_s);
    m_secondSide->addRow(m_mirror);
    // clicked, unlike toggled, stays silent when showSides() calls setChecked(), so showing the
    // flag does not write it.
    connect(m_mirror, &QCheckBox::clicked, this, [this](bool on) { m_model.setMirrorsA(on); });

    // Where the second lane's own section goes while it shows.
    m_secondLaneSlot = new QWidget;
    auto *slot = new QVBoxLayout(m_secondLaneSlot);
    slot->setContentsMargins(0, 0, 0, 0);
    addWidget(m_secondLaneSlot);
}

void NewsPane::showStripCount()
{
    const QString text = NewsPaneModel::stripCountText(m_model.stripCount());
    m_stripCount->setText(text);
    // The buttons carry only an icon, so a screen reader is given the count and the direction, for
    // example "Items on the strip: 5, decrease".
    m_stripDown->setAccessibleName(text + u", decrease"_s);
    m_stripUp->setAccessibleName(text + u", increase"_s);
    m_stripDown->setEnabled(m_model.canDecreaseStripCount());
    m_stripUp->setEnabled(m_model.canIncreaseStripCount());
}

// Runs for every change of the typed text as well as of the stored list. What depends on the text
// or on the reset state is refreshed first, and the rows are rebuilt only if the list really
// differs.
void NewsPane::showKeywords()
{
    // While the user types the two are equal and the field is left alone, because setText() would
    // move the cursor to the end. After an add the model's text is empty, and this clears the
    // field.
    if (m_newKeyword->text() != m_model.newKeyword())
        m_newKeyword->setText(m_model.newKeyword());
    m_addKeyword->setEnabled(m_model.canAddKeyword());
    const QStringList keywords = m_model.keywords();
    m_resetKeywordsRow->setVisible(m_model.showsKeywordReset());
    // m_shownKeywords has no value before the first call, so even an empty list counts as
    // different then and gets as far as hiding the rows.
    if (m_shownKeywords == keywords)
        return;
    m_shownKeywords = keywords;

    // The old rows may be running the click that changed the list.
    auto *layout = static_cast<QVBoxLayout *>(m_keywordRows->layout());
    PaneLayout::discardItems(layout);
    const QColor destructive = PaneStyle::errorColor();
    for (int i = 0; i < keywords.size(); ++i) {
        auto *row = new QWidget(m_keywordRows);
        row->setObjectName(u"keywordRow"_s);
        row->setProperty("position", i);
        QHBoxLayout *line = rowLayout(row);
        auto *text = new QLabel(keywords[i], row);
        text->setObjectName(u"keywordText"_s);
        text->setTextFormat(Qt::PlainText);
        line->addWidget(text, 1);
        auto *remove = new QToolButton(row);
        remove->setObjectName(u"removeKeyword"_s);
        remove->setAutoRaise(true);
        remove->setIcon(SymbolIcon::icon(u"minus.circle.fill"_s, destructive, 16));
        remove->setIconSize(QSize(16, 16));
        remove->setToolTip(NewsPaneModel::removeKeywordHelp());
        remove->setAccessibleName(u"Remove "_s + keywords[i]);
        // The row removes by position, not by word: with three keywords, the button of the second
        // sends 1. The copy of i stays right because a changed list gets new rows.
        connect(remove, &QToolButton::clicked, this, [this, i] { m_model.removeKeyword(i); });
        line->addWidget(remove);
        layout->addWidget(row);
        // Every row is followed by a line, the last one too, since the add row comes below it.
        layout->addWidget(FormSection::separator(m_keywordRows));
    }
    m_keywordRows->setVisible(!keywords.isEmpty());
}

// Brings everything that depends on the side modes or the mirror flag up to date, and creates or
// deletes the second lane to match.
void NewsPane::showSides()
{
    m_firstLane->setTitle(m_model.firstLaneTitle());
    m_warning->setVisible(m_model.showsBreakingWarning());
    m_secondSide->setVisible(m_model.showsSecondSide());
    m_secondSide->setCaption(m_model.secondSideFooter());
    m_mirror->setChecked(m_model.mirrorsA());

    // Acts only when the lane's presence and the wish for it differ. A further sidesChanged while
    // the lane is shown keeps the same section, with any text typed into it.
    if (m_model.showsLaneB() && !m_secondLane) {
        auto *lane = new NewsLaneSection(
            std::make_unique<NewsLaneModel>(SettingsKeys::fennerwhiskNewsFeedsB(), false, m_services),
            NewsPaneModel::laneBTitle(), false, NewsPaneModel::laneBFooter(), m_secondLaneSlot);
        lane->setObjectName(u"secondLane"_s);
        m_secondLaneSlot->layout()->addWidget(lane);
        m_secondLane = lane;
    } else if (!m_model.showsLaneB() && m_secondLane) {
        // Its view state goes with it; an add still resolving finishes in the settings alone.
        delete m_secondLane.data();
    }
    // m_secondLane is a QPointer and turns null by itself when the lane is deleted, so this test
    // is right after either branch.
    m_secondLaneSlot->setVisible(m_secondLane != nullptr);
}

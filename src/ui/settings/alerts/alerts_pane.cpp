/*
 * Builds the alerts tab as a view over AlertsPaneModel: a list of stored rules above a form for a
 * new one. User input goes from a control to a model setter, and the model's signals lead to the
 * show methods, which read the model again and rewrite the widgets. The form's widgets are made
 * once in buildEditor, before any show method may run, and are then only moved in and out of the
 * layout. Refilling the tickers ends in showEditor, which ends in layOutEditor, so selection,
 * values and visible rows follow from the same model state.
 */
#include "ui/settings/alerts/alerts_pane.h"

#include "ui/menubar/symbol_icon.h"
#include "ui/settings/kit/form_section.h"
#include "ui/settings/kit/number_field.h"
#include "ui/settings/kit/pane_layout.h"
#include "ui/settings/kit/pane_style.h"
#include "ui/settings/kit/segmented_control.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>

#include <array>
#include <functional>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

constexpr int buttonGlyphSize = 16;
constexpr int arrowGlyphSize = 12;
constexpr int rowSpacing = 8;
constexpr int percentFieldWidth = 64;
constexpr int priceFieldWidth = 96;

QColor secondary(const QWidget *widget)
{
    // Taken from the widget's own palette, so the colour is the one that applies at the time of
    // the call; it does not follow a later palette change.
    return PaneStyle::secondaryTextColor(widget->palette());
}

QLabel *secondaryLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    PaneStyle::setTextColor(label, secondary(label));
    return label;
}

// A number field that hands its value on as the user types, so the sentence and the button
// follow the typing; the field itself settles its text on Return. Text that is not a number
// hands on NaN, which no rule takes: the button must not add a value the field no longer shows.
NumberField *liveNumberField(const QString &objectName, const QLocale &locale, int decimals, int width,
                             const std::function<void(double)> &take)
{
    // Made without a parent; titledRow gives it one when the field is put into its row.
    auto *field = new NumberField;
    field->setObjectName(objectName);
    field->setLocale(locale);
    field->setDecimals(decimals);
    field->setFixedWidth(width);
    QObject::connect(field, &NumberField::valueEdited, field, take);
    // textEdited fires for the user's edits only, not for text set by code, so a value written by
    // showEditor does not come back through here.
    QObject::connect(field, &QLineEdit::textEdited, field, [field, take](const QString &text) {
        take(NumberField::parse(text, field->locale()).value_or(std::numeric_limits<double>::quiet_NaN()));
    });
    return field;
}

QToolButton *borderlessButton(const QString &objectName, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setAutoRaise(true);
    button->setIconSize(QSize(buttonGlyphSize, buttonGlyphSize));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// A row of the editor: the title, a stretch, then the control and anything after it.
QWidget *titledRow(const QString &title, const QList<QWidget *> &controls, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, PaneStyle::rowPadding, 0, PaneStyle::rowPadding);
    auto *label = new QLabel(title, row);
    layout->addWidget(label);
    layout->addStretch(1);
    for (QWidget *control : controls) {
        // The row takes ownership of controls that were made without a parent, so they are deleted
        // with it.
        control->setParent(row);
        layout->addWidget(control);
    }
    if (!controls.isEmpty()) {
        // Picks the control the title stands for, stepping over a unit label in front. For "Price"
        // the list is "$" and the field, so the second entry is taken; for "Moves at least" the
        // field comes before "%", so the first is.
        QWidget *control = controls.size() > 1 && qobject_cast<QLabel *>(controls.first()) ? controls[1] : controls[0];
        label->setBuddy(control);
        // A name the control already has is kept; otherwise a screen reader gets the row's title.
        if (control->accessibleName().isEmpty())
            control->setAccessibleName(title);
    }
    return row;
}

} // namespace

// ---- One stored rule ------------------------------------------------------------------

AlertRuleRow::AlertRuleRow(const QUuid &id, QWidget *parent)
    : QWidget(parent)
    , m_id(id)
    , m_toggle(borderlessButton(u"alertToggle"_s, this))
    , m_direction(new QLabel(this))
    , m_summary(new QLabel(this))
    , m_remove(borderlessButton(u"alertRemove"_s, this))
{
    // Only the parts that are the same for any rule are set up here. The toggle's icon, the arrow
    // and the text stay empty until setRule is called.
    setObjectName(u"alertRow"_s);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, PaneStyle::rowPadding, 0, PaneStyle::rowPadding);
    layout->setSpacing(rowSpacing);

    layout->addWidget(m_toggle, 0, Qt::AlignVCenter);
    m_direction->setObjectName(u"alertDirection"_s);
    m_direction->setFixedSize(arrowGlyphSize, arrowGlyphSize);
    layout->addWidget(m_direction, 0, Qt::AlignVCenter);

    m_summary->setObjectName(u"alertSummary"_s);
    m_summary->setTextFormat(Qt::PlainText); // it names the user's ticker
    QFont font = m_summary->font();
    font.setPixelSize(PaneStyle::bodyPixelSize);
    font.setWeight(QFont::Medium);
    m_summary->setFont(font);
    layout->addWidget(m_summary, 0, Qt::AlignVCenter);
    layout->addStretch(1);

    m_remove->setToolTip(u"Remove this alert"_s);
    m_remove->setAccessibleName(u"Remove this alert"_s);
    m_remove->setIcon(
        SymbolIcon::pixmap(u"minus.circle.fill"_s, buttonGlyphSize, PaneStyle::errorColor(), devicePixelRatioF()));
    layout->addWidget(m_remove, 0, Qt::AlignVCenter);
}

void AlertRuleRow::setRule(const AlertRule &rule, const QString &summary)
{
    const qreal dpr = devicePixelRatioF();
    // Kept so that showsEnabled can answer without looking at the icon.
    m_enabled = rule.enabled;
    // The same text serves as tooltip and accessible name, as the button has no caption and its
    // state would otherwise be told by the icon alone.
    const QString state = m_enabled ? u"Active — click to pause"_s : u"Paused — click to activate"_s;
    m_toggle->setToolTip(state);
    m_toggle->setAccessibleName(state);
    m_toggle->setIcon(m_enabled ? SymbolIcon::pixmap(u"checkmark.circle.fill"_s, buttonGlyphSize,
                                                     PaneStyle::accentColor(palette()), dpr)
                                : SymbolIcon::pixmap(u"circle"_s, buttonGlyphSize, secondary(this), dpr));

    // The name is stored beside the pixmap because a pixmap cannot tell which symbol it was drawn
    // from.
    m_directionGlyph = symbolName(rule.direction);
    m_direction->setPixmap(SymbolIcon::pixmap(m_directionGlyph, arrowGlyphSize, secondary(this), dpr));
    // The wording depends on the rule's kind as well as its direction, so both are passed.
    m_direction->setAccessibleName(label(rule.direction, rule.kind));

    m_summary->setText(summary);
    // Set on each call in both directions: a rule that is activated again must lose the muted
    // colour it had while paused.
    PaneStyle::setTextColor(m_summary, m_enabled ? palette().color(QPalette::WindowText) : secondary(this));
}

// ---- The pane -------------------------------------------------------------------------

AlertsPane::AlertsPane(AlertsPaneModel::Collaborators collaborators, QWidget *parent)
    : PaneScaffold(parent)
    , m_model(std::move(collaborators))
    , m_alertsSection(addSection(u"Your alerts"_s))
    , m_editorSection(addSection(u"Add an alert"_s))
{
    setObjectName(u"alertsPane"_s);

    // Given the section's widget as parent at once, though it joins the layout only when
    // showAlerts finds no rules. It is made once and reused.
    m_noAlerts = secondaryLabel(u"No alerts yet — add one below."_s, m_alertsSection->content()->parentWidget());
    m_noAlerts->setObjectName(u"noAlerts"_s);
    m_noAlerts->setWordWrap(true);
    m_noAlerts->hide(); // until the list is empty

    // Must come before the first showTickers below, which writes to the ticker box and the other
    // form controls; until then their pointers are null.
    buildEditor();

    connect(&m_model, &AlertsPaneModel::alertsChanged, this, &AlertsPane::showAlerts);
    connect(&m_model, &AlertsPaneModel::tickersChanged, this, &AlertsPane::showTickers);
    connect(&m_model, &AlertsPaneModel::editorChanged, this, &AlertsPane::showEditor);
    connect(&m_model, &AlertsPaneModel::notificationLineChanged, this,
            [this] { m_editorSection->setCaption(m_model.notificationLine()); });
    m_editorSection->setCaptionIsError(true);

    showAlerts();
    // Also fills and lays out the form, as showTickers ends in showEditor.
    showTickers();
}

AlertsPane::~AlertsPane() = default;

QList<AlertRuleRow *> AlertsPane::ruleRows() const
{
    QList<AlertRuleRow *> rows;
    // The list holds guarded pointers, so a row deleted elsewhere reads as null and is left out. A
    // shortfall against the number of rules then makes showAlerts rebuild the list.
    for (const QPointer<AlertRuleRow> &row : m_rows) {
        if (row)
            rows.append(row);
    }
    return rows;
}

bool AlertsPane::editorShows(const QWidget *control) const
{
    // Accepts either a whole row or a control inside one. It goes by the list kept by layOutEditor
    // and not by widget visibility, so the answer also holds while the pane is not on screen.
    for (const QWidget *row : m_shownEditorRows) {
        if (row == control || row->isAncestorOf(control))
            return true;
    }
    return false;
}

void AlertsPane::buildEditor()
{
    QWidget *box = m_editorSection->content()->parentWidget();

    m_noTickers = secondaryLabel(u"Add a ticker first in Settings → Strip."_s, box);
    m_noTickers->setObjectName(u"noTickers"_s);
    m_noTickers->setWordWrap(true);

    // This and the following controls are made without a parent and find their owner when the rows
    // are put together below.
    m_type = new SegmentedControl;
    m_type->setObjectName(u"alertType"_s);
    // Each segment carries its enum value as data. Handlers and findData go by that value, so the
    // order of the segments can change without touching them.
    for (const AlertKind kind : {AlertKind::Move, AlertKind::Price})
        m_type->addSegment(label(kind), QVariant::fromValue(int(kind)));
    connect(m_type, &SegmentedControl::activated, this,
            [this](int index) { m_model.setKind(AlertKind(m_type->data(index).toInt())); });

    m_ticker = new QComboBox;
    m_ticker->setObjectName(u"alertTicker"_s);
    m_ticker->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // activated is sent for a choice by the user, even of the entry already selected, and not for
    // an index set by code.
    connect(m_ticker, &QComboBox::activated, this,
            [this](int index) { m_model.setSymbol(m_ticker->itemData(index).toString()); });

    m_percent = liveNumberField(u"alertPercent"_s, m_model.locale(), 3, percentFieldWidth,
                                [this](double value) { m_model.setPercent(value); });

    m_anchor = new SegmentedControl;
    m_anchor->setObjectName(u"alertAnchor"_s);
    for (const AlertAnchor anchor : {AlertAnchor::Window, AlertAnchor::DailyOpen})
        m_anchor->addSegment(label(anchor), QVariant::fromValue(int(anchor)));
    connect(m_anchor, &SegmentedControl::activated, this,
            [this](int index) { m_model.setAnchor(AlertAnchor(m_anchor->data(index).toInt())); });

    m_timeframe = new QComboBox;
    m_timeframe->setObjectName(u"alertTimeframe"_s);
    for (const QString &frame : AlertsPaneModel::timeframes())
        m_timeframe->addItem(frame, frame);
    connect(m_timeframe, &QComboBox::activated, this,
            [this](int index) { m_model.setTimeframe(m_timeframe->itemData(index).toString()); });

    m_price = liveNumberField(u"alertPrice"_s, m_model.locale(), 8, priceFieldWidth,
                              [this](double value) { m_model.setPrice(value); });

    m_direction = new QComboBox;
    m_direction->setObjectName(u"alertDirectionPicker"_s);
    m_direction->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // The texts are only right for the kind at this moment; showEditor rewrites them when the kind
    // changes, while the data stays.
    for (const AlertDirection direction : {AlertDirection::Up, AlertDirection::Down, AlertDirection::Both})
        m_direction->addItem(label(direction, m_model.kind()), QVariant::fromValue(int(direction)));
    connect(m_direction, &QComboBox::activated, this,
            [this](int index) { m_model.setDirection(AlertDirection(m_direction->itemData(index).toInt())); });

    m_add = new QPushButton(u"Add alert"_s);
    m_add->setObjectName(u"addAlert"_s);
    // In a dialog this lets Return press the button.
    m_add->setDefault(true);
    connect(m_add, &QPushButton::clicked, this, [this] { m_model.add(); });

    m_summaryLine = new QLabel;
    m_summaryLine->setObjectName(u"alertSummaryLine"_s);
    m_summaryLine->setTextFormat(Qt::PlainText); // it names the user's ticker
    m_summaryLine->setWordWrap(true);
    FormSection::styleAsCaption(m_summaryLine);

    auto *addRow = new QWidget(box);
    auto *addLayout = new QHBoxLayout(addRow);
    addLayout->setContentsMargins(0, PaneStyle::rowPadding, 0, PaneStyle::rowPadding);
    m_add->setParent(addRow);
    addLayout->addWidget(m_add);
    addLayout->addStretch(1);

    auto *summaryRow = new QWidget(box);
    auto *summaryLayout = new QHBoxLayout(summaryRow);
    summaryLayout->setContentsMargins(0, PaneStyle::rowPadding, 0, PaneStyle::rowPadding);
    m_summaryLine->setParent(summaryRow);
    summaryLayout->addWidget(m_summaryLine);

    // The values must follow the order in which EditorRows declares its members. They are all
    // QWidget pointers, so two swapped rows would compile and show up in the wrong place.
    m_editorRows = EditorRows{
        titledRow(u"Type"_s, {m_type}, box),
        titledRow(u"Ticker"_s, {m_ticker}, box),
        titledRow(u"Moves at least"_s, {m_percent, secondaryLabel(u"%"_s, nullptr)}, box),
        titledRow(u"Measured"_s, {m_anchor}, box),
        titledRow(u"Within"_s, {m_timeframe}, box),
        titledRow(u"Price"_s, {secondaryLabel(u"$"_s, nullptr), m_price}, box),
        titledRow(u"Direction"_s, {m_direction}, box),
        addRow,
        summaryRow,
    };
    // The rows are children of the section but in no layout yet. Hidden, they cannot appear
    // stacked in its corner before layOutEditor places them.
    for (QWidget *row :
         {m_editorRows.type, m_editorRows.ticker, m_editorRows.percent, m_editorRows.anchor, m_editorRows.timeframe,
          m_editorRows.price, m_editorRows.direction, m_editorRows.add, m_editorRows.summary})
        row->hide();
    m_noTickers->hide();
}

void AlertsPane::showAlerts()
{
    const QList<AlertRule> rules = m_model.alerts();
    const QList<AlertRuleRow *> rows = ruleRows();
    // An empty rule list counts as changed on purpose, so that it reaches the branch that shows
    // the "no alerts" label. Unequal sizes also give false, which keeps the loop below from
    // indexing past the end of rows.
    bool sameRows = !rules.isEmpty() && rows.size() == rules.size();
    // Ids are compared by position. Pausing B in A, B keeps both rows; removing A leaves one rule
    // against two rows, and a new order differs at the first moved id, so both of those rebuild.
    for (qsizetype i = 0; sameRows && i < rules.size(); ++i)
        sameRows = rows[i]->ruleId() == rules[i].id;
    if (sameRows) {
        // Only a rule's state or text changed: update in place, so the clicked button keeps
        // its focus.
        for (qsizetype i = 0; i < rules.size(); ++i)
            rows[i]->setRule(rules[i], m_model.summary(rules[i]));
        return;
    }

    // The label is named as an item to keep, since m_noAlerts goes on pointing to it and it is
    // used again for the next empty list.
    PaneLayout::discardItems(m_alertsSection->content(), {m_noAlerts});
    m_rows.clear();
    if (rules.isEmpty()) {
        m_alertsSection->addRow(m_noAlerts);
        m_noAlerts->show();
        return;
    }
    for (const AlertRule &rule : rules) {
        auto *row = new AlertRuleRow(rule.id);
        m_alertsSection->addRow(row);
        // Called after the row has joined the section, as setRule reads the row's palette and
        // pixel ratio to draw its icons.
        row->setRule(rule, m_model.summary(rule));
        // Copied for the two handlers, which run long after the loop's reference to the rule has
        // gone. They hold the id and not a position, so they still name the right rule if the
        // order changes.
        const QUuid id = rule.id;
        connect(row->toggleButton(), &QToolButton::clicked, this, [this, id] { m_model.toggle(id); });
        connect(row->removeButton(), &QToolButton::clicked, this, [this, id] { m_model.remove(id); });
        row->show();
        m_rows.append(row);
    }
}

void AlertsPane::showTickers()
{
    {
        // Clearing and refilling moves the current index, which is not a choice by the user, so
        // the box stays silent meanwhile.
        const QSignalBlocker blocker(m_ticker);
        m_ticker->clear();
        // The first entry carries an empty symbol, so picking it takes the ticker choice back in
        // the model.
        m_ticker->addItem(u"Choose…"_s, QString());
        for (const QString &symbol : m_model.tickers())
            m_ticker->addItem(symbol, symbol);
    }
    // Clearing the box lost its selection; this puts the model's symbol back.
    showEditor();
}

void AlertsPane::showEditor()
{
    {
        // The blockers last until the closing brace, so writing the model's values into the
        // pickers does not send them back as input.
        const QSignalBlocker typeBlocker(m_type);
        m_type->setCurrentIndex(m_type->findData(int(m_model.kind())));
        const QSignalBlocker anchorBlocker(m_anchor);
        m_anchor->setCurrentIndex(m_anchor->findData(int(m_model.anchor())));
        const QSignalBlocker tickerBlocker(m_ticker);
        // findData gives -1 for a symbol that is not in the list, such as a ticker since removed;
        // the box then falls back to entry 0, "Choose…". The model's symbol is not changed here.
        m_ticker->setCurrentIndex(std::max(0, m_ticker->findData(m_model.symbol())));
        const QSignalBlocker timeframeBlocker(m_timeframe);
        m_timeframe->setCurrentIndex(m_timeframe->findData(m_model.timeframe()));
        const QSignalBlocker directionBlocker(m_direction);
        // Only the texts are replaced. Emptying and refilling the box would lose the selection and
        // the data by which entries are found.
        for (int i = 0; i < m_direction->count(); ++i)
            m_direction->setItemText(i, label(AlertDirection(m_direction->itemData(i).toInt()), m_model.kind()));
        m_direction->setCurrentIndex(m_direction->findData(int(m_model.direction())));
    }
    // A field being typed in already shows its value; rewriting it would move the cursor.
    for (const auto &[field, value] : {std::pair{m_percent, m_model.percent()}, std::pair{m_price, m_model.price()}}) {
        // Compares numbers and not texts: a field whose text already reads as the model's value
        // keeps it as typed, for instance with zeros at the end.
        if (NumberField::parse(field->text(), field->locale()) != value) {
            const QSignalBlocker blocker(field);
            field->setValue(value);
        }
    }
    m_add->setEnabled(m_model.canAdd());
    m_summaryLine->setText(m_model.summaryLine());
    layOutEditor();
}

void AlertsPane::layOutEditor()
{
    // Builds the wanted rows in form order first. A move rule measured over a window has eight,
    // one measured from the daily open seven, without the timeframe, and a price rule six.
    QList<QWidget *> shown;
    if (m_model.tickers().isEmpty()) {
        shown = {m_noTickers};
    } else {
        shown = {m_editorRows.type, m_editorRows.ticker};
        if (m_model.kind() == AlertKind::Move) {
            shown << m_editorRows.percent << m_editorRows.anchor;
            if (m_model.anchor() == AlertAnchor::Window)
                shown << m_editorRows.timeframe;
        } else {
            shown << m_editorRows.price;
        }
        shown << m_editorRows.direction << m_editorRows.add << m_editorRows.summary;
    }
    // Typing changes values but not the set of rows, so it stops here and the field keeps its
    // focus and cursor. The first call gets past, as the stored list starts empty and the wanted
    // one never is.
    if (shown == m_shownEditorRows)
        return;

    // All ten form widgets are listed, including those not shown now, because they are made once
    // and needed again when the kind changes. A row added to the form has to be added here too.
    const QList<QWidget *> all{m_noTickers,         m_editorRows.type,      m_editorRows.ticker, m_editorRows.percent,
                               m_editorRows.anchor, m_editorRows.timeframe, m_editorRows.price,  m_editorRows.direction,
                               m_editorRows.add,    m_editorRows.summary};
    PaneLayout::discardItems(m_editorSection->content(), all);
    for (QWidget *row : shown) {
        m_editorSection->addRow(row);
        row->show();
    }
    // Stored last, for the comparison in the next call and for editorShows.
    m_shownEditorRows = shown;
}

/*
 * Builds the result list from scratch out of the model's state whenever the model reports new
 * results or a new query. rebuild() retires the old content widget, lets addMarkets(), addCities()
 * and addSocial() append to a fresh column, and records whether one of them did. Clicks and edits
 * go straight to the model, and the forms are filled from it again at each rebuild, so the view
 * keeps no choice or typed text of its own. The focus is noted by name before the old widgets go
 * and is given back once the new ones are shown.
 */
#include "ui/settings/tickers/search_results_view.h"

#include "core/data/unified_search.h"
#include "ui/settings/kit/busy_indicator.h"
#include "ui/settings/kit/form_section.h"
#include "ui/settings/kit/pane_style.h"
#include "ui/settings/settings_glyph.h"
#include "ui/settings/tickers/search_widgets.h"
#include "ui/settings/tickers/tickers_pane_model.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {

constexpr int formIndent = 24;
constexpr int glyphSize = 14;

QColor successColor()
{
    return QColor(0x2e, 0x9d, 0x4c);
}

// A caption-sized, secondary text on one line.
QLabel *caption(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    FormSection::styleAsCaption(label);
    // Left to itself, QLabel guesses the format and would render markup found in a name.
    label->setTextFormat(Qt::PlainText);
    return label;
}

QLabel *bold(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// A block's small upper-case header in the tertiary colour.
QLabel *blockHeader(const QString &text, const QString &objectName, QWidget *parent)
{
    auto *label = new QLabel(text.toUpper(), parent);
    label->setObjectName(objectName);
    QFont font = PaneStyle::captionFont();
    // One pixel below the caption size but never under 9: a caption of 12 would give 11, one of 9
    // stays at 9.
    font.setPixelSize(std::max(9, PaneStyle::captionPixelSize - 1));
    font.setWeight(QFont::DemiBold);
    label->setFont(font);
    PaneStyle::setTextColor(label, PaneStyle::tertiaryTextColor(label->palette()));
    label->setContentsMargins(6, 6, 0, 2);
    return label;
}

// A symbol of a result row, a point clear of the row's text on every side.
SettingsGlyph *rowGlyph(const QString &name, const QColor &color, QWidget *row)
{
    auto *glyph = new SettingsGlyph(name, color, glyphSize, row);
    glyph->setInset(1);
    return glyph;
}

QWidget *progressRow(const QString &text, const QString &objectName, QWidget *parent)
{
    auto *row = new QWidget(parent);
    row->setObjectName(objectName);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(6, 4, 6, 4);
    layout->setSpacing(8);
    layout->addWidget(new BusyIndicator(glyphSize, row));
    auto *label = new QLabel(text, row);
    label->setTextFormat(Qt::PlainText);
    PaneStyle::setTextColor(label, PaneStyle::secondaryTextColor(label->palette()));
    layout->addWidget(label);
    layout->addStretch(1);
    return row;
}

QLabel *wrappedText(const QString &text, const QString &objectName, bool error, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(objectName);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setContentsMargins(6, 2, 6, 2);
    PaneStyle::setTextColor(label, error ? PaneStyle::errorColor() : PaneStyle::secondaryTextColor(label->palette()));
    return label;
}

ResultRow *resultRow(const QString &objectName, const QString &accessibleName, QWidget *parent)
{
    auto *row = new ResultRow(parent);
    row->setObjectName(objectName);
    row->setAccessibleName(accessibleName);
    return row;
}

// The filled accent button of a form's main action.
QPushButton *prominentButton(const QString &text, const QString &objectName, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(objectName);
    QPalette palette = button->palette();
    palette.setColor(QPalette::Button, PaneStyle::accentColor(palette));
    // The highlighted text colour is the palette's partner for a strong fill, so the label stays
    // readable on the accent.
    palette.setColor(QPalette::ButtonText, palette.color(QPalette::HighlightedText));
    button->setPalette(palette);
    return button;
}

// Returns the form and hands its layout back through the out parameter, which must not be null.
// The caller still has to put the form into a column; the wide left margin sets it in under the
// row it belongs to.
QWidget *indentedForm(QWidget *parent, QVBoxLayout **layout)
{
    auto *form = new QWidget(parent);
    *layout = new QVBoxLayout(form);
    (*layout)->setContentsMargins(formIndent, 2, 6, 2);
    (*layout)->setSpacing(8);
    return form;
}

// Which control had the keyboard focus, so a rebuilt block can give it back.
struct FocusMemo
{
    // Rows of one kind share their object name, so this alone does not identify a control.
    QString objectName;
    // Tells one row from another of the same kind, and lets the memo follow a row that moves to a
    // new position.
    QString accessibleName;
    // Stays at -1 when the control is not a line edit.
    int cursor = -1;
};

// Yields nothing when the focus is outside the content or on a control without an object name, as
// that could not be found again. It has to run before the old content is hidden, because hiding a
// widget takes the focus from it.
std::optional<FocusMemo> focusInside(const QWidget *content)
{
    QWidget *focused = QApplication::focusWidget();
    if (!content || !focused || !content->isAncestorOf(focused) || focused->objectName().isEmpty())
        return std::nullopt;
    FocusMemo memo{focused->objectName(), focused->accessibleName(), -1};
    if (const auto *field = qobject_cast<QLineEdit *>(focused))
        memo.cursor = field->cursorPosition();
    return memo;
}

// Focuses the first control that matches both names. With a memo of "cityRow" and "Paris, France",
// the other city rows are skipped; if that row is no longer among the results, nothing is focused.
void restoreFocus(QWidget *content, const FocusMemo &memo)
{
    const QList<QWidget *> candidates = content->findChildren<QWidget *>(memo.objectName);
    for (QWidget *widget : candidates) {
        if (widget->accessibleName() != memo.accessibleName)
            continue;
        widget->setFocus(Qt::OtherFocusReason);
        // Only the caret position comes back; a text selection is not part of the memo.
        if (auto *field = qobject_cast<QLineEdit *>(widget); field && memo.cursor >= 0)
            field->setCursorPosition(memo.cursor);
        return;
    }
}

} // namespace

SearchResultsView::SearchResultsView(TickersPaneModel &model, QWidget *parent)
    : QWidget(parent), m_model(model), m_layout(new QVBoxLayout(this))
{
    setObjectName(u"searchResults"_s);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    connect(&m_model, &TickersPaneModel::resultsChanged, this, &SearchResultsView::rebuild);
    connect(&m_model, &TickersPaneModel::queryChanged, this, &SearchResultsView::rebuild);
    // The first build happens before anyone can be connected to rebuilt(), so an owner learns the
    // initial state from hasContent().
    rebuild();
}

void SearchResultsView::rebuild()
{
    const std::optional<FocusMemo> memo = focusInside(m_content);
    // The old blocks may hold the button whose click led here: they go once it has returned.
    if (m_content) {
        m_content->hide();
        // Without a parent the old block leaves m_layout and the view's child tree at once,
        // although the object itself lives on until the event loop deletes it.
        m_content->setParent(nullptr);
        m_content->deleteLater();
    }
    auto *content = new QWidget(this);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 2, 0, 2);
    column->setSpacing(1);
    bool any = addMarkets(column, content);
    // The call stands to the left of the || on purpose: the other way round, a block would not be
    // built once an earlier one had content.
    any = addCities(column, content) || any;
    any = addSocial(column, content) || any;
    m_layout->addWidget(content);
    // Shown now rather than on the layout's next turn, so the blocks are there at once.
    content->show();
    m_content = content;
    m_hasContent = any;
    // Comes after show(), since a hidden widget cannot take the focus at once.
    if (memo)
        restoreFocus(content, *memo);
    // Sent last, so a listener that asks hasContent() gets the new answer.
    Q_EMIT rebuilt();
}

// Appends the exchange's matches, then the quote service's symbols, with the status lines around
// them as the model's flags ask. The result comes from comparing the column's item count before
// and after, so a header, a progress row or a failure text on its own already counts as content.
bool SearchResultsView::addMarkets(QVBoxLayout *column, QWidget *content)
{
    const QString &query = m_model.query();
    const int before = column->count();
    if (m_model.showsMarketsHeader())
        column->addWidget(blockHeader(u"Markets"_s, u"marketsHeader"_s, content));
    if (m_model.showsSearchingRow())
        column->addWidget(progressRow(u"Searching…"_s, u"marketsSearching"_s, content));
    if (m_model.showsFetchFailure())
        column->addWidget(wrappedText(TickersPaneModel::fetchFailureText(), u"fetchFailure"_s, true, content));

    for (const TickersPaneModel::Match &match : m_model.matches(query)) {
        const QString bare = match.bareName();
        ResultRow *row = resultRow(u"marketRow"_s, bare, content);
        row->add(bold(bare, row));
        if (const std::optional<QString> alias = TickersPaneModel::aliasName(bare))
            row->add(caption(*alias, row));
        // The stretch pushes whatever is added after it to the right edge of the row.
        row->row()->addStretch(1);
        row->add(caption(u"Live"_s, row));
        // The match is captured by value because the click comes long after the loop variable is
        // gone. The model is the connection's context, so the handler is dropped if the model is
        // destroyed first. Adding may make the model signal and so rebuild this view in the middle
        // of the click, which is why the row must outlive the handler.
        connect(row, &QAbstractButton::clicked, &m_model,
                [model = &m_model, match] { model->add(match.name, match.isBuilder); });
        column->addWidget(row);
    }

    for (const YahooSearch::YahooMatch &answer : m_model.keptYahooMatches()) {
        // The display form is used for the text and the accessible name only; addYahoo() receives
        // the answer as it came.
        const QString sym = UnifiedSearch::yahooDisplaySym(answer.symbol);
        ResultRow *row = resultRow(u"symbolRow"_s, sym, content);
        row->add(bold(sym, row));
        if (!answer.name.isEmpty())
            row->add(caption(answer.name, row));
        row->row()->addStretch(1);
        row->add(caption(TickersPaneModel::yahooCaption(answer), row));
        connect(row, &QAbstractButton::clicked, &m_model, [model = &m_model, answer] { model->addYahoo(answer); });
        column->addWidget(row);
    }

    // Placed after both lists, and counted as content like the rows, so the view is not treated as
    // empty while it says that nothing was found.
    if (m_model.showsNoMatch())
        column->addWidget(wrappedText(m_model.noMatchText(), u"noMatch"_s, false, content));
    return column->count() > before;
}

// Appends the city rows and, directly under the selected one, its weather form; the loop then goes
// on with the remaining cities below the form. The header needs at least one result, so during a
// first search the progress row stands alone.
bool SearchResultsView::addCities(QVBoxLayout *column, QWidget *content)
{
    const int before = column->count();
    if (m_model.citySearching())
        column->addWidget(progressRow(u"Searching cities…"_s, u"citySearching"_s, content));
    const QList<WeatherClient::Place> &places = m_model.cityResults();
    if (!places.isEmpty())
        column->addWidget(blockHeader(u"Cities — weather"_s, u"citiesHeader"_s, content));

    const std::optional<WeatherClient::Place> &selected = m_model.selectedPlace();
    for (const WeatherClient::Place &place : places) {
        const QString detail = TickersPaneModel::placeDetail(place);
        // A place "Paris" with the detail "France" becomes "Paris, France", and one without detail
        // stays "Paris". The detail keeps places of the same name apart when the focus is restored
        // by accessible name.
        const QString name = detail.isEmpty() ? place.name : place.name + u", "_s + detail;
        ResultRow *row = resultRow(u"cityRow"_s, name, content);
        const QColor secondary = PaneStyle::secondaryTextColor(row->palette());
        row->add(rowGlyph(u"cloud.sun"_s, secondary, row));
        row->add(bold(place.name, row));
        if (!detail.isEmpty())
            row->add(caption(detail, row));
        row->row()->addStretch(1);
        // Compared by id rather than by position, so the mark stays with its place when the
        // results change order. With nothing selected, the test stops before the optional is read.
        const bool chosen = selected && selected->id() == place.id();
        if (chosen)
            row->add(rowGlyph(u"checkmark"_s, secondary, row));
        connect(row, &QAbstractButton::clicked, &m_model, [model = &m_model, place] { model->selectPlace(place); });
        column->addWidget(row);
        if (!chosen)
            continue;

        // The weather form: metric, strip label, add.
        QVBoxLayout *formColumn = nullptr;
        QWidget *form = indentedForm(content, &formColumn);
        // Created without a parent; addLayout() below hands it over to the form's column. The
        // widgets are given the form as parent from the start.
        auto *metricRow = new QHBoxLayout;
        metricRow->addWidget(new QLabel(u"Show"_s, form));
        auto *metric = new QComboBox(form);
        metric->setObjectName(u"weatherMetric"_s);
        metric->setAccessibleName(u"Show"_s);
        for (const WeatherMetric value :
             {WeatherMetric::TempNow, WeatherMetric::TempMinMax, WeatherMetric::FeelsLike, WeatherMetric::PrecipChance,
              WeatherMetric::PrecipDepth, WeatherMetric::Uv, WeatherMetric::Wind}) {
            metric->addItem(label(value), QVariant::fromValue(value));
            // The entry just added has the index count() - 1, so a match on the third metric
            // selects index 2. If the model's metric were not listed, the combo box would stay on
            // its first entry.
            if (value == m_model.weatherMetric())
                metric->setCurrentIndex(metric->count() - 1);
        }
        // activated reports a user's choice only, so selecting the stored metric in code does not
        // write it back to the model.
        connect(metric, &QComboBox::activated, &m_model, [model = &m_model, metric](int index) {
            model->setWeatherMetric(metric->itemData(index).value<WeatherMetric>());
        });
        metricRow->addWidget(metric);
        metricRow->addStretch(1);
        formColumn->addLayout(metricRow);

        auto *labelRow = new QHBoxLayout;
        labelRow->addWidget(new QLabel(u"Strip label"_s, form));
        // Starts from the model's text because this field is replaced at every rebuild. textEdited
        // passes each keystroke on, and it stays silent when the text is set in code.
        auto *labelField = new QLineEdit(m_model.weatherLabel(), form);
        labelField->setObjectName(u"weatherLabel"_s);
        labelField->setAccessibleName(u"Strip label"_s);
        labelField->setPlaceholderText(WeatherClient::defaultLabel(place.name));
        labelField->setFixedWidth(90);
        connect(labelField, &QLineEdit::textEdited, &m_model, &TickersPaneModel::setWeatherLabel);
        labelRow->addWidget(labelField);
        labelRow->addStretch(1);
        QPushButton *add = prominentButton(u"Add to strip"_s, u"addWeather"_s, form);
        // Only the place is passed along: the metric and the label have already reached the model
        // through their setters.
        connect(add, &QPushButton::clicked, &m_model, [model = &m_model, place] { model->addWeather(place); });
        labelRow->addWidget(add);
        formColumn->addLayout(labelRow);

        QLabel *help = caption(TickersPaneModel::weatherHelp(), form);
        help->setWordWrap(true);
        formColumn->addWidget(help);
        column->addWidget(form);
    }
    return column->count() > before;
}

// Has three outcomes: nothing at all without suggestions, the header with a notice when a count
// server is needed, or the header with one row per suggestion and the set-up under the selected
// one. As soon as there are suggestions the header is added, so the later returns can be a plain
// true.
bool SearchResultsView::addSocial(QVBoxLayout *column, QWidget *content)
{
    const QList<SocialClient::Suggestion> suggestions = m_model.suggestions();
    if (suggestions.isEmpty())
        return false;
    column->addWidget(blockHeader(u"Social counters"_s, u"socialHeader"_s, content));
    if (m_model.socialNeedsCountServer()) {
        QLabel *needed = caption(TickersPaneModel::countServerNeededText(), content);
        needed->setObjectName(u"socialNeedsServer"_s);
        needed->setWordWrap(true);
        column->addWidget(needed);
        // Leaves before the rows are built, so in this state no account can be picked or added
        // from the list.
        return true;
    }

    const std::optional<SocialClient::Suggestion> &chosen = m_model.selectedSocial();
    for (const SocialClient::Suggestion &suggestion : suggestions) {
        const QString platform = label(suggestion.platform);
        // Platform and handle together name the row, since the same handle can exist on several
        // platforms and the restored focus must land on the right one.
        ResultRow *row = resultRow(u"socialRow"_s, platform + u' ' + suggestion.handle, content);
        const QColor secondary = PaneStyle::secondaryTextColor(row->palette());
        row->add(rowGlyph(u"person.2"_s, secondary, row));
        row->add(bold(platform, row));
        row->add(caption(TickersPaneModel::suggestionDetail(suggestion), row));
        row->row()->addStretch(1);
        const bool isChosen = chosen && chosen->id() == suggestion.id();
        if (isChosen)
            row->add(rowGlyph(u"checkmark"_s, secondary, row));
        // Selecting only tells the model; the check mark and the form appear when the model's
        // signal leads to a rebuild.
        connect(row, &QAbstractButton::clicked, &m_model,
                [model = &m_model, suggestion] { model->selectSocial(suggestion); });
        column->addWidget(row);
        if (!isChosen)
            continue;

        // The set-up: checking, the error, or the preview with its label and add button.
        QVBoxLayout *formColumn = nullptr;
        QWidget *form = indentedForm(content, &formColumn);
        // The progress row, the error and the preview are three separate tests, not an else chain,
        // so the form shows whichever of them the model reports, in this order.
        if (m_model.socialPreviewing())
            formColumn->addWidget(progressRow(u"Checking…"_s, u"socialChecking"_s, form));
        if (const std::optional<QString> &error = m_model.socialPreviewError()) {
            QLabel *message = caption(*error, form);
            message->setObjectName(u"socialError"_s);
            message->setWordWrap(true);
            FormSection::styleAsCaption(message, true);
            formColumn->addWidget(message);
        }
        // The label field and the add button exist only in this branch, so an account can be added
        // from here only while the model holds a count for it.
        if (const std::optional<SocialClient::Count> &preview = m_model.socialPreview()) {
            auto *previewRow = new QHBoxLayout;
            previewRow->addWidget(new SettingsGlyph(u"checkmark.circle.fill"_s, successColor(), glyphSize, form));
            auto *count = new QLabel(TickersPaneModel::previewText(*preview), form);
            count->setObjectName(u"socialPreview"_s);
            count->setTextFormat(Qt::PlainText);
            PaneStyle::setTextColor(count, successColor());
            previewRow->addWidget(count);
            previewRow->addStretch(1);
            previewRow->addWidget(new QLabel(u"Strip label"_s, form));
            const QString tag = TickersPaneModel::defaultTag(suggestion.platform);
            auto *labelField = new QLineEdit(m_model.socialLabel(), form);
            labelField->setObjectName(u"socialLabel"_s);
            labelField->setAccessibleName(u"Strip label"_s);
            // The default tag is shown as a hint and is not the field's text: a label left blank
            // stays empty in the model.
            labelField->setPlaceholderText(tag);
            labelField->setFixedWidth(80);
            connect(labelField, &QLineEdit::textEdited, &m_model, &TickersPaneModel::setSocialLabel);
            previewRow->addWidget(labelField);
            QPushButton *add = prominentButton(u"Add to strip"_s, u"addSocial"_s, form);
            // The label is not passed here, as textEdited has already stored it in the model.
            connect(add, &QPushButton::clicked, &m_model,
                    [model = &m_model, suggestion] { model->addSocial(suggestion); });
            previewRow->addWidget(add);
            formColumn->addLayout(previewRow);
        }
        column->addWidget(form);
    }
    return true;
}

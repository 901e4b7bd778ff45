/*
 * Builds the tab's widgets and keeps the search field in step with the model. Typing, Return, the
 * clear button and focus changes go to the model as signals; it answers with queryChanged, and
 * showQuery() copies its state back into the widgets. The result rows and slot rows are left to
 * two views that share this model, while the unit pickers bypass it and bind straight to their
 * stored keys. buildSearchSection() has to run before showQuery(), which uses the pointers it
 * fills.
 */
#include "ui/settings/tickers/tickers_pane.h"

#include "core/models/settings_keys.h"
#include "ui/settings/kit/form_section.h"
#include "ui/settings/kit/pref_binding.h"
#include "ui/settings/kit/segmented_control.h"
#include "ui/settings/tickers/search_box.h"
#include "ui/settings/tickers/search_results_view.h"
#include "ui/settings/tickers/slot_list_view.h"

#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// A segmented picker over the cases of a unit, bound to its key.
template<class Unit>
SegmentedControl *unitPicker(const QString &objectName, std::initializer_list<Unit> cases, const Prefs::Key<Unit> &key)
{
    auto *picker = new SegmentedControl;
    picker->setObjectName(objectName);
    // label() is chosen by overload for the unit's type, so a new unit type needs its own label()
    // and must fit in a QVariant.
    for (const Unit unit : cases)
        picker->addSegment(label(unit), QVariant::fromValue(unit));
    PrefBind::segmented(picker, key);
    return picker;
}

} // namespace

TickersPane::TickersPane(TickersPaneServices services, QWidget *parent)
    : PaneScaffold(parent), m_model(std::move(services))
{
    setObjectName(u"tickersPane"_s);
    buildSearchSection();
    FormSection *strip = addSection(u"Your strip"_s);
    strip->addRow(new SlotListView(m_model));
    buildUnitsSection();
    // No signal has arrived yet, so the first state is put in place by hand.
    showQuery();
    // The pane opens with the keyboard focus on its frame, not in the search field.
    column()->setFocusPolicy(Qt::ClickFocus);
    column()->setFocus(Qt::OtherFocusReason);
}

TickersPane::~TickersPane() = default;

void TickersPane::buildSearchSection()
{
    m_searchSection = addSection(u"Add to your strip"_s);
    m_searchBox = new SearchBox;
    m_field = m_searchBox->field();
    m_clear = m_searchBox->clearButton();
    m_field->setPlaceholderText(TickersPaneModel::placeholder());
    m_field->setAccessibleName(u"Search"_s);
    m_clear->setToolTip(TickersPaneModel::clearHelp());
    m_clear->setAccessibleName(TickersPaneModel::clearHelp());

    // The box sits in a plain row so that it keeps a margin inside the section's box.
    auto *boxRow = new QWidget;
    auto *boxLayout = new QVBoxLayout(boxRow);
    boxLayout->setContentsMargins(0, 8, 0, 8);
    boxLayout->addWidget(m_searchBox);
    m_searchSection->addRow(boxRow);

    m_results = new SearchResultsView(m_model);
    m_searchSection->addRow(m_results);
    // The section's separator between the box and the results goes with the results.
    const QVBoxLayout *rows = m_searchSection->content();
    // indexOf() gives -1 when the view is not in this layout, and 0 means nothing stands before
    // it; either way m_resultsSeparator stays null and showQuery() passes over it.
    const int resultsIndex = rows->indexOf(m_results);
    if (resultsIndex > 0)
        m_resultsSeparator = rows->itemAt(resultsIndex - 1)->widget();
    m_searchSection->setCaption(TickersPaneModel::footerCaption());

    // textEdited fires for the user's typing but not for setText(), so text written by showQuery()
    // does not come back as a new query.
    connect(m_field, &QLineEdit::textEdited, &m_model, &TickersPaneModel::setQuery);
    connect(m_field, &QLineEdit::returnPressed, &m_model, &TickersPaneModel::submit);
    connect(m_clear, &QToolButton::clicked, &m_model, &TickersPaneModel::clearQuery);
    connect(m_searchBox, &SearchBox::focusChanged, &m_model, &TickersPaneModel::setSearchFocused);
    connect(&m_model, &TickersPaneModel::queryChanged, this, &TickersPane::showQuery);
    connect(&m_model, &TickersPaneModel::focusRequested, m_field, [field = m_field] { field->setFocus(); });
    // Answers can arrive while the text stays the same, so a rebuilt results view has its
    // visibility worked out again too.
    connect(m_results, &SearchResultsView::rebuilt, this, &TickersPane::showQuery);
}

void TickersPane::buildUnitsSection()
{
    using namespace SettingsKeys;
    FormSection *units = addSection(u"Units"_s);
    units->addRow(u"Temperature"_s,
                  unitPicker(u"temperatureUnit"_s, {TemperatureUnit::Celsius, TemperatureUnit::Fahrenheit},
                             fennerwhiskWeatherUnit()));
    units->addRow(u"Wind"_s, unitPicker(u"windUnit"_s, {WindUnit::Kmh, WindUnit::Mph}, fennerwhiskWindUnit()));
    units->addRow(u"Rain amount"_s,
                  unitPicker(u"precipUnit"_s, {PrecipUnit::Mm, PrecipUnit::Inch}, fennerwhiskPrecipUnit()));
}

// The field, clear button, results and footer as the model has them.
void TickersPane::showQuery()
{
    // While the user types, field and model already agree and the text is left alone; setText()
    // would throw the cursor to the end during an edit in the middle. They differ when the model
    // empties the text itself, as after adding a slot.
    if (m_field->text() != m_model.query()) {
        const QSignalBlocker blocker(m_field);
        m_field->setText(m_model.query());
    }
    m_clear->setVisible(m_model.showsClearButton());
    const bool results = m_results->hasContent();
    m_results->setVisible(results);
    if (m_resultsSeparator)
        m_resultsSeparator->setVisible(results);
    m_searchSection->captionLabel()->setVisible(m_model.showsFooterCaption());
}

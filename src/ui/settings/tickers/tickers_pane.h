#pragma once

#include "ui/settings/kit/pane_scaffold.h"
#include "ui/settings/tickers/tickers_pane_model.h"

class FormSection;
class QLineEdit;
class QToolButton;
class SearchBox;
class SearchResultsView;

// The "Strip" tab: the search field with its market, city and social results ("Add to your
// strip"), the slot list ("Your strip") and the weather units ("Units"). Everything it shows
// comes from its model, which lives as long as the pane. Object names: "searchBox",
// "searchField", "clearSearch", "searchResults", "temperatureUnit", "windUnit", "precipUnit".
class TickersPane : public PaneScaffold
{
    Q_OBJECT

public:
    explicit TickersPane(TickersPaneServices services = TickersPaneServices::live(), QWidget *parent = nullptr);
    ~TickersPane() override;

    TickersPaneModel &model() { return m_model; }

private:
    void buildSearchSection();
    void buildUnitsSection();
    void showQuery();

    TickersPaneModel m_model;
    FormSection *m_searchSection = nullptr;
    SearchBox *m_searchBox = nullptr;
    QLineEdit *m_field = nullptr;
    QToolButton *m_clear = nullptr;
    SearchResultsView *m_results = nullptr;
    QWidget *m_resultsSeparator = nullptr;
};

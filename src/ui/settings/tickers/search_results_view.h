#pragma once

#include <QPointer>
#include <QWidget>

class QVBoxLayout;
class TickersPaneModel;

// The three result blocks under the Strip pane's search field, top to bottom: markets (the
// exchange's markets and the quote service's symbols), cities with the weather form under the
// chosen one, and social accounts with the set-up under the chosen one. Rebuilt from the model
// whenever its text or results change; a text field or control that had the keyboard focus
// keeps it across a rebuild.
//
// Object names: "marketsHeader", "marketsSearching", "fetchFailure", "marketRow",
// "symbolRow", "noMatch"; "citySearching", "citiesHeader", "cityRow", "weatherMetric",
// "weatherLabel", "addWeather"; "socialHeader", "socialRow", "socialChecking",
// "socialError", "socialPreview", "socialLabel", "addSocial". Rows carry their main text
// as accessible name.
class SearchResultsView : public QWidget
{
    Q_OBJECT

public:
    explicit SearchResultsView(TickersPaneModel &model, QWidget *parent = nullptr);

    // Whether any block shows something.
    bool hasContent() const { return m_hasContent; }

Q_SIGNALS:
    void rebuilt();

private:
    void rebuild();
    bool addMarkets(QVBoxLayout *column, QWidget *content);
    bool addCities(QVBoxLayout *column, QWidget *content);
    bool addSocial(QVBoxLayout *column, QWidget *content);

    TickersPaneModel &m_model;
    QVBoxLayout *m_layout;
    QPointer<QWidget> m_content;
    bool m_hasContent = false;
};

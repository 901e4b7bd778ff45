#pragma once

#include "ui/settings/alerts/alerts_pane_model.h"
#include "ui/settings/kit/pane_scaffold.h"

#include <QList>
#include <QPointer>
#include <QUuid>

class FormSection;
class NumberField;
class QComboBox;
class QLabel;
class QPushButton;
class QToolButton;
class SegmentedControl;

// One stored rule in "Your alerts": the pause / activate button, the direction arrow, the
// rule's summary and the remove button. Object names: "alertToggle", "alertDirection",
// "alertSummary", "alertRemove".
class AlertRuleRow : public QWidget
{
public:
    explicit AlertRuleRow(const QUuid &id, QWidget *parent = nullptr);

    const QUuid &ruleId() const { return m_id; }
    // Shows the rule: its state, its arrow and its text.
    void setRule(const AlertRule &rule, const QString &summary);

    QToolButton *toggleButton() const { return m_toggle; }
    QLabel *directionIcon() const { return m_direction; }
    QLabel *summaryLabel() const { return m_summary; }
    QToolButton *removeButton() const { return m_remove; }
    bool showsEnabled() const { return m_enabled; }
    QString directionGlyph() const { return m_directionGlyph; }

private:
    QUuid m_id;
    QToolButton *m_toggle;
    QLabel *m_direction;
    QLabel *m_summary;
    QToolButton *m_remove;
    bool m_enabled = true;
    QString m_directionGlyph;
};

// The "Alerts" tab: the stored alert rules, each of which can be paused, re-activated or
// removed, and the editor of a new rule for one of the watchlist's tickers. Every change is
// stored at once. Object names of the editor: "alertType", "alertTicker", "alertPercent",
// "alertAnchor", "alertTimeframe", "alertPrice", "alertDirectionPicker", "addAlert",
// "alertSummaryLine", "noTickers", "noAlerts".
class AlertsPane : public PaneScaffold
{
    Q_OBJECT

public:
    explicit AlertsPane(AlertsPaneModel::Collaborators collaborators = AlertsPaneModel::Collaborators::live(),
                        QWidget *parent = nullptr);
    ~AlertsPane() override;

    AlertsPaneModel &model() { return m_model; }

    FormSection *alertsSection() const { return m_alertsSection; }
    FormSection *editorSection() const { return m_editorSection; }
    // The rows of the stored rules, in stored order.
    QList<AlertRuleRow *> ruleRows() const;
    QLabel *noAlertsLabel() const { return m_noAlerts; }
    QLabel *noTickersLabel() const { return m_noTickers; }

    SegmentedControl *typePicker() const { return m_type; }
    QComboBox *tickerPicker() const { return m_ticker; }
    NumberField *percentField() const { return m_percent; }
    SegmentedControl *anchorPicker() const { return m_anchor; }
    QComboBox *timeframePicker() const { return m_timeframe; }
    NumberField *priceField() const { return m_price; }
    QComboBox *directionPicker() const { return m_direction; }
    QPushButton *addButton() const { return m_add; }
    QLabel *summaryLine() const { return m_summaryLine; }

    // Whether an editor row is part of the form now (rows of the other kind are left out).
    bool editorShows(const QWidget *control) const;

private:
    void buildEditor();
    void showAlerts();
    void showTickers();
    void showEditor();
    void layOutEditor();

    AlertsPaneModel m_model;
    FormSection *m_alertsSection;
    FormSection *m_editorSection;
    QList<QPointer<AlertRuleRow>> m_rows;
    QLabel *m_noAlerts = nullptr;
    QLabel *m_noTickers = nullptr;

    SegmentedControl *m_type = nullptr;
    QComboBox *m_ticker = nullptr;
    NumberField *m_percent = nullptr;
    SegmentedControl *m_anchor = nullptr;
    QComboBox *m_timeframe = nullptr;
    NumberField *m_price = nullptr;
    QComboBox *m_direction = nullptr;
    QPushButton *m_add = nullptr;
    QLabel *m_summaryLine = nullptr;

    // The editor's rows, each holding one control above, in form order.
    struct EditorRows
    {
        QWidget *type, *ticker, *percent, *anchor, *timeframe, *price, *direction, *add, *summary;
    };
    EditorRows m_editorRows{};
    QList<QWidget *> m_shownEditorRows;
};

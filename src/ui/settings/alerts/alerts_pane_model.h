#pragma once

#include "core/models/alert_rule.h"
#include "core/models/watch_entry.h"
#include "core/prefs/key.h"

#include <QList>
#include <QLocale>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <memory>

namespace Prefs {
class Observation;
}

// What the Alerts pane shows and does, without widgets: the stored rules with their texts, the
// editor of one new rule, and the line that says when nobody can show the notifications. The
// rule list and the watchlist are read from the settings store every time and the rule list is
// written back whole; the editor lives for one showing of the pane.
class AlertsPaneModel : public QObject
{
    Q_OBJECT

public:
    // Asks whether notifications can be shown at all; `done` runs later, from the event loop,
    // and not at all once `context` is gone.
    using ServiceCheck = std::function<void(QObject *context, std::function<void(bool available)> done)>;

    // What the model works with; live() is the program's own.
    struct Collaborators
    {
        Prefs::Key<QList<AlertRule>> alerts;
        Prefs::Key<QList<WatchEntry>> watchlist;
        QLocale locale; // prices and the number fields
        ServiceCheck checkNotificationService;

        // The settings of the standard suite, the system locale and the shared notifier.
        static Collaborators live();
        // The same keys, names and defaults, stored in `suite` (tests and tools).
        static Collaborators inSuite(const UserDefaults &suite, ServiceCheck check, const QLocale &locale);
    };

    explicit AlertsPaneModel(Collaborators collaborators = Collaborators::live(), QObject *parent = nullptr);
    ~AlertsPaneModel() override;

    const QLocale &locale() const { return m_locale; }

    // ---- Stored rules -----------------------------------------------------------------

    QList<AlertRule> alerts() const;
    // Flips `enabled` of the first rule with that id; writes nothing when there is none.
    void toggle(const QUuid &id);
    // Deletes every rule with that id; writes the list back also when none had it.
    void remove(const QUuid &id);
    // "BTC  2.5%  ·  1h", "BTC  2.5%  ·  from open", "ETH  $150.50": the direction is not in it.
    QString summary(const AlertRule &rule) const;

    // ---- The editor -------------------------------------------------------------------

    // The `sym` of every ticker slot of the watchlist, in order; hidden slots included,
    // duplicates kept. A chosen ticker that leaves the list is no longer chosen.
    QStringList tickers() const;

    AlertKind kind() const { return m_kind; }
    void setKind(AlertKind kind);
    const QString &symbol() const { return m_symbol; } // empty: "Choose…"
    void setSymbol(const QString &symbol);
    double percent() const { return m_percent; }
    void setPercent(double percent);
    const QString &timeframe() const { return m_timeframe; }
    void setTimeframe(const QString &timeframe);
    AlertAnchor anchor() const { return m_anchor; }
    void setAnchor(AlertAnchor anchor);
    double price() const { return m_price; }
    void setPrice(double price);
    AlertDirection direction() const { return m_direction; }
    void setDirection(AlertDirection direction);

    // Whether the editor holds a complete rule: a ticker and a threshold above zero.
    bool canAdd() const;
    // Appends the editor's rule (a move's percent kept within 0.1…100), asks whether
    // notifications can be shown and clears the ticker choice; every other field stays.
    // Returns whether a rule was added.
    bool add();
    // "Notify when BTC moves 2.5% up within 1h. Fennerwhisk must be running.", with the percent
    // that add() stores: 100 for a typed 500.
    QString summaryLine() const;

    // Empty, or the line saying that the rules cannot be shown as notifications; follows
    // the answer to the latest add's check.
    const QString &notificationLine() const { return m_notificationLine; }

    // ---- Texts ------------------------------------------------------------------------

    // The percent without the sign: "5", "2.5", with "." in every locale.
    static QString pctText(double value);
    // "$65,000", "$150.50", "$0.1235", "$0.000012" in `locale`; the notifications write
    // prices the same way.
    static QString priceText(double value, const QLocale &locale);
    QString priceText(double value) const { return priceText(value, m_locale); }

    static const QStringList &timeframes(); // "1m", "5m", "15m", "1h", "1d"
    static QString noNotificationServiceText();

Q_SIGNALS:
    void alertsChanged(); // the stored rules
    void tickersChanged(); // the watchlist
    void editorChanged(); // any editor field
    void notificationLineChanged();

private:
    void setNotificationLine(const QString &line);

    Prefs::Key<QList<AlertRule>> m_alertsKey;
    Prefs::Key<QList<WatchEntry>> m_watchlistKey;
    QLocale m_locale;
    ServiceCheck m_checkService;
    QList<std::shared_ptr<Prefs::Observation>> m_observations;

    AlertKind m_kind = AlertKind::Move;
    QString m_symbol;
    double m_percent = 5.0;
    QString m_timeframe = QStringLiteral("15m");
    AlertAnchor m_anchor = AlertAnchor::Window;
    double m_price = 0.0;
    AlertDirection m_direction = AlertDirection::Both;

    QString m_notificationLine;
    quint64 m_checkGeneration = 0; // only the latest check's answer lands
};

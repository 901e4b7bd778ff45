#pragma once

#include "core/engine/ticker_feed.h"
#include "core/menubar/pin_decision.h"
#include "core/models/ticker_line.h"
#include "core/models/watch_entry.h"
#include "core/prefs/updates.h"
#include "ui/menubar/pin_popover_controller.h"
#include "ui/menubar/status_item_host.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <variant>

// Puts every pinned slot on the desktop as an item of its own whose title is the slot's live
// reading, keeps the items in step with the pins and the watchlist, redraws a title only when
// its content changed, and opens the slot's popover when its item is clicked.
//
// Items are keyed by the folded pin key; each remembers the key exactly as stored. Stored pins
// are cleaned against the watchlist once, at start; later a pin whose slot has left the
// watchlist stays stored and simply has no item until the slot comes back.
class MenuBarPinController : public QObject
{
    Q_OBJECT

public:
    using TickerLines = TickerFeed::Lines;
    using WatchTickers = TickerFeed::Watch;

    // The one pin popover, as the controller drives it.
    struct Popover
    {
        std::function<void(const QString &pinKey, const PopoverAnchor &anchor)> toggle;
        std::function<std::optional<QString>()> openPinKey;
        std::function<void()> close;
    };

    // What the controller reaches outside itself. An empty member takes the program's own: the
    // desktop's host (see platformHost()), the engine's lines and their change signal, and
    // PinPopoverController::shared().
    struct Services
    {
        std::unique_ptr<StatusItemHost> host;
        TickerLines allTickers;
        WatchTickers watchTickers;
        Popover popover;
    };

    static MenuBarPinController &shared();

    explicit MenuBarPinController(Services services, QObject *parent = nullptr);
    ~MenuBarPinController() override;

    // Cleans the stored pins, starts following the settings and the engine, and shows the
    // items. Runs once; later calls do nothing.
    void start();
    bool isStarted() const { return m_started; }
    // Removes every item and the host with its windows, and follows nothing more; the program
    // is quitting.
    void stop();

    // Removes a pin from the settings; its item goes with the settings change.
    void unpin(const QString &key);

    // The symbol a slot's item and popover show beside its reading; none for a ticker.
    static std::optional<QString> glyphName(const WatchEntry &entry);

    // The tray while the desktop has one, else a bar of pins at the top right of the screen;
    // the pins move between the two as a tray comes and goes.
    static std::unique_ptr<StatusItemHost> platformHost();

private:
    struct PinItem
    {
        QString key; // as stored
        SlotKind kind = SlotKind::Ticker;
    };

    void sync();
    void updateTitles(const QList<TickerLine> &lines);
    PinItem makeItem(const QString &key, const WatchEntry &entry);
    QString pinSymbol(const QString &key, const QList<WatchEntry> &watchlist) const;
    void itemActivated(const QString &itemKey, const PopoverAnchor &anchor);

    Services m_services;
    QHash<QString, PinItem> m_items; // by folded pin key
    QHash<QString, PinDecision::TitleParts> m_lastParts; // the title last drawn, keyed like m_items
    std::unique_ptr<Prefs::UpdateStream<std::monostate>> m_prefsObserver;
    bool m_started = false;
};

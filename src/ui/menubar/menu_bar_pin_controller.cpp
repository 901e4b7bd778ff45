/*
 * Two paths lead to the host. A settings change runs sync(), which compares the stored pins with
 * m_items, removes items that are no longer pinned and creates missing ones; an engine tick runs
 * updateTitles(), which compares each new title with m_lastParts and passes on only the
 * differences. Both maps and the host share the folded pin key, while lookups and the popover get
 * the key as stored. A click travels the other way, from the host through itemActivated() to the
 * popover. Once stop() has dropped the host, both paths return early.
 */
#include "ui/menubar/menu_bar_pin_controller.h"

#include "core/menubar/pin_glyph.h"
#include "core/menubar/pin_store.h"
#include "core/models/settings_keys.h"
#include "core/prefs/key.h"
#include "ui/components/ticker_colors.h"
#include "ui/menubar/pin_bar_host.h"
#include "ui/menubar/switching_status_host.h"
#include "ui/menubar/tray_presence.h"
#include "ui/menubar/tray_status_host.h"

#include <QCoreApplication>
#include <QSet>

#include <ranges>

using namespace Qt::StringLiterals;

namespace {

// Each member is filled by itself, so a caller can replace one service and keep the defaults for
// the rest. It runs before m_services is set, which is why the constructor can use the host
// without a null check.
MenuBarPinController::Services withDefaults(MenuBarPinController::Services services)
{
    if (!services.host)
        services.host = MenuBarPinController::platformHost();
    if (!services.allTickers)
        services.allTickers = TickerFeed::engineLines;
    if (!services.watchTickers)
        services.watchTickers = TickerFeed::watchEngine;
    MenuBarPinController::Popover &popover = services.popover;
    if (!popover.toggle) {
        // shared() is looked up when the popover is used, not here, so building this controller
        // does not create the popover's.
        popover.toggle = [](const QString &key, const PopoverAnchor &anchor) {
            PinPopoverController::shared().toggle(key, anchor);
        };
    }
    if (!popover.openPinKey)
        popover.openPinKey = [] { return PinPopoverController::shared().openPinKey(); };
    if (!popover.close)
        popover.close = [] { PinPopoverController::shared().close(); };
    return services;
}

QList<WatchEntry> storedWatchlist()
{
    return Prefs::value(SettingsKeys::fennerwhiskWatchlist());
}

QStringList storedPins()
{
    return Prefs::value(SettingsKeys::fennerwhiskPinnedSlots());
}

} // namespace

// Created on first use with qApp as its parent, so the application object must exist by then.
MenuBarPinController &MenuBarPinController::shared()
{
    static auto *controller = new MenuBarPinController({}, qApp);
    return *controller;
}

MenuBarPinController::MenuBarPinController(Services services, QObject *parent)
    : QObject(parent), m_services(withDefaults(std::move(services)))
{
    // Capturing this is fine because m_services owns the host, which therefore does not outlive
    // the controller.
    m_services.host->setActivationHandler(
        [this](const QString &itemKey, const PopoverAnchor &anchor) { itemActivated(itemKey, anchor); });
}

MenuBarPinController::~MenuBarPinController() = default;

std::unique_ptr<StatusItemHost> MenuBarPinController::platformHost()
{
    return std::make_unique<SwitchingStatusHost>(
        TrayPresence::forDesktop(), [] { return std::make_unique<TrayStatusHost>(); },
        [] { return std::make_unique<PinBarHost>(); });
}

void MenuBarPinController::start()
{
    if (m_started)
        return;
    // stop() leaves this set, so a stopped controller, whose host is gone, does not start again.
    m_started = true;

    using namespace SettingsKeys;
    const QList<QString> pruned = PinDecision::prunedPins(storedPins(), storedWatchlist());
    if (pruned != storedPins())
        Prefs::setValue(fennerwhiskPinnedSlots(), QStringList(pruned));

    // Settings may change inside another observer's callback: the stream hands each change
    // over from the event loop, after the write.
    m_prefsObserver = std::make_unique<Prefs::UpdateStream<std::monostate>>(
        Prefs::updates({&fennerwhiskPinnedSlots(), &fennerwhiskWatchlist(), &fennerwhiskHiddenTickers()}, false));
    m_prefsObserver->onElement(this, [this](std::monostate) { sync(); });

    // Every tick republishes every line; updateTitles() skips the titles that did not change.
    m_services.watchTickers(this, [this] { updateTitles(m_services.allTickers()); });

    // The observer reports only changes, so the pins already stored get their items here.
    sync();
}

void MenuBarPinController::stop()
{
    m_prefsObserver.reset();
    m_items.clear();
    m_lastParts.clear();
    // The ticker watch from start() is not cancelled here; a later tick finds no host and returns.
    m_services.host.reset();
}

void MenuBarPinController::unpin(const QString &key)
{
    PinStore::unpin(key);
}

std::optional<QString> MenuBarPinController::glyphName(const WatchEntry &entry)
{
    return PinGlyph::name(entry);
}

void MenuBarPinController::sync()
{
    if (!m_services.host)
        return; // stopped
    const QList<WatchEntry> watchlist = storedWatchlist();
    const QList<QString> pins = PinDecision::materializedPins(storedPins(), watchlist);
    QSet<QString> wanted;
    for (const QString &pin : pins)
        wanted.insert(PinDecision::foldedKey(pin));

    // A copy of the keys, because the loop removes from m_items.
    const QList<QString> present = m_items.keys();
    for (const QString &itemKey : present) {
        if (wanted.contains(itemKey))
            continue;
        // The popover knows the pin by its stored key, so that key is folded before the
        // comparison. It closes before the item it belongs to goes.
        const std::optional<QString> open = m_services.popover.openPinKey();
        if (open && PinDecision::foldedKey(*open) == itemKey)
            m_services.popover.close();
        m_services.host->removeItem(itemKey);
        m_items.remove(itemKey);
        // If the old parts stayed, a slot pinned again with the same reading would look unchanged
        // to updateTitles() and its new item would get no title.
        m_lastParts.remove(itemKey);
    }

    // Last pin first: a desktop places each new item before the ones already there, so the
    // items read in pin order.
    for (const QString &pin : std::views::reverse(pins)) {
        const QString itemKey = PinDecision::foldedKey(pin);
        if (m_items.contains(itemKey))
            continue;
        const std::optional<WatchEntry> entry = PinDecision::entry(pin, watchlist);
        if (!entry)
            continue;
        m_items.insert(itemKey, makeItem(pin, *entry));
    }

    // New items have no entry in m_lastParts, so they get their first title now instead of at the
    // next tick.
    updateTitles(m_services.allTickers());
}

MenuBarPinController::PinItem MenuBarPinController::makeItem(const QString &key, const WatchEntry &entry)
{
    m_services.host->createItem(PinDecision::foldedKey(key), glyphName(entry), u"Fennerwhisk — "_s + entry.sym);
    return PinItem{key, entry.kind};
}

void MenuBarPinController::updateTitles(const QList<TickerLine> &lines)
{
    if (!m_services.host)
        return; // stopped
    // Read only when a pin has no line yet.
    std::optional<QList<WatchEntry>> watchlist;
    for (auto it = m_items.cbegin(); it != m_items.cend(); ++it) {
        const std::optional<TickerLine> line = PinDecision::row(it->key, lines);
        PinDecision::TitleParts parts;
        if (line) {
            parts = PinDecision::titleParts(*line);
            if (const QColor value = TickerColors::valueColor(*line); value != TickerColors::plainValueColor())
                parts.valueArgb = value.rgba();
        } else {
            // Read at most once per pass: three pins without a line still cost one read.
            if (!watchlist)
                watchlist = storedWatchlist();
            parts.symbol = pinSymbol(it->key, *watchlist);
            parts.value = u"—"_s;
            parts.stale = true;
        }
        const auto last = m_lastParts.constFind(it.key());
        // Equal parts, colour included, mean the host already shows this title.
        if (last != m_lastParts.cend() && *last == parts)
            continue;
        m_lastParts.insert(it.key(), parts);
        m_services.host->setTitle(it.key(), parts);
    }
}

// Falls back to the key itself when the slot is no longer on the watchlist.
QString MenuBarPinController::pinSymbol(const QString &key, const QList<WatchEntry> &watchlist) const
{
    if (const std::optional<WatchEntry> entry = PinDecision::entry(key, watchlist))
        return entry->sym;
    return key;
}

// A click for an item that sync() has already removed is ignored.
void MenuBarPinController::itemActivated(const QString &itemKey, const PopoverAnchor &anchor)
{
    const auto item = m_items.constFind(itemKey);
    if (item == m_items.cend())
        return;
    m_services.popover.toggle(item->key, anchor);
}

#include "ui/settings/tickers/tickers_pane_model.h"

#include "core/menubar/pin_decision.h"
#include "core/models/settings_keys.h"
#include "core/settings/holdings_rules.h"
#include "core/settings/slot_list_rules.h"

#include <algorithm>

using namespace Qt::StringLiterals;
using namespace SettingsKeys;

// The slot list and the two editors of one slot: hide, pin, remove and reorder, the holdings
// of a ticker slot and the reading colours of a weather or system slot. Every operation reads
// the stored list afresh, changes it and writes it back whole.

// ---- The slot list ----------------------------------------------------------------

QString TickersPaneModel::slotKey(const WatchEntry &entry)
{
    return SlotListRules::slotKey(entry);
}

QString TickersPaneModel::subtitle(const WatchEntry &entry)
{
    switch (entry.kind) {
    case SlotKind::Ticker:
        return entry.delayMin > 0 ? u"Delayed"_s : u"Live"_s;
    case SlotKind::Weather:
        return entry.weather ? label(entry.weather->metric) : QString();
    case SlotKind::Social:
        return entry.social ? label(entry.social->platform) + u" · "_s + entry.social->handle : QString();
    case SlotKind::System:
        return entry.system ? u"This computer · "_s + pairDescription(entry.system->metric) : QString();
    }
    return {};
}

bool TickersPaneModel::isHidden(const QString &key) const
{
    return SlotListRules::contains(hidden(), key);
}

void TickersPaneModel::toggleHidden(const WatchEntry &entry)
{
    fennerwhiskHiddenTickers().setValue(SlotListRules::toggled(hidden(), slotKey(entry)));
    m_services.writeBridge();
}

bool TickersPaneModel::isPinned(const WatchEntry &entry) const
{
    return SlotListRules::contains(pinnedSlots(), slotKey(entry));
}

void TickersPaneModel::togglePin(const WatchEntry &entry)
{
    // The tray pins follow the key themselves; the companion file holds no pins.
    fennerwhiskPinnedSlots().setValue(SlotListRules::toggled(pinnedSlots(), slotKey(entry)));
}

QString TickersPaneModel::pinHelp(bool pinned)
{
    return pinned ? u"Pinned to the tray — click to unpin"_s : u"Pin to the tray as its own icon"_s;
}

QSet<QString> TickersPaneModel::materializedPinKeys() const
{
    QSet<QString> keys;
    for (const QString &pin : PinDecision::materializedPins(pinnedSlots(), watchlist()))
        keys.insert(SlotListRules::folded(pin));
    return keys;
}

void TickersPaneModel::removeSlot(const WatchEntry &entry)
{
    // The hidden list keeps the key: the same slot added again comes back hidden.
    writeWatchlist(SlotListRules::removingSlot(watchlist(), entry.id()));
    fennerwhiskPinnedSlots().setValue(SlotListRules::removingAll(pinnedSlots(), slotKey(entry)));
    m_services.writeBridge();
}

void TickersPaneModel::moveSlots(const QList<int> &fromOffsets, int toOffset)
{
    writeWatchlist(SlotListRules::moved(watchlist(), fromOffsets, toOffset));
    m_services.writeBridge();
}

bool TickersPaneModel::showsPinnedNote() const
{
    return !pinnedSlots().isEmpty();
}

bool TickersPaneModel::showsLiveNote() const
{
    const QList<WatchEntry> list = watchlist();
    return std::any_of(list.cbegin(), list.cend(), [](const WatchEntry &e) { return e.source == u"hl"; });
}

QString TickersPaneModel::emptyListText()
{
    return u"Nothing on the strip yet — add a ticker, weather or social slot above."_s;
}

QString TickersPaneModel::pinnedNote()
{
    return u"Pinned slots appear as their own icons in the tray. Some desktops show tray icons only with an "
           u"extension (on GNOME, AppIndicator support)."_s;
}

QString TickersPaneModel::liveNote()
{
    return u"“Live” tickers update 24/7 from a real-time source; their price can differ from the underlying asset’s "
           u"official or spot price and doesn’t pause for market hours. For reference only — not trading advice."_s;
}

// ---- Holdings (ticker slots) ------------------------------------------------------

void TickersPaneModel::setHoldingsOpen(const QString &sym, bool open)
{
    std::optional<QString> next = m_holdingsOpen;
    if (open)
        next = sym;
    else if (m_holdingsOpen == sym)
        next.reset();
    if (next == m_holdingsOpen)
        return;
    m_holdingsOpen = next;
    Q_EMIT holdingsOpenChanged();
}

std::optional<WatchEntry> TickersPaneModel::storedSlot(const QString &id) const
{
    const QList<WatchEntry> list = watchlist();
    const std::optional<qsizetype> index = SlotListRules::indexOf(list, id);
    if (!index)
        return std::nullopt;
    return list.at(*index);
}

// Each write finds its slot by id at the moment it runs: a popover built for a row never
// writes through a position that another edit may have given to a different slot.

void TickersPaneModel::setShort(const QString &slotId, bool isShort)
{
    if (const auto changed = HoldingsRules::withShort(watchlist(), slotId, isShort))
        writeWatchlist(*changed);
}

void TickersPaneModel::setLotField(const QString &slotId, int lotIndex, LotField field, double value)
{
    double Lot::*member = field == LotField::Qty ? &Lot::qty : &Lot::price;
    if (const auto changed = HoldingsRules::withLotField(watchlist(), slotId, lotIndex, member, value))
        writeWatchlist(*changed);
}

void TickersPaneModel::addLot(const QString &slotId)
{
    if (const auto changed = HoldingsRules::withLotAdded(watchlist(), slotId))
        writeWatchlist(*changed);
}

void TickersPaneModel::removeLot(const QString &slotId, int lotIndex)
{
    if (const auto changed = HoldingsRules::withLotRemoved(watchlist(), slotId, lotIndex))
        writeWatchlist(*changed);
}

QString TickersPaneModel::holdingsLabel(const WatchEntry &entry)
{
    return HoldingsRules::label(entry);
}

QString TickersPaneModel::holdingsSummary(const QList<Lot> &lots)
{
    return HoldingsRules::summary(lots);
}

// ---- Reading colours (weather and system slots) ------------------------------------

void TickersPaneModel::setColorEditing(const std::optional<QString> &slotId)
{
    if (slotId == m_colorEditing)
        return;
    m_colorEditing = slotId;
    Q_EMIT colorEditingChanged();
}

SlotColorMode TickersPaneModel::colorMode(const QString &slotId) const
{
    const std::optional<WatchEntry> slot = storedSlot(slotId);
    return slot ? slot->colorMode : SlotColorMode::On;
}

SlotColorPalette TickersPaneModel::palette(const QString &slotId) const
{
    const std::optional<WatchEntry> slot = storedSlot(slotId);
    return slot ? slot->palette : SlotColorPalette{};
}

void TickersPaneModel::setColorMode(const QString &slotId, SlotColorMode mode)
{
    QList<WatchEntry> list = watchlist();
    const std::optional<qsizetype> index = SlotListRules::indexOf(list, slotId);
    if (!index)
        return;
    // Switching colouring off keeps the palette for when it comes back on.
    list[*index].colorMode = mode;
    writeWatchlist(list);
}

void TickersPaneModel::setPalette(const QString &slotId, const SlotColorPalette &palette)
{
    QList<WatchEntry> list = watchlist();
    const std::optional<qsizetype> index = SlotListRules::indexOf(list, slotId);
    if (!index)
        return;
    list[*index].palette = palette;
    writeWatchlist(list);
}

#include "core/menubar/pin_decision.h"

#include <QSet>

using namespace Qt::StringLiterals;

namespace PinDecision {

namespace {

// The pins that name a slot, first case variant of each, in stored order.
QList<QString> pinsNamingSlots(const QList<QString> &pins, const QList<WatchEntry> &watchlist)
{
    QSet<QString> slotKeys;
    slotKeys.reserve(watchlist.size());
    for (const WatchEntry &slot : watchlist)
        slotKeys.insert(foldedKey(slot.hiddenKey()));

    QList<QString> kept;
    QSet<QString> keptKeys;
    for (const QString &pin : pins) {
        const QString folded = foldedKey(pin);
        if (!slotKeys.contains(folded) || keptKeys.contains(folded))
            continue;
        kept.append(pin);
        keptKeys.insert(folded);
    }
    return kept;
}

// What a line is found by: a ticker's symbol, any other slot's id, as pin keys name them.
const QString &matchKey(const TickerLine &line)
{
    return line.kind() == SlotKind::Ticker ? line.symbol() : line.id();
}

} // namespace

QString foldedKey(const QString &key)
{
    // Full case mapping: "ß" becomes "SS", so two spellings of one key fold alike.
    return key.toUpper();
}

QList<QString> prunedPins(const QList<QString> &pins, const QList<WatchEntry> &watchlist)
{
    // A watchlist that failed to load reads as empty; pruning against it would drop every pin.
    if (watchlist.isEmpty())
        return pins;
    return pinsNamingSlots(pins, watchlist);
}

QList<QString> materializedPins(const QList<QString> &pinned, const QList<WatchEntry> &watchlist)
{
    return pinsNamingSlots(pinned, watchlist);
}

std::optional<TickerLine> row(const QString &key, const QList<TickerLine> &lines)
{
    const QString folded = foldedKey(key);
    for (const TickerLine &line : lines) {
        if (foldedKey(matchKey(line)) == folded)
            return line;
    }
    return std::nullopt;
}

std::optional<WatchEntry> entry(const QString &key, const QList<WatchEntry> &watchlist)
{
    const QString folded = foldedKey(key);
    for (const WatchEntry &slot : watchlist) {
        if (foldedKey(slot.hiddenKey()) == folded)
            return slot;
    }
    return std::nullopt;
}

TitleParts titleParts(const TickerLine &line)
{
    TitleParts parts;
    parts.symbol = line.symbol();
    parts.stale = line.isStale();
    const QString reading = line.valuePrefix() + line.priceText() + line.valueSuffix();
    switch (line.kind()) {
    case SlotKind::Ticker:
        parts.value = reading;
        // A ticker without a change (before its first price, or before its daily reference)
        // shows no bare "%", so no sign and no direction's colour either.
        if (line.hasChange() && line.secondaryText()) {
            parts.delta = line.secondaryText();
            parts.colored = line.colorSemantic() == ColorSemantic::UpGood;
        }
        parts.up = line.pnlText().has_value() ? line.pnlIsUp() : line.isUp();
        break;
    case SlotKind::Weather:
    case SlotKind::Social:
        parts.value = line.secondaryText().value_or(reading);
        break;
    case SlotKind::System:
        parts.value = reading;
        parts.delta = line.secondaryText();
        break;
    }
    return parts;
}

} // namespace PinDecision

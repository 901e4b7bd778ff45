/*
 * Builds the finished, display-ready form of one slot and answers the questions views ask of it.
 * The constructor copies the given fields and fills the absent optional ones from the slot's kind,
 * so accessors afterwards return settled values. Text, direction and hash are then computed from
 * those members alone.
 */
#include "core/models/ticker_line.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

QString defaultPrefix(SlotKind kind)
{
    return kind == SlotKind::Ticker ? u"$"_s : QString();
}

std::optional<QString> defaultSecondary(const TickerLine::Fields &fields)
{
    // Other kinds have no fallback: without a text of their own, their secondary text stays
    // absent.
    if (fields.kind != SlotKind::Ticker)
        return std::nullopt;
    // Profit and loss text is taken as it stands, while the change gets its percent sign here:
    // "1.25" becomes "1.25%", and an empty change becomes a bare "%", which hasChange() rejects.
    return fields.pnlText ? *fields.pnlText : fields.pctText + u'%';
}

ColorSemantic defaultSemantic(SlotKind kind)
{
    return kind == SlotKind::Ticker ? ColorSemantic::UpGood : ColorSemantic::Neutral;
}

// Mixing in the presence flag lets an absent value and a present but empty one feed different
// input to the hash.
template<class T>
size_t hashOptional(const std::optional<T> &value, size_t seed)
{
    return value ? qHashMulti(seed, true, *value) : qHash(false, seed);
}

} // namespace

// Defaults replace only absent optionals. A prefix given as an empty string stays empty, even for
// a ticker, but a ticker cannot ask for no secondary text by leaving it absent.
TickerLine::TickerLine(const Fields &fields)
    : m_id(fields.id.value_or(fields.symbol))
    , m_symbol(fields.symbol)
    , m_priceText(fields.priceText)
    , m_pctText(fields.pctText)
    , m_isUp(fields.isUp)
    , m_spark(fields.spark)
    , m_candles(fields.candles)
    , m_pnlText(fields.pnlText)
    , m_pnlIsUp(fields.pnlIsUp)
    , m_stats(fields.stats)
    , m_kind(fields.kind)
    , m_valuePrefix(fields.valuePrefix.value_or(defaultPrefix(fields.kind)))
    , m_valueSuffix(fields.valueSuffix)
    , m_secondaryText(fields.secondaryText ? fields.secondaryText : defaultSecondary(fields))
    , m_colorSemantic(fields.colorSemantic.value_or(defaultSemantic(fields.kind)))
    , m_isStale(fields.isStale)
    , m_valueLevel(fields.valueLevel)
    , m_secondaryLevel(fields.secondaryLevel)
    , m_colorMode(fields.colorMode)
    , m_palette(fields.palette)
{ }

QString TickerLine::valueText() const
{
    return m_valuePrefix + m_priceText + m_valueSuffix;
}

bool TickerLine::effectiveUp() const
{
    // The profit flag counts only when there is profit text; otherwise it is ignored.
    return m_pnlText ? m_pnlIsUp : m_isUp;
}

bool TickerLine::hasChange() const
{
    if (m_kind != SlotKind::Ticker || m_pnlText)
        return true;
    // The engine writes no number before the first price and the daily reference ("%"), and a
    // dash where it has none.
    return m_secondaryText &&
        std::any_of(m_secondaryText->cbegin(), m_secondaryText->cend(), [](QChar c) { return c.isDigit(); });
}

// Covers the same members that the defaulted equality compares, so a new member should be added
// here as well.
size_t qHash(const TickerLine &line, size_t seed)
{
    seed = qHashMulti(seed, line.id(), line.symbol(), line.priceText(), line.pctText(), line.isUp());
    seed = qHashRange(line.spark().cbegin(), line.spark().cend(), seed);
    for (const CandleRow &row : line.candles())
        seed = qHashRange(row.cbegin(), row.cend(), seed);
    seed = hashOptional(line.pnlText(), seed);
    seed = qHashMulti(seed, line.pnlIsUp(), int(line.kind()));
    seed = hashOptional(line.stats(), seed);
    seed = qHashMulti(seed, line.valuePrefix(), line.valueSuffix());
    seed = hashOptional(line.secondaryText(), seed);
    return qHashMulti(seed, int(line.colorSemantic()), line.isStale(), int(line.valueLevel()),
                      int(line.secondaryLevel()), int(line.colorMode()), line.palette());
}

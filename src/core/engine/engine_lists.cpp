/*
 * Turns watchlist entries and the values held for them into display lines, and reads the watchlist
 * and news feeds from the settings. An engine rebuild makes one line per entry, through the ticker
 * or the non-ticker builder, and then passes the whole list through the hidden filter. Sparkline
 * history is thinned here with the same four-decimal rounding that live points get, so both kinds
 * mix in one buffer. Nothing is kept between calls: prices, references and the current time come
 * in as arguments, and settings are read afresh each time.
 */
#include "core/engine/engine_lists.h"

#include "core/engine/engine_format.h"
#include "core/models/display_options.h"
#include "core/models/position.h"
#include "core/models/settings_keys.h"
#include "core/prefs/key.h"

#include <QSet>

#include <algorithm>
#include <chrono>
#include <cmath>

using namespace Qt::StringLiterals;

namespace EngineLists {

namespace {

// A social count that has not been refreshed for this long is marked stale.
constexpr std::chrono::seconds socialStaleAfter{2700};

// Weather and system values never go stale by age; their lines are stale only while no value is
// stored.
bool isStale(const WatchEntry &entry, const SlotValue &value, const QDateTime &now)
{
    if (entry.kind != SlotKind::Social)
        return false;
    // A value without a usable time has no known age.
    if (!value.updatedAt.isValid() || !now.isValid())
        return true;
    // Both sides are in milliseconds, 2,700,000 for the limit. An age of exactly 45 minutes still
    // counts as fresh, and so does a timestamp ahead of `now`, whose age is negative.
    return value.updatedAt.msecsTo(now) > std::chrono::milliseconds(socialStaleAfter).count();
}

QList<NewsFeed> capped(const QList<NewsFeed> &feeds)
{
    return feeds.mid(0, NEWS_FEEDS_HARD_CAP);
}

} // namespace

TickerLine tickerRow(const WatchEntry &entry, double price, std::optional<double> reference, QList<double> spark,
                     QList<CandleRow> candles)
{
    TickerLine::Fields fields;
    fields.symbol = entry.sym;
    fields.priceText = EngineFormat::formatPrice(price);
    fields.isUp = true;
    // A zero reference would divide by zero, so it is treated like a missing one: no change is
    // computed and the line keeps its default upward direction.
    if (reference && *reference != 0) {
        // With a reference of 200 and a price of 205 this is 5 / 200 * 100 = 2.5, shown as
        // "+2.50".
        const double change = (price - *reference) / *reference * 100;
        fields.pctText = EngineFormat::formatPct(change);
        fields.isUp = change >= 0;
    }
    fields.spark = std::move(spark);
    fields.candles = std::move(candles);
    fields.pnlIsUp = true;
    if (entry.lots) {
        fields.stats = Position::stats(*entry.lots, price, entry.isShort);
        // Without stats the profit text stays unset, and the secondary text below falls back to
        // the percent change.
        if (fields.stats) {
            fields.pnlText = EngineFormat::formatPnL(fields.stats->pnl);
            fields.pnlIsUp = fields.stats->pnl >= 0;
        }
    }
    fields.secondaryText = fields.pnlText ? *fields.pnlText : fields.pctText + u'%';
    fields.kind = SlotKind::Ticker;
    fields.colorSemantic = ColorSemantic::UpGood;
    fields.colorMode = entry.colorMode;
    fields.palette = entry.palette;
    return TickerLine(fields);
}

std::optional<TickerLine> nonTickerRow(const WatchEntry &entry, const std::optional<SlotValue> &value,
                                       const QDateTime &now)
{
    if (entry.kind == SlotKind::Ticker)
        return std::nullopt;
    // Starts as the complete line of a slot without a value; a stored value then overwrites only
    // the fields it supplies.
    TickerLine::Fields fields{
        .symbol = entry.sym,
        .priceText = u"\u2014"_s,
        .isUp = true,
        .pnlIsUp = true,
        .kind = entry.kind,
        .id = entry.id(),
        .valuePrefix = QString(),
        .colorSemantic = ColorSemantic::Neutral,
        .isStale = true,
        .colorMode = entry.colorMode,
        .palette = entry.palette,
    };
    if (value) {
        fields.priceText = value->text;
        fields.valueSuffix = value->suffix;
        fields.secondaryText = value->secondary;
        fields.isStale = isStale(entry, *value, now);
        fields.valueLevel = value->valueLevel;
        fields.secondaryLevel = value->secondaryLevel;
    }
    return TickerLine(fields);
}

QList<TickerLine> applyHiddenFilter(const QList<TickerLine> &lines, const QStringList &hidden)
{
    QSet<QString> hiddenKeys;
    hiddenKeys.reserve(hidden.size());
    for (const QString &key : hidden)
        hiddenKeys.insert(key.toUpper());

    QList<TickerLine> kept;
    kept.reserve(lines.size());
    for (const TickerLine &line : lines) {
        // tickerRow sets no id, so a ticker is matched by its symbol. Entries sharing a symbol are
        // therefore hidden together.
        const QString &key = line.kind() == SlotKind::Ticker ? line.symbol() : line.id();
        if (!hiddenKeys.contains(key.toUpper()))
            kept.append(line);
    }
    // Hiding every slot would leave an empty strip; show them all instead.
    return kept.isEmpty() ? lines : kept;
}

QList<double> downsample(const QList<double> &xs, int n)
{
    const qsizetype count = xs.size();
    QList<double> points;
    if (n < 1 || n >= count) {
        points.reserve(count);
        for (const double x : xs)
            points.append(roundTo4(x));
        return points;
    }
    // Here 1 <= n < count, so step * i stays below count and the index is always in range.
    const double step = double(count) / double(n);
    points.reserve(n);
    for (int i = 0; i < n; ++i) {
        const qsizetype index = std::min(count - 1, static_cast<qsizetype>(step * i));
        points.append(roundTo4(xs.at(index)));
    }
    return points;
}

QList<WatchEntry> symbolsMissingDailyRef(const QList<WatchEntry> &watchlist, const QHash<QString, double> &prevClose)
{
    QList<WatchEntry> missing;
    for (const WatchEntry &entry : watchlist) {
        if (entry.kind != SlotKind::Ticker)
            continue;
        const auto reference = prevClose.constFind(entry.sym);
        // A reference that is not above 0 (NaN included) cannot anchor a change.
        if (reference == prevClose.cend() || !(*reference > 0))
            missing.append(entry);
    }
    return missing;
}

QList<WatchEntry> activeWatchlist()
{
    return Prefs::value(SettingsKeys::fennerwhiskWatchlist());
}

QList<NewsFeed> activeFeeds()
{
    return capped(Prefs::value(SettingsKeys::fennerwhiskNewsFeeds()));
}

bool dualNewsActive()
{
    return isNews(Prefs::value(SettingsKeys::fennerwhiskSideAMode())) &&
        isNews(Prefs::value(SettingsKeys::fennerwhiskSideBMode()));
}

QList<NewsFeed> laneBFeeds(bool mirrorsA, const QList<NewsFeed> &feedsA, const QList<NewsFeed> &feedsB)
{
    // The cap comes after the choice, so it limits mirrored and own feeds alike.
    return capped(mirrorsA ? feedsA : feedsB);
}

QList<NewsFeed> activeLaneBFeeds()
{
    if (!dualNewsActive())
        return {};
    return laneBFeeds(Prefs::value(SettingsKeys::fennerwhiskNewsFeedsBMirrorsA()),
                      Prefs::value(SettingsKeys::fennerwhiskNewsFeeds()),
                      Prefs::value(SettingsKeys::fennerwhiskNewsFeedsB()));
}

double roundTo4(double v)
{
    // 1.23456 scales to 12345.6, rounds to 12346 and returns as 1.2346.
    const double scaled = v * 10000;
    // Beyond about 1e304 the scaling overflows; such a value has no fraction left to round.
    if (!std::isfinite(scaled))
        return v;
    return std::round(scaled) / 10000;
}

} // namespace EngineLists

/*
 * Builds fixed lines and headlines, with no service asked for anything. Market lines are filled in
 * field by field here, including the formatting of price and change, while weather, social and
 * system lines pass through SlotValues and then EngineLists::nonTickerRow, so the engine's own
 * code lays them out. The step enters only through a sine, so equal steps give equal prices. The
 * slot lines also read the system clock; the headlines are dated from the time the caller passes.
 */
#include "strip_demo_data.h"

#include "core/engine/engine_lists.h"
#include "core/engine/slot_values.h"
#include "core/models/watch_entry.h"

#include <QLocale>

#include <cmath>

using namespace Qt::StringLiterals;

namespace StripDemoData {

namespace {

TickerLine ticker(const QString &symbol, double price, double change, bool stale = false,
                  std::optional<QString> pnl = std::nullopt, bool pnlUp = false)
{
    TickerLine::Fields fields;
    fields.symbol = symbol;
    fields.priceText = QLocale::c().toString(price, 'f', price < 10 ? 3 : 2);
    // number() writes a minus but no plus, so the plus is added here. Zero counts as up and reads
    // "+0.00", in step with isUp below.
    fields.pctText = (change >= 0 ? u"+"_s : QString()) + QString::number(change, 'f', 2);
    fields.isUp = change >= 0;
    fields.isStale = stale;
    fields.pnlText = std::move(pnl);
    fields.pnlIsUp = pnlUp;
    return TickerLine(fields);
}

// The slots' lines as the engine makes them from what their services read.
TickerLine slotLine(const WatchEntry &entry, const std::optional<SlotValue> &value)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // The result is dereferenced at once, so the entry must be of a kind that nonTickerRow gives a
    // line for; the callers pass weather, social and system slots.
    return *EngineLists::nonTickerRow(entry, value, now);
}

TickerLine weather(const QString &label, double celsius, TemperatureUnit unit = TemperatureUnit::Celsius)
{
    // The entry and the value below must name the same metric. The coordinates stay fixed whatever
    // the label says.
    const WatchEntry entry = WatchEntry::weatherSlot({51.5, -0.13, label, WeatherMetric::TempNow});
    return slotLine(entry,
                    SlotValues::weather({.tempNow = celsius}, WeatherMetric::TempNow, unit, WindUnit::Kmh,
                                        PrecipUnit::Mm, QDateTime::currentDateTimeUtc()));
}

TickerLine social(const QString &label, double count, const QString &noun)
{
    const WatchEntry entry = WatchEntry::socialSlot({SocialPlatform::Github, u"owner/repo"_s, label});
    return slotLine(entry, SlotValues::social({count, noun}, QDateTime::currentDateTimeUtc()));
}

TickerLine systemReading(SystemMetric metric, const SystemClient::Reading &reading)
{
    return slotLine(WatchEntry::systemSlot(metric),
                    SlotValues::system(metric, reading, QDateTime::currentDateTimeUtc()));
}

} // namespace

QList<TickerLine> tickers(int step)
{
    // Stays between -1 and 1 and is 0 at step 0, where BTC shows exactly 97214.50. At step 1 it is
    // about 0.644, which gives 97240.27 and "+2.34"; ETH subtracts it and so moves the other way.
    const double wobble = std::sin(step * 0.7);
    return {ticker(u"BTC"_s, 97214.5 + 40 * wobble, 2.31 + 0.05 * wobble),
            ticker(u"ETH"_s, 3641.22 - 3 * wobble, -1.08 - 0.02 * wobble),
            ticker(u"SOL"_s, 212.87 + wobble, 4.72, false, u"+$1.24K"_s, true),
            ticker(u"AAPL"_s, 231.40, 0.42, true),
            weather(u"LON"_s, 12.4),
            social(u"GH"_s, 48'213, u"stars"_s),
            systemReading(SystemMetric::CpuRam, {.cpuPercent = 37 + int(10 * wobble), .ramPercent = 61})};
}

QList<TickerLine> firstLaunch(int step, const QString &weatherLabel, const QString &extraSymbol, TemperatureUnit unit,
                              const QString &noun)
{
    const double wobble = std::sin(step * 0.7);
    QList<TickerLine> lines{
        ticker(u"BTC"_s, 97214.5 + 40 * wobble, 2.31 + 0.05 * wobble),
        ticker(u"SPX"_s, 6051.25, 0.41),
        ticker(u"NDX"_s, 21623.4 - 5 * wobble, -0.12),
        ticker(u"CL"_s, 70.58, -1.80),
        ticker(u"NG"_s, 3.412, 4.02),
        ticker(u"NVDA"_s, 134.25, 1.10),
        ticker(u"GOLD"_s, 2646.5, -0.26),
        ticker(u"VIX"_s, 16.35, 12.4),
        systemReading(SystemMetric::CpuRam, {.cpuPercent = 12 + int(5 * wobble), .ramPercent = 45}),
        systemReading(SystemMetric::Network, {.netDownBytesPerSec = 1.2e6, .netUpBytesPerSec = 84e3}),
        weather(weatherLabel, 12.4, unit),
        social(u"GH"_s, 48'213, noun)};
    // Appended last, so the twelve lines above keep their positions whether or not there is a
    // thirteenth.
    if (!extraSymbol.isEmpty())
        lines.append(ticker(extraSymbol, 12.35, -4.10));
    return lines;
}

NewsSnapshot news(const QDateTime &now)
{
    const QStringList titles{
        u"Central bank holds rates steady, signals patience on cuts"_s,
        u"Chipmaker shares jump after record quarterly revenue"_s,
        u"Oil slips as inventories build for a third week"_s,
        u"Bitcoin ETF inflows top $1 billion in a single day"_s,
        u"Euro area inflation eases to 2.1% in November"_s,
        u"Regulators open review of exchange outage"_s,
        u"Treasury yields fall after soft jobs report"_s,
        u"Gold hits a one-month high on safe-haven demand"_s,
        u"Retail sales beat forecasts in the holiday season"_s,
        u"Tech index closes at a record as rally broadens"_s,
        u"Shipping rates climb on Red Sea detours"_s,
        u"Yen strengthens after policy remarks"_s,
    };
    // The snapshot holds parallel lists joined by index, so each pass of the loop must append
    // exactly once to every one of them.
    NewsSnapshot snapshot;
    snapshot.loading = false;
    for (qsizetype i = 0; i < titles.size(); ++i) {
        snapshot.headlines.append(titles[i]);
        snapshot.breakingMask.append(i == 0 || i == 3);
        snapshot.urls.append(u"https://example.com/%1"_s.arg(i));
        snapshot.sources.append(i % 2 ? u"Wire"_s : u"Markets"_s);
        // Ten minutes apart, newest first: the twelfth headline is 110 minutes old.
        snapshot.times.append(now.addSecs(-600 * i));
        // Headlines 2, 5, 8 and 11 run on lane B alone and the rest on both, so lane A carries
        // eight and lane B all twelve.
        snapshot.laneMask.append(i % 3 == 2 ? NewsSnapshot::laneB : NewsSnapshot::laneA | NewsSnapshot::laneB);
    }
    return snapshot;
}

} // namespace StripDemoData

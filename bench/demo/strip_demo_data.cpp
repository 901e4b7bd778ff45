#include "strip_demo_data.h"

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
    fields.pctText = (change >= 0 ? u"+"_s : QString()) + QString::number(change, 'f', 2);
    fields.isUp = change >= 0;
    fields.isStale = stale;
    fields.pnlText = std::move(pnl);
    fields.pnlIsUp = pnlUp;
    return TickerLine(fields);
}

TickerLine slot(SlotKind kind, const QString &symbol, const QString &value, const QString &secondary,
                SlotTintLevel level = SlotTintLevel::Normal)
{
    TickerLine::Fields fields;
    fields.kind = kind;
    fields.symbol = symbol;
    fields.priceText = value;
    fields.valuePrefix = QString();
    fields.secondaryText = secondary;
    fields.colorSemantic = ColorSemantic::Neutral;
    fields.valueLevel = level;
    fields.secondaryLevel = level;
    return TickerLine(fields);
}

} // namespace

QList<TickerLine> tickers(int step)
{
    const double wobble = std::sin(step * 0.7);
    return {ticker(u"BTC"_s, 97214.5 + 40 * wobble, 2.31 + 0.05 * wobble),
            ticker(u"ETH"_s, 3641.22 - 3 * wobble, -1.08 - 0.02 * wobble),
            ticker(u"SOL"_s, 212.87 + wobble, 4.72, false, u"+$1.24K"_s, true),
            ticker(u"AAPL"_s, 231.40, 0.42, true),
            slot(SlotKind::Weather, u"London"_s, u"↑14° ↓8°"_s, u"12.4°"_s),
            slot(SlotKind::Social, u"Followers"_s, u"48.2K"_s, u"+312"_s),
            slot(SlotKind::System, u"CPU"_s, u"CPU %1%"_s.arg(37 + int(10 * wobble)), u"RAM 61%"_s,
                 SlotTintLevel::Elevated)};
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
    NewsSnapshot snapshot;
    snapshot.loading = false;
    for (qsizetype i = 0; i < titles.size(); ++i) {
        snapshot.headlines.append(titles[i]);
        snapshot.breakingMask.append(i == 0 || i == 3);
        snapshot.urls.append(u"https://example.com/%1"_s.arg(i));
        snapshot.sources.append(i % 2 ? u"Wire"_s : u"Markets"_s);
        snapshot.times.append(now.addSecs(-600 * i));
        snapshot.laneMask.append(i % 3 == 2 ? NewsSnapshot::laneB : NewsSnapshot::laneA | NewsSnapshot::laneB);
    }
    return snapshot;
}

} // namespace StripDemoData

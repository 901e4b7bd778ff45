// A new user's first minute: the welcome window, then both flanks with the served prices, day
// changes and headlines, and the drop-down panel listing them on a click.
#include "journey.h"

#include "core/engine/engine_format.h"
#include "core/models/ticker_line.h"
#include "ui/panel/expanded_panel.h"
#include "ui/panel/news_list.h"
#include "ui/panel/ticker_panel_row.h"
#include "ui/settings/welcome/welcome_model.h"
#include "ui/strips/news_strip.h"
#include "ui/strips/strip_row.h"
#include "ui/strips/ticker_strip.h"

#include <QAbstractButton>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

// Whether any headline of `segments` carries `title`.
bool shows(const QList<NewsStrip::Segment> &segments, const QString &title)
{
    return std::ranges::any_of(segments,
                               [&](const NewsStrip::Segment &segment) { return segment.text.endsWith(title); });
}

} // namespace

TEST_F(Journey, FirstLaunchGreetsThenShowsServedPricesAndHeadlines)
{
    seedScriptedFeeds(); // the default channels are real addresses
    launch();

    QWidget *welcome = nullptr;
    ASSERT_TRUE(waitFor([&] { return (welcome = window(WelcomeModel::title())) != nullptr; }, 5s))
        << "no welcome window on the first launch";
    click(welcome->findChild<QAbstractButton *>(u"getStartedButton"_s));
    ASSERT_TRUE(waitFor([&] { return window(WelcomeModel::title()) == nullptr; }, 5s))
        << "\"Get started\" left it open";

    // The default watchlist: the exchange's BTC and builder markets, and the quote service's VIX.
    const auto served = [&](const QString &symbol, double last, double reference) {
        const std::optional<TickerLine> line = stripLine(symbol);
        return line && line->priceText() == EngineFormat::formatPrice(last) &&
            line->pctText() == EngineFormat::formatPct((last - reference) / reference * 100);
    };
    ASSERT_TRUE(waitFor([&] { return served(u"BTC"_s, 61'200, 60'000) && served(u"SPX"_s, 5'202, 5'100); }, 20s))
        << "BTC: "
        << (stripLine(u"BTC"_s) ? qPrintable(stripLine(u"BTC"_s)->priceText() + u' ' + stripLine(u"BTC"_s)->pctText())
                                : "none");
    ASSERT_TRUE(waitFor(
        [&] { return stripLine(u"VIX"_s) && stripLine(u"VIX"_s)->priceText() == EngineFormat::formatPrice(15.3); },
        20s));

    // Side A shows the first lane's headlines.
    ASSERT_TRUE(waitFor(
        [&] { return newsStrip() && shows(newsStrip()->currentSegments(), u"Fed holds rates steady"_s); }, 20s));
    EXPECT_TRUE(shows(newsStrip()->currentSegments(), u"Oil slips on supply worries"_s));
    screenshot(u"strips"_s);

    // A click on the ticker flank opens the drop-down panel with a row per ticker and the headlines.
    StripRow *row = stripRow();
    ASSERT_TRUE(row);
    const QRectF flank = row->rowLayout().right;
    click(row, flank.center().toPoint());
    ASSERT_TRUE(waitFor([&] { return row->expandedPanel() != nullptr; }, 5s)) << "the click opened no panel";
    ExpandedPanel *panel = row->expandedPanel();
    const auto rowSymbols = [&] {
        QStringList symbols;
        for (const TickerPanelRow *tickerRow : panel->findChildren<TickerPanelRow *>())
            symbols.append(tickerRow->content().symbol);
        return symbols;
    };
    ASSERT_TRUE(waitFor([&] { return rowSymbols().contains(u"BTC"_s) && rowSymbols().contains(u"VIX"_s); }, 5s))
        << qPrintable(rowSymbols().join(u", "_s));
    const NewsList *news = panel->findChild<NewsList *>();
    ASSERT_TRUE(news);
    QStringList titles;
    for (const NewsList::Item &item : news->items())
        titles.append(item.values.title);
    EXPECT_TRUE(titles.contains(u"Fed holds rates steady"_s)) << qPrintable(titles.join(u" | "_s));
    EXPECT_TRUE(titles.contains(u"Oil slips on supply worries"_s)) << qPrintable(titles.join(u" | "_s));
    screenshot(u"panel"_s);
}

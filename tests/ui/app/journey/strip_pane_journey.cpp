// Building the watchlist in the Strip tab: an exchange market and a city, each on the strip with
// its served reading.
#include "journey.h"

#include "core/data/weather_client.h"
#include "core/models/settings_keys.h"
#include "core/models/ticker_line.h"
#include "core/models/watch_entry.h"

#include <QAbstractButton>
#include <QFile>
#include <QLineEdit>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

// A visible search result of `objectName` whose accessible name starts with `name`.
QAbstractButton *result(const QString &objectName, const QString &name)
{
    for (QWidget *top : QApplication::topLevelWidgets()) {
        for (QAbstractButton *row : top->findChildren<QAbstractButton *>(objectName)) {
            if (row->isVisible() && row->accessibleName().startsWith(name))
                return row;
        }
    }
    return nullptr;
}

bool watchlistHas(const QString &symbol)
{
    const QList<WatchEntry> watchlist = Prefs::value(SettingsKeys::fennerwhiskWatchlist());
    return std::ranges::any_of(watchlist, [&](const WatchEntry &entry) { return entry.sym == symbol; });
}

} // namespace

TEST_F(Journey, StripPaneAddsAnExchangeMarketWithItsServedPrice)
{
    seedReturningUser();
    launch();
    ASSERT_TRUE(waitForPrice(u"BTC"_s, 61'200, 20s));
    ASSERT_FALSE(stripLine(u"ETH"_s)) << "ETH is not in the default watchlist";

    ASSERT_TRUE(openSettings(SettingsTab::Tickers));
    auto *field = visible<QLineEdit>(u"searchField"_s);
    ASSERT_TRUE(field);
    QTest::keyClicks(field, u"ETH"_s);
    ASSERT_TRUE(waitFor([&] { return result(u"marketRow"_s, u"ETH"_s) != nullptr; }, 5s))
        << "typing \"ETH\" offered no exchange market; see " << qPrintable(screenshot(u"search"_s));
    // The list is rebuilt as the other searches answer; the screenshot lets them land.
    screenshot(u"search"_s);
    click(result(u"marketRow"_s, u"ETH"_s));

    ASSERT_TRUE(waitForPrice(u"ETH"_s, 2'450, 10s));
    EXPECT_TRUE(watchlistHas(u"ETH"_s));
    // The watchlist reaches the file within the store's short coalescing delay.
    const auto fileHasEth = [] {
        QFile file(JourneyDesktop::settingsFile());
        return file.open(QIODevice::ReadOnly) && file.readAll().contains("ETH");
    };
    EXPECT_TRUE(waitFor(fileHasEth, 5s)) << "the watchlist with ETH was not written";
}

TEST_F(Journey, StripPaneAddsACityWithTheServedForecast)
{
    seedReturningUser();
    launch();
    ASSERT_TRUE(waitForPrice(u"BTC"_s, 61'200, 20s));

    ASSERT_TRUE(openSettings(SettingsTab::Tickers));
    auto *field = visible<QLineEdit>(u"searchField"_s);
    ASSERT_TRUE(field);
    QTest::keyClicks(field, u"Athens"_s);
    ASSERT_TRUE(waitFor([&] { return result(u"cityRow"_s, u"Athens, "_s) != nullptr; }, 5s))
        << "typing a city offered none";
    QTest::qWait(300); // the other searches answer and the list is rebuilt
    click(result(u"cityRow"_s, u"Athens, "_s));
    QAbstractButton *add = nullptr;
    ASSERT_TRUE(waitFor([&] { return (add = visible<QAbstractButton>(u"addWeather"_s)) != nullptr; }, 5s));
    screenshot(u"city"_s);
    click(add);

    // The served forecast says 21.46 °C now.
    const QString label = WeatherClient::defaultLabel(u"Athens"_s);
    const auto reading = [&] {
        const std::optional<TickerLine> line = stripLine(label);
        return line ? line->secondaryText().value_or(QString()) : QString();
    };
    ASSERT_TRUE(waitFor([&] { return reading() == u"21.5°C"_s; }, 10s))
        << "the weather slot \"" << qPrintable(label) << "\" reads \"" << qPrintable(reading()) << '"';
}

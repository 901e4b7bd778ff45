// Text from the user or from servers (slot names, search answers, alert rules) that looks
// like markup shows as written: no label of the Strip or Alerts pane reads it as rich text.
#include "ui/settings/alerts/alerts_pane.h"
#include "ui/settings/tickers/holdings_popover.h"
#include "ui/settings/tickers/slot_color_popover.h"
#include "ui/settings/tickers/slot_list_view.h"
#include "ui/settings/tickers/slot_palette_swatch.h"
#include "ui/settings/tickers/slot_row.h"
#include "ui/settings/tickers/tickers_pane.h"

#include "core/models/settings_keys.h"
#include "core/platform/user_defaults.h"

#include "qt_printers.h"
#include "temp_suite.h"
#include "tickers_fakes.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextDocument>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace SettingsKeys;

namespace {

const QString markup = u"<b>Big</b>"_s;

// Every label under `root` that holds the markup shows it as plain text; returns how many do.
int expectPlainWherever(const QWidget &root)
{
    int holding = 0;
    for (const QLabel *label : root.findChildren<QLabel *>()) {
        if (!label->text().contains(markup))
            continue;
        ++holding;
        EXPECT_EQ(label->textFormat(), Qt::PlainText)
            << label->objectName().toStdString() << ": " << label->text().toStdString();
    }
    return holding;
}

class PlainTextLabels : public testing::Test
{
protected:
    void SetUp() override { Prefs::removeAll(UserDefaults::standard()); }
    void TearDown() override { Prefs::removeAll(UserDefaults::standard()); }
};

TEST_F(PlainTextLabels, TheStripPaneShowsNamesAsWritten)
{
    const WatchEntry weather =
        WatchEntry::weatherSlot(*WeatherSlot::make(37.98, 23.73, markup, WeatherMetric::TempNow));
    fennerwhiskWatchlist().setValue({WatchEntry{.sym = markup, .source = u"hl"_s, .hl = u"BTC"_s}, weather});
    FakeTickersServices fakes;
    fakes.yahoo.answer = [](const QString &) {
        return QList<YahooSearch::YahooMatch>{{u"XYZ"_s, markup, u"NMS"_s, u"EQUITY"_s}};
    };
    TickersPane pane(fakes.services());
    pane.resize(720, 900);
    pane.show();

    auto *field = pane.findChild<QLineEdit *>(u"searchField"_s);
    ASSERT_TRUE(field);
    field->setFocus();
    QTest::keyClicks(field, u"xyz"_s);
    QCoreApplication::processEvents();
    fakes.clock.advance(300ms);
    ASSERT_EQ(fakes.yahoo.requests, QStringList{u"xyz"_s});
    // The slot's name, its weather label and the search answer's name.
    EXPECT_GE(expectPlainWherever(pane), 3);

    // The reading-colour popover of the weather slot, titled with its name.
    SlotRow *weatherRow = nullptr;
    for (SlotRow *row : pane.findChildren<SlotRow *>()) {
        if (row->entry().kind == SlotKind::Weather)
            weatherRow = row;
    }
    ASSERT_TRUE(weatherRow);
    weatherRow->colourButton()->click();
    auto *colours = pane.findChild<SlotColorPopover *>();
    ASSERT_TRUE(colours);
    EXPECT_GE(expectPlainWherever(*colours), 1);

    // The holdings popover of the ticker slot, titled with its symbol.
    SlotRow *tickerRow = nullptr;
    for (SlotRow *row : pane.findChildren<SlotRow *>()) {
        if (row->entry().kind == SlotKind::Ticker)
            tickerRow = row;
    }
    ASSERT_TRUE(tickerRow);
    tickerRow->holdingsButton()->click();
    QCoreApplication::processEvents();
    auto *holdings = pane.findChild<HoldingsPopover *>();
    ASSERT_TRUE(holdings);
    EXPECT_GE(expectPlainWherever(*holdings), 1);
}

TEST_F(PlainTextLabels, TheAlertsPaneShowsTickersAsWritten)
{
    TempSuite temp;
    auto collaborators = AlertsPaneModel::Collaborators::inSuite(
        temp.suite(), [](QObject *, std::function<void(bool)>) {}, QLocale(QLocale::English, QLocale::UnitedStates));
    collaborators.watchlist.setValue({WatchEntry{.sym = markup, .source = u"hl"_s, .hl = u"BTC"_s}});
    collaborators.alerts.setValue(
        {*AlertRule::makeMove(markup, 2.5, u"1h"_s, AlertDirection::Both, AlertAnchor::Window, true)});
    AlertsPane pane(collaborators);
    pane.resize(640, 720);
    pane.show();
    // The rule's row; the editor's sentence names the ticker chosen there.
    EXPECT_GE(expectPlainWherever(pane), 1);
    auto *sentence = pane.findChild<QLabel *>(u"alertSummaryLine"_s);
    ASSERT_TRUE(sentence);
    EXPECT_EQ(sentence->textFormat(), Qt::PlainText);
}

} // namespace

// An alert set just above the price fires once when the stream crosses it, and its
// notification opens the symbol's chart.
#include "journey.h"

#include "core/models/alert_rule.h"
#include "core/models/settings_keys.h"
#include "ui/settings/kit/segmented_control.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

TEST_F(Journey, AlertAboveThePriceNotifiesOnceAndOpensTheChart)
{
    // Seeding comes first because launch() starts the program on what the settings file holds by
    // then.
    seedReturningUser();
    launch();
    ASSERT_TRUE(waitForPrice(u"BTC"_s, 61'200, 20s));

    ASSERT_TRUE(openSettings(SettingsTab::Alerts));
    auto *type = visible<SegmentedControl>(u"alertType"_s);
    ASSERT_TRUE(type);
    click(type->button(type->findData(int(AlertKind::Price))));
    auto *ticker = visible<QComboBox>(u"alertTicker"_s);
    ASSERT_TRUE(ticker);
    ticker->setFocus();
    QTest::keyClick(ticker, Qt::Key_Home);
    // Home starts from the first entry and Down moves one on; the count bounds the loop, so a list
    // without BTC fails the assertion below instead of looping for ever.
    for (int i = 0; i < ticker->count() && ticker->currentText() != u"BTC"; ++i)
        QTest::keyClick(ticker, Qt::Key_Down);
    ASSERT_EQ(ticker->currentText(), u"BTC"_s);
    QLineEdit *price = nullptr;
    ASSERT_TRUE(waitFor([&] { return (price = visible<QLineEdit>(u"alertPrice"_s)) != nullptr; }, 2s));
    // 61,500 lies between the served 61,200 and the 61,800 set later, so one price change carries
    // BTC across the level.
    QTest::keyClicks(price, u"61500"_s);
    auto *add = visible<QAbstractButton>(u"addAlert"_s);
    ASSERT_TRUE(add);
    ASSERT_TRUE(add->isEnabled()) << "\"Add alert\" is disabled; see " << qPrintable(screenshot(u"editor"_s));
    click(add);
    ASSERT_EQ(Prefs::value(SettingsKeys::fennerwhiskAlerts()).size(), 1);
    screenshot(u"alerts"_s);

    // The stream carries BTC across the level.
    QTest::qWait(1500); // a few of the evaluator's samples below it
    // The wait is real time while the program's clock runs ten times faster, so an early firing
    // had 15 s of program time to show.
    EXPECT_TRUE(notifications->notifications().isEmpty()) << "fired before the price crossed";
    services.setLast(u"BTC"_s, 61'800);
    ASSERT_TRUE(notifications->waitForNotifications(1, 10s)) << "no notification reached the server";
    QTest::qWait(2000); // several more samples above the level
    // Fatal, because the lines below index the first notification.
    ASSERT_EQ(notifications->notifications().size(), 1) << "the alert fired more than once";
    EXPECT_TRUE(notifications->notifications()[0].summary.contains(u"BTC"_s))
        << qPrintable(notifications->notifications()[0].summary);

    // In the desktop notification standard, "default" is the action behind a click on the
    // notification itself; the id ties it to the one just received.
    notifications->emitActionInvoked(notifications->notifications()[0].id, u"default"_s);
    QWidget *chart = nullptr;
    ASSERT_TRUE(waitFor([&] { return (chart = window(u"BTC"_s)) != nullptr; }, 10s))
        << "clicking the notification opened no chart";
    screenshot(u"chart"_s);
}

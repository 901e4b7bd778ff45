// The Strip pane's widgets: the search box, the result blocks under it and the units rows.
#include "ui/settings/tickers/tickers_pane.h"

#include "core/models/settings_keys.h"
#include "core/platform/user_defaults.h"
#include "ui/settings/kit/form_section.h"
#include "ui/settings/kit/segmented_control.h"

#include "qt_printers.h"
#include "tickers_fakes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace SettingsKeys;
using YahooSearch::YahooMatch;

namespace {

// Drives a real pane built on scripted services: a test types into the search box or clicks a row,
// then compares the visible widgets, the recorded requests and the stored settings with what it
// expects. SetUp() starts from cleared settings and an empty watchlist. Text goes in through
// type(), which also runs queued work, and advancing the fake clock lets the search pause elapse.
// Results are read back through shown(), rowNames() and row(), which skip hidden widgets. The last
// tests cover the unit pickers, which write settings keys and also follow them.
class TickersPaneTest : public testing::Test
{
protected:
    void SetUp() override
    {
        Prefs::removeAll(UserDefaults::standard());
        // Stored as an explicit empty list after the wipe, so the later size checks count only
        // what the test adds, whatever the key's default is.
        fennerwhiskWatchlist().setValue({});
        pane = std::make_unique<TickersPane>(fakes.services());
        pane->resize(720, 900);
        pane->show();
        // The focus checks need this: a widget's hasFocus() is true only while its window is the
        // active one.
        pane->activateWindow();
        (void)QTest::qWaitForWindowActive(pane.get(), 1000);
        field = pane->findChild<QLineEdit *>(u"searchField"_s);
        clear = pane->findChild<QToolButton *>(u"clearSearch"_s);
        results = pane->findChild<QWidget *>(u"searchResults"_s);
        // A fatal failure in SetUp() makes gtest skip the test body, so no test runs with one of
        // these pointers null.
        ASSERT_TRUE(field && clear && results);
    }
    void TearDown() override
    {
        // The pane goes first, because its unit rows follow the settings keys and would otherwise
        // still react while the keys are removed.
        pane.reset();
        Prefs::removeAll(UserDefaults::standard());
    }

    // Widgets of the visible result blocks (the blocks being replaced are no longer children).
    template<class W = QWidget>
    QList<W *> shown(const QString &objectName) const
    {
        QList<W *> found;
        for (W *widget : results->findChildren<W *>(objectName)) {
            // isVisibleTo() takes hidden parents below the pane into account, so a row inside a
            // hidden results block is left out even if the row itself was never hidden.
            if (widget->isVisibleTo(pane.get()))
                found << widget;
        }
        return found;
    }
    QStringList rowNames(const QString &objectName) const
    {
        QStringList names;
        for (QWidget *row : shown(objectName))
            names << row->accessibleName();
        return names;
    }
    // Matches the accessible name exactly and returns the first hit, or null when no visible row
    // carries that name.
    QAbstractButton *row(const QString &objectName, const QString &name) const
    {
        for (auto *button : shown<QAbstractButton>(objectName)) {
            if (button->accessibleName() == name)
                return button;
        }
        return nullptr;
    }
    // The lookup has no object name, so it takes the first section found. It relies on the search
    // section coming before the strip and units sections.
    QLabel *footer() const { return pane->findChild<FormSection *>()->captionLabel(); }
    void type(const QString &text)
    {
        // The keys go in one by one at the cursor, so three letters are three edits, and a second
        // call adds to the text already there.
        field->setFocus();
        QTest::keyClicks(field, text);
        QCoreApplication::processEvents(); // the queued copy of the market lists
    }

    // Declared before the pane so that it is destroyed after it: the services handed to the pane
    // capture this object and point at its clock.
    FakeTickersServices fakes;
    std::unique_ptr<TickersPane> pane;
    // These three belong to the pane's widget tree and dangle once TearDown() has reset the pane.
    QLineEdit *field = nullptr;
    QToolButton *clear = nullptr;
    QWidget *results = nullptr;
};

TEST_F(TickersPaneTest, OpeningShowsAnEmptyFieldAndAsksNothing)
{
    EXPECT_EQ(field->text(), QString());
    EXPECT_EQ(field->placeholderText(), u"Ticker, city, or social account — BTC · Athens · @handle · owner/repo"_s);
    EXPECT_FALSE(field->hasFocus());
    EXPECT_FALSE(clear->isVisibleTo(pane.get()));
    EXPECT_FALSE(results->isVisibleTo(pane.get()));
    EXPECT_TRUE(footer()->isVisibleTo(pane.get()));
    EXPECT_EQ(footer()->text(), TickersPaneModel::footerCaption());
    QStringList headers;
    for (const FormSection *section : pane->findChildren<FormSection *>())
        headers << section->header();
    // Comparing the whole list checks the order and the number of sections as well as their
    // titles.
    EXPECT_EQ(headers, (QStringList{u"Add to your strip"_s, u"Your strip"_s, u"Units"_s}));

    QCoreApplication::processEvents();
    // Five seconds is far beyond the 0.3 s pause, so a search scheduled by merely opening the pane
    // would show up in the count. requestCount() covers the symbol, city and count searches, not
    // marketRequests.
    fakes.clock.advance(5s);
    EXPECT_EQ(fakes.requestCount(), 0);
    EXPECT_EQ(pane->model().fetchState(), TickersPaneModel::FetchState::Idle);
}

TEST_F(TickersPaneTest, TypingShowsMarketsAtOnceAndSymbolsAfterThePause)
{
    // Assigned without publish(), so no engine notice fires. The pane already exists here and has
    // to read the lists through its services by itself.
    fakes.coreMarkets = {u"BTC"_s, u"ETH"_s};
    fakes.builderMarkets = {u"xyz:TSLA"_s};
    fakes.yahoo.answer = [](const QString &) {
        return QList<YahooMatch>{{u"BTC-USD"_s, u"Bitcoin USD"_s, u"CCC"_s, u"CRYPTOCURRENCY"_s},
                                 {u"^GSPC"_s, u"S&P 500"_s, u"SNP"_s, u"INDEX"_s}};
    };
    type(u"btc"_s);
    EXPECT_EQ(field->text(), u"btc"_s);
    EXPECT_TRUE(field->hasFocus()) << "rebuilding the results leaves the field its focus";
    EXPECT_TRUE(clear->isVisibleTo(pane.get()));
    EXPECT_FALSE(footer()->isVisibleTo(pane.get()));
    EXPECT_EQ(rowNames(u"marketRow"_s), QStringList{u"BTC"_s});
    EXPECT_EQ(shown(u"marketsSearching"_s).size(), 1) << "the symbol search is waiting";
    EXPECT_TRUE(rowNames(u"symbolRow"_s).isEmpty());
    EXPECT_TRUE(fakes.yahoo.requests.isEmpty());

    // Exactly the length of the pause. The three keystrokes of "btc" lead to one request with the
    // finished text, not to one request per letter.
    fakes.clock.advance(300ms);
    EXPECT_EQ(fakes.yahoo.requests, QStringList{u"btc"_s});
    // Two matches come back and one row remains: BTC-USD reduces to BTC, which coreMarkets already
    // lists, while ^GSPC is shown without its caret.
    EXPECT_EQ(rowNames(u"symbolRow"_s), QStringList{u"GSPC"_s}) << "BTC-USD names a listed market";
    EXPECT_TRUE(shown(u"marketsSearching"_s).isEmpty());
    EXPECT_EQ(shown<QLabel>(u"marketsHeader"_s).value(0)->text(), u"MARKETS"_s);
    EXPECT_TRUE(field->hasFocus());

    // The row's captions: the alias name and "Live"; the type and "Delayed".
    QStringList texts;
    for (const QLabel *label : row(u"marketRow"_s, u"BTC"_s)->findChildren<QLabel *>())
        texts << label->text();
    EXPECT_EQ(texts, (QStringList{u"BTC"_s, u"Bitcoin"_s, u"Live"_s}));
    texts.clear();
    for (const QLabel *label : row(u"symbolRow"_s, u"GSPC"_s)->findChildren<QLabel *>())
        texts << label->text();
    EXPECT_EQ(texts, (QStringList{u"GSPC"_s, u"S&P 500"_s, u"Index · Delayed"_s}));

    // A click adds the slot and empties the field.
    QTest::mouseClick(row(u"marketRow"_s, u"BTC"_s), Qt::LeftButton);
    // Fatal on purpose, since first() on the next line needs a list that is not empty.
    ASSERT_EQ(fennerwhiskWatchlist().value().size(), 1);
    EXPECT_EQ(fennerwhiskWatchlist().value().first().sym, u"BTC"_s);
    EXPECT_EQ(fakes.bridgeWrites, 1);
    EXPECT_EQ(field->text(), QString());
    EXPECT_FALSE(results->isVisibleTo(pane.get()));
    // Runs the deletions posted by deleteLater() while the pane still exists. Returning to a plain
    // processEvents() would not run them here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(TickersPaneTest, TheFailureLineAndTheNoMatchText)
{
    // Both market lists are still empty, so the failure line is expected at once, before the pause
    // has run out.
    type(u"zzz zz"_s);
    EXPECT_EQ(shown<QLabel>(u"fetchFailure"_s).value(0)->text(),
              u"Couldn't load the market list — check connectivity."_s);
    // The scripted searches answer with empty lists by default. Only after they have answered is
    // it known that nothing matches, hence the wait before this text.
    fakes.clock.advance(300ms);
    EXPECT_EQ(shown<QLabel>(u"noMatch"_s).value(0)->text(), u"No matches for “zzz zz”."_s);

    // BTC does not match "zzz zz", so the notice must remove the failure line and leave the
    // no-match line standing.
    fakes.publish({u"BTC"_s}, {});
    EXPECT_TRUE(shown(u"fetchFailure"_s).isEmpty()) << "the lists arrived";
    EXPECT_EQ(shown(u"noMatch"_s).size(), 1);
    EXPECT_TRUE(field->hasFocus());
}

TEST_F(TickersPaneTest, TheClearButtonEmptiesTheFieldAndFocusesIt)
{
    type(u"eth"_s);
    // Without this step the field would still hold the focus from type(), and the check after the
    // click would prove nothing.
    pane->widget()->setFocus(); // the field loses the focus
    ASSERT_FALSE(field->hasFocus());
    ASSERT_TRUE(clear->isVisibleTo(pane.get()));
    EXPECT_EQ(clear->toolTip(), u"Clear the search"_s);
    EXPECT_EQ(clear->accessibleName(), u"Clear the search"_s);

    QTest::mouseClick(clear, Qt::LeftButton);
    EXPECT_EQ(field->text(), QString());
    EXPECT_FALSE(clear->isVisibleTo(pane.get()));
    EXPECT_TRUE(footer()->isVisibleTo(pane.get()));
    EXPECT_TRUE(field->hasFocus());
    // The model keeps its own record of the focus, so both the widget and the model are checked.
    EXPECT_TRUE(pane->model().searchFocused());
}

TEST_F(TickersPaneTest, AClickInTheBoxMarginFocusesTheField)
{
    auto *box = pane->findChild<QWidget *>(u"searchBox"_s);
    ASSERT_NE(box, nullptr);
    // Three pixels in from the top right corner, a point meant to fall in the box's own margin and
    // not on the field.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->width() - 3, 3));
    EXPECT_TRUE(field->hasFocus());
    EXPECT_TRUE(pane->model().searchFocused());
}

TEST_F(TickersPaneTest, ReturnSearchesAgain)
{
    type(u"sol"_s);
    fakes.clock.advance(300ms);
    QTest::keyClick(field, Qt::Key_Return);
    fakes.clock.advance(300ms);
    // The text does not change between the two entries, so the second request can only come from
    // Return.
    EXPECT_EQ(fakes.yahoo.requests, (QStringList{u"sol"_s, u"sol"_s}));
}

TEST_F(TickersPaneTest, ChoosingACityOpensTheWeatherForm)
{
    fakes.coreMarkets = {u"BTC"_s};
    fakes.geocode.answer = [](const QString &) {
        return QList<WeatherClient::Place>{{u"Athens"_s, u"Greece"_s, u"Attica"_s, 37.98, 23.72},
                                           {u"Athens"_s, u""_s, u""_s, 33.96, -83.38}};
    };
    type(u"athens"_s);
    EXPECT_EQ(shown(u"citySearching"_s).size(), 1);
    fakes.clock.advance(300ms);
    EXPECT_TRUE(shown(u"citySearching"_s).isEmpty());
    // A row joins name, region and country and leaves out empty parts: the first place gives
    // "Athens, Attica, Greece", the second, with neither region nor country, just "Athens".
    EXPECT_EQ(rowNames(u"cityRow"_s), (QStringList{u"Athens, Attica, Greece"_s, u"Athens"_s}));
    EXPECT_EQ(shown<QLabel>(u"citiesHeader"_s).value(0)->text(), u"CITIES — WEATHER"_s);
    EXPECT_TRUE(shown(u"weatherLabel"_s).isEmpty());

    row(u"cityRow"_s, u"Athens, Attica, Greece"_s)->click();
    // value(0) yields null for an empty list, so a missing form is caught by the ASSERT below.
    auto *label = shown<QLineEdit>(u"weatherLabel"_s).value(0);
    auto *metric = shown<QComboBox>(u"weatherMetric"_s).value(0);
    ASSERT_TRUE(label && metric);
    EXPECT_EQ(label->text(), u"ATH"_s);
    EXPECT_EQ(metric->count(), 7);
    EXPECT_EQ(metric->currentText(), u"Temperature now"_s);

    // setCurrentIndex() does not emit activated(), which Qt keeps for a user's choice, so the
    // signal is sent by hand.
    metric->setCurrentIndex(5);
    Q_EMIT metric->activated(5);
    label->setFocus();
    // Selecting first makes the typing replace the prefilled label. Otherwise "Home" would be
    // added to "ATH".
    label->selectAll();
    QTest::keyClicks(label, u"Home"_s);
    EXPECT_EQ(pane->model().weatherLabel(), u"Home"_s);
    shown<QPushButton>(u"addWeather"_s).value(0)->click();
    const QList<WatchEntry> list = fennerwhiskWatchlist().value();
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list.first().sym, u"Home"_s);
    // The id is built from the chosen place and metric, not from the label: 37.98 and 23.72 are
    // the first Athens, and "uv" belongs to index 5.
    EXPECT_EQ(list.first().id(), u"wx|37.98,23.72|uv"_s);
    EXPECT_EQ(field->text(), QString());
    EXPECT_FALSE(results->isVisibleTo(pane.get()));
}

TEST_F(TickersPaneTest, ChoosingASocialAccountShowsItsPreviewThenAdds)
{
    // Holding the call keeps the count request suspended, so the checking state can be seen before
    // release() answers it.
    fakes.social.hold = true;
    type(u"owner/repo"_s);
    // No clock advance is needed: the row comes from the typed text itself and not from a delayed
    // search.
    EXPECT_EQ(rowNames(u"socialRow"_s), QStringList{u"GitHub owner/repo"_s});
    row(u"socialRow"_s, u"GitHub owner/repo"_s)->click();
    EXPECT_EQ(shown(u"socialChecking"_s).size(), 1);
    EXPECT_TRUE(shown(u"addSocial"_s).isEmpty());

    // Index 0 is the first held call. release() returns after the waiting coroutine has resumed,
    // so the preview can be checked directly. 1234 is shown in thousands with two decimals, 1.23K.
    fakes.social.release(0, SocialClient::FetchResult::ok({1234, u"stars"_s}));
    EXPECT_TRUE(shown(u"socialChecking"_s).isEmpty());
    EXPECT_EQ(shown<QLabel>(u"socialPreview"_s).value(0)->text(), u"1.23K stars"_s);
    auto *label = shown<QLineEdit>(u"socialLabel"_s).value(0);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), u"GH"_s);
    EXPECT_EQ(label->placeholderText(), u"GH"_s);
    shown<QPushButton>(u"addSocial"_s).value(0)->click();
    ASSERT_EQ(fennerwhiskWatchlist().value().size(), 1);
    EXPECT_EQ(fennerwhiskWatchlist().value().first().id(), u"soc|github|owner/repo"_s);
    EXPECT_EQ(field->text(), QString());
}

TEST_F(TickersPaneTest, WithoutACountServerSocialTextGetsOneGreyLine)
{
    // Switched off after the pane was built, so the pane has to ask for this setting when the text
    // arrives.
    fakes.countServer = false;
    type(u"owner/repo"_s);
    EXPECT_TRUE(rowNames(u"socialRow"_s).isEmpty());
    EXPECT_EQ(shown<QLabel>(u"socialNeedsServer"_s).value(0)->text(),
              u"Social counters need a count server — the README says how to set one up."_s);
    EXPECT_EQ(fakes.social.requests, QStringList());
}

TEST_F(TickersPaneTest, APreviewErrorShowsInRedWithoutAnAddButton)
{
    // hold stays false, so the click gets its error at once and there is no checking state to wait
    // for.
    fakes.social.answer = [](const QString &) { return SocialClient::FetchResult::notConfigured(); };
    type(u"@name"_s);
    row(u"socialRow"_s, u"YouTube @name"_s)->click();
    EXPECT_EQ(shown<QLabel>(u"socialError"_s).value(0)->text(),
              u"YouTube counters aren't connected yet — GitHub, Bluesky and Mastodon work today."_s);
    EXPECT_TRUE(shown(u"addSocial"_s).isEmpty());
}

struct UnitCase
{
    const char *picker;
    int segment;
    QString text;
};

class UnitRows : public TickersPaneTest, public testing::WithParamInterface<UnitCase>
{ };

TEST_P(UnitRows, WriteTheirKeyOnly)
{
    // All three keys start on the unit of segment 0, so a click on segment 1 is a real change and
    // a write to the wrong key would be noticed.
    fennerwhiskWeatherUnit().setValue(TemperatureUnit::Celsius);
    fennerwhiskWindUnit().setValue(WindUnit::Kmh);
    fennerwhiskPrecipUnit().setValue(PrecipUnit::Mm);
    auto *picker = pane->findChild<SegmentedControl *>(QString::fromLatin1(GetParam().picker));
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->currentIndex(), 0) << "the picker shows the key";
    EXPECT_EQ(picker->text(GetParam().segment), GetParam().text);
    QTest::mouseClick(picker->button(GetParam().segment), Qt::LeftButton);

    // One flag is true per row. For "windUnit" the wind key must read Mph while the other two
    // still read Celsius and Mm.
    const bool temperature = QString::fromLatin1(GetParam().picker) == u"temperatureUnit"_s;
    const bool wind = QString::fromLatin1(GetParam().picker) == u"windUnit"_s;
    const bool rain = QString::fromLatin1(GetParam().picker) == u"precipUnit"_s;
    EXPECT_EQ(fennerwhiskWeatherUnit().value(), temperature ? TemperatureUnit::Fahrenheit : TemperatureUnit::Celsius);
    EXPECT_EQ(fennerwhiskWindUnit().value(), wind ? WindUnit::Mph : WindUnit::Kmh);
    EXPECT_EQ(fennerwhiskPrecipUnit().value(), rain ? PrecipUnit::Inch : PrecipUnit::Mm);
}

INSTANTIATE_TEST_SUITE_P(Rows, UnitRows,
                         testing::Values(UnitCase{"temperatureUnit", 1, u"°F"_s}, UnitCase{"windUnit", 1, u"mph"_s},
                                         UnitCase{"precipUnit", 1, u"in"_s}));

TEST_F(TickersPaneTest, UnitRowsFollowTheirKeys)
{
    // No click here: the picker has to move because the key changed. Going to Mph and back checks
    // both directions.
    fennerwhiskWindUnit().setValue(WindUnit::Mph);
    EXPECT_EQ(pane->findChild<SegmentedControl *>(u"windUnit"_s)->currentIndex(), 1);
    fennerwhiskWindUnit().setValue(WindUnit::Kmh);
    EXPECT_EQ(pane->findChild<SegmentedControl *>(u"windUnit"_s)->currentIndex(), 0);
}

} // namespace

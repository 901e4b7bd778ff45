// The Alerts pane on screen (offscreen): adding a rule through its controls, pausing and
// removing one, and the editor over a watchlist without tickers.
#include "ui/settings/alerts/alerts_pane.h"

#include "core/prefs/observation.h"
#include "ui/settings/kit/form_section.h"
#include "ui/settings/kit/number_field.h"
#include "ui/settings/kit/pane_style.h"
#include "ui/settings/kit/segmented_control.h"
#include "ui/settings/settings_panes.h"

#include "qt_printers.h"
#include "temp_suite.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

using namespace Qt::StringLiterals;

namespace {

// Numbers are formatted and parsed by this locale, not the machine's, so "2.5%" and "$150.50"
// compare equal everywhere and "2,5" is refused on a desktop with a decimal comma too.
const QLocale usEnglish(QLocale::English, QLocale::UnitedStates);

// The symbol goes in twice, so the name the picker offers and the symbol a stored rule carries can
// be compared with one literal.
WatchEntry ticker(const QString &symbol)
{
    return WatchEntry{.sym = symbol, .source = u"hl"_s, .hl = symbol};
}

// Each test gets its own fixture and so its own suite. The pane and the test meet in that suite:
// the test writes the watchlist and reads the rules there, while the pane does the same from its
// controls. The notification check is the one path that does not answer by itself.
class AlertsPaneTest : public testing::Test
{
protected:
    // Every call builds a new set over the same suite, so a value written through one set is seen
    // by a pane that was made from another.
    AlertsPaneModel::Collaborators collaborators()
    {
        // Parks the callback instead of answering, so a test can count the questions and choose
        // when and how each is answered. The lambda holds the fixture, which outlives the panes
        // because they are locals of the test bodies.
        auto check = [this](QObject *context, std::function<void(bool)> done) {
            pending.append({context, std::move(done)});
        };
        return AlertsPaneModel::Collaborators::inSuite(temp.suite(), check, usEnglish);
    }
    Prefs::Key<QList<AlertRule>> alertsKey() { return collaborators().alerts; }
    // Also used while a pane is open, to stand for a change made outside it.
    void setWatchlist(const QList<WatchEntry> &entries) { collaborators().watchlist.setValue(entries); }

    // The pane has to be shown: isVisible() is false for every child of a hidden window, so the
    // visibility checks would fail without show().
    std::unique_ptr<AlertsPane> openPane()
    {
        auto pane = std::make_unique<AlertsPane>(collaborators());
        pane->resize(640, 720);
        pane->show();
        return pane;
    }

    // Types `text` into a number field and presses Return.
    static void typeInto(NumberField *field, const QString &text)
    {
        field->setFocus();
        // Selecting first makes the typed text replace the old one; otherwise "2.5" would be
        // inserted next to the "5" already there. An empty text types nothing and leaves the old
        // value in place, so clearing a field needs a Backspace instead.
        field->selectAll();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
    }

    // A watchlist of BTC and two active rules: a move on BTC, then a price level on ETH.
    void storeTwoRules()
    {
        setWatchlist({ticker(u"BTC"_s)});
        // A failed ASSERT leaves just this helper, not the test that called it. Callers therefore
        // wrap the call in ASSERT_NO_FATAL_FAILURE, which ends the test before it indexes rows
        // that were not stored.
        ASSERT_TRUE(moveRule && priceRule);
        alertsKey().setValue({*moveRule, *priceRule});
    }
    // The factories return an optional, so storeTwoRules() checks both before dereferencing them.
    // Being members, the rules keep their ids for the whole test and can be compared with what the
    // pane leaves in the store.
    const std::optional<AlertRule> moveRule =
        AlertRule::makeMove(u"BTC"_s, 2.5, u"1h"_s, AlertDirection::Both, AlertAnchor::Window, true);
    // ETH is not in the watchlist that storeTwoRules() writes, so the tests also show that a
    // stored rule gets its row without a matching entry.
    const std::optional<AlertRule> priceRule = AlertRule::makePrice(u"ETH"_s, 150.5, AlertDirection::Down, true);

    // Drops the rows that a rebuild has let go of.
    static void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    struct Pending
    {
        // Becomes null when the object is destroyed, so an entry that outlives its pane holds no
        // dangling pointer.
        QPointer<QObject> context;
        std::function<void(bool)> done;
    };
    TempSuite temp;
    // One entry per question asked, in order; the size tells how often the pane asked.
    QList<Pending> pending;
};

TEST_F(AlertsPaneTest, OpeningShowsTheInitialEditorAndWritesNothing)
{
    setWatchlist({ticker(u"BTC"_s), ticker(u"ETH"_s)});
    int writes = 0;
    // Observing starts before the pane is built, so a write made by its constructor would be
    // counted as well.
    const auto watch =
        Prefs::observe(alertsKey(), {}, [&writes](const Prefs::KeyChange<QList<AlertRule>> &) { ++writes; });
    const auto pane = openPane();

    EXPECT_EQ(pane->alertsSection()->header(), u"Your alerts"_s);
    EXPECT_EQ(pane->editorSection()->header(), u"Add an alert"_s);
    EXPECT_TRUE(pane->noAlertsLabel()->isVisible());
    EXPECT_EQ(pane->noAlertsLabel()->text(), u"No alerts yet — add one below."_s);
    EXPECT_EQ(pane->tickerPicker()->currentText(), u"Choose…"_s);
    QStringList offered;
    for (int i = 0; i < pane->tickerPicker()->count(); ++i)
        offered << pane->tickerPicker()->itemText(i);
    // The placeholder comes first and the tickers follow in watchlist order. The keyboard steps in
    // the other tests rely on this: one Down from the placeholder lands on the first ticker.
    EXPECT_EQ(offered, (QStringList{u"Choose…"_s, u"BTC"_s, u"ETH"_s}));
    EXPECT_EQ(pane->typePicker()->currentIndex(), 0);
    EXPECT_EQ(pane->typePicker()->text(0), u"% move"_s);
    EXPECT_EQ(pane->typePicker()->text(1), u"Price level"_s);
    EXPECT_EQ(pane->directionPicker()->currentText(), u"Either way"_s);
    EXPECT_EQ(pane->timeframePicker()->currentText(), u"15m"_s);
    // Every other control already has a usable default, so the missing ticker is what holds the
    // button back.
    EXPECT_FALSE(pane->addButton()->isEnabled());
    // With no ticker chosen the sentence says "the ticker"; 5%, either way and 15m are the
    // defaults of the editor.
    EXPECT_EQ(pane->summaryLine()->text(),
              u"Notify when the ticker moves 5% either way within 15m. Fennerwhisk must be running."_s);
    EXPECT_FALSE(pane->noTickersLabel()->isVisible());
    EXPECT_TRUE(pane->editorSection()->caption().isEmpty());
    // The defaults are displayed without being stored, so looking at the pane leaves the
    // preferences as they were.
    EXPECT_EQ(writes, 0);
}

TEST_F(AlertsPaneTest, AddsAMoveRuleThroughTheControls)
{
    setWatchlist({ticker(u"BTC"_s), ticker(u"ETH"_s)});
    const auto pane = openPane();

    pane->tickerPicker()->setFocus();
    QTest::keyClick(pane->tickerPicker(), Qt::Key_Down); // BTC
    typeInto(pane->percentField(), u"2.5"_s);
    pane->directionPicker()->setFocus();
    // Home jumps to the first entry wherever the picker stands, here from "Either way" to "Up".
    QTest::keyClick(pane->directionPicker(), Qt::Key_Home); // Up
    pane->timeframePicker()->setFocus();
    QTest::keyClick(pane->timeframePicker(), Qt::Key_Down); // 1h
    EXPECT_EQ(pane->summaryLine()->text(), u"Notify when BTC moves 2.5% up within 1h. Fennerwhisk must be running."_s);
    ASSERT_TRUE(pane->addButton()->isEnabled());

    // The click stores the rule and rebuilds the list. settle() then deletes the rows that were
    // let go, so the checks below see just the current ones.
    QTest::mouseClick(pane->addButton(), Qt::LeftButton);
    settle();
    const QList<AlertRule> rules = alertsKey().value();
    ASSERT_EQ(rules.size(), 1);
    EXPECT_EQ(rules[0].symbol, u"BTC"_s);
    // 2.5 has an exact binary form, so comparing doubles with == is sound here.
    EXPECT_EQ(rules[0].percent, 2.5);
    EXPECT_EQ(rules[0].direction, AlertDirection::Up);
    EXPECT_EQ(rules[0].timeframe, u"1h"_s);
    const QList<AlertRuleRow *> rows = pane->ruleRows();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0]->summaryLabel()->text(), u"BTC  2.5%  ·  1h"_s);
    EXPECT_EQ(rows[0]->directionGlyph(), u"arrow.up"_s);
    EXPECT_TRUE(rows[0]->isVisible());
    EXPECT_FALSE(pane->noAlertsLabel()->isVisible());

    // The ticker choice starts over; everything else stays.
    EXPECT_EQ(pane->tickerPicker()->currentText(), u"Choose…"_s);
    // With the placeholder back, a second click cannot store the same rule again.
    EXPECT_FALSE(pane->addButton()->isEnabled());
    EXPECT_EQ(pane->percentField()->text(), u"2.5"_s);
    EXPECT_EQ(pane->timeframePicker()->currentText(), u"1h"_s);
    EXPECT_EQ(pane->directionPicker()->currentText(), u"Up"_s);

    // Asked once; no service, so the line shows under the editor.
    ASSERT_EQ(pending.size(), 1);
    // The answer arrives long after the click has returned, as it may with a real check, and the
    // caption has to change at once without another event.
    pending[0].done(false);
    EXPECT_EQ(pane->editorSection()->caption(),
              u"No notification service is running, so alerts can't be shown as notifications."_s);
    EXPECT_TRUE(pane->editorSection()->captionLabel()->isVisible());
}

TEST_F(AlertsPaneTest, PriceLevelSwapsTheRowsAndTheDirectionWords)
{
    setWatchlist({ticker(u"ETH"_s)});
    const auto pane = openPane();
    QTest::mouseClick(pane->typePicker()->button(1), Qt::LeftButton);

    // Both views are checked: whether the editor counts the row as part of the form, and whether
    // the widget is really on screen.
    EXPECT_TRUE(pane->editorShows(pane->priceField()));
    EXPECT_FALSE(pane->editorShows(pane->percentField()));
    EXPECT_FALSE(pane->editorShows(pane->anchorPicker()));
    EXPECT_FALSE(pane->editorShows(pane->timeframePicker()));
    EXPECT_TRUE(pane->priceField()->isVisible());
    EXPECT_FALSE(pane->percentField()->isVisible());
    // The untouched price is 0 and reads with two decimals. The direction is still the default,
    // which is "Crosses" in the words of a price level.
    EXPECT_EQ(pane->summaryLine()->text(), u"Notify when the ticker crosses $0.00. Fennerwhisk must be running."_s);
    QStringList words;
    for (int i = 0; i < pane->directionPicker()->count(); ++i)
        words << pane->directionPicker()->itemText(i);
    // The same three directions in the same order, up, down and both, so a choice keeps its
    // meaning when the type changes.
    EXPECT_EQ(words, (QStringList{u"Rises above"_s, u"Falls below"_s, u"Crosses"_s}));

    // A tiny level reads as typed, and a number that is not finite is refused: the button
    // waits until the field reads again.
    typeInto(pane->priceField(), u"0.000012"_s);
    // Rounded to two decimals this would read "$0.00", so small levels need more digits.
    EXPECT_EQ(pane->summaryLine()->text(), u"Notify when the ticker crosses $0.000012. Fennerwhisk must be running."_s);
    pane->tickerPicker()->setFocus();
    QTest::keyClick(pane->tickerPicker(), Qt::Key_Down);
    // Makes sure a ticker is chosen and the price is good, so that the disabled button below can
    // be blamed on "inf" alone.
    ASSERT_TRUE(pane->addButton()->isEnabled());
    typeInto(pane->priceField(), u"inf"_s);
    EXPECT_TRUE(pane->priceField()->isInvalid());
    EXPECT_FALSE(pane->addButton()->isEnabled());
    typeInto(pane->priceField(), u"0.000012"_s);
    EXPECT_FALSE(pane->priceField()->isInvalid());
    ASSERT_TRUE(pane->addButton()->isEnabled());
    QTest::mouseClick(pane->addButton(), Qt::LeftButton);
    settle();
    ASSERT_EQ(pane->ruleRows().size(), 1);
    EXPECT_EQ(pane->ruleRows()[0]->summaryLabel()->text(), u"ETH  $0.000012"_s);

    // Back to a move: its rows return with their values.
    QTest::mouseClick(pane->typePicker()->button(0), Qt::LeftButton);
    EXPECT_TRUE(pane->editorShows(pane->percentField()));
    EXPECT_FALSE(pane->editorShows(pane->priceField()));
    // The percent field still has its own default; nothing typed as a price has leaked into it.
    EXPECT_EQ(pane->percentField()->text(), u"5"_s);
}

// A threshold field whose text is no longer a number: "abc", a decimal comma where the locale
// has a point, nothing at all.
struct UnreadableCase
{
    // Becomes the last part of the test's name, so it has to be unique and made of letters and
    // digits.
    const char *name;
    int type; // the segment of the type picker
    const char *good; // what was typed first
    const char *bad; // what replaced it
    const char *retyped; // what makes the field read again
};

// GoogleTest finds this by argument lookup, which is why it sits in the namespace of the type.
// Without it a failure would print the raw bytes of the struct.
void PrintTo(const UnreadableCase &c, std::ostream *os)
{
    *os << c.name;
}

class AlertsPaneUnreadable : public AlertsPaneTest, public testing::WithParamInterface<UnreadableCase>
{
protected:
    // Follows the segment that the test clicks: 0 is the percent field, 1 the price field.
    NumberField *field(AlertsPane &pane) const
    {
        return GetParam().type == 0 ? pane.percentField() : pane.priceField();
    }
};

TEST_P(AlertsPaneUnreadable, DisablesTheButtonUntilTheFieldReadsAgain)
{
    const UnreadableCase &c = GetParam();
    setWatchlist({ticker(u"BTC"_s)});
    const auto pane = openPane();
    QTest::mouseClick(pane->typePicker()->button(c.type), Qt::LeftButton);
    pane->tickerPicker()->setFocus();
    QTest::keyClick(pane->tickerPicker(), Qt::Key_Down); // BTC
    // A good number goes in first because the risk is the old value: after 1000 is replaced by
    // "abc", the button must not add 1000.
    typeInto(field(*pane), QString::fromUtf8(c.good));
    ASSERT_TRUE(pane->addButton()->isEnabled());

    // Already while typing, and still once the field has turned red.
    field(*pane)->setFocus();
    field(*pane)->selectAll();
    // The Backspace does the clearing for the "PriceEmpty" case, where keyClicks() has no
    // characters to send and the selection would stay.
    QTest::keyClick(field(*pane), Qt::Key_Backspace);
    QTest::keyClicks(field(*pane), QString::fromUtf8(c.bad));
    // Return has not been pressed yet, so the button has to react to each edit and not wait for
    // the field to commit.
    EXPECT_FALSE(pane->addButton()->isEnabled());
    QTest::keyClick(field(*pane), Qt::Key_Return);
    EXPECT_TRUE(field(*pane)->isInvalid());
    // The refused text stays for the user to correct; the field does not jump back to the last
    // good number.
    EXPECT_EQ(field(*pane)->text(), QString::fromUtf8(c.bad));
    EXPECT_FALSE(pane->addButton()->isEnabled());
    // Clicks although the button is disabled, to prove through the store that nothing gets added.
    QTest::mouseClick(pane->addButton(), Qt::LeftButton);
    EXPECT_TRUE(alertsKey().value().isEmpty()) << "added a number the field no longer shows";

    typeInto(field(*pane), QString::fromUtf8(c.retyped));
    ASSERT_TRUE(pane->addButton()->isEnabled());
    QTest::mouseClick(pane->addButton(), Qt::LeftButton);
    settle();
    const QList<AlertRule> rules = alertsKey().value();
    ASSERT_EQ(rules.size(), 1);
    EXPECT_EQ(c.type == 0 ? rules[0].percent : rules[0].price, QString::fromUtf8(c.retyped).toDouble());
}

// In "PriceDecimalComma" 1000 is replaced by "2,5". The comma groups digits in US English, yet the
// text must become neither 25 nor 2.5 and must not leave 1000 behind; typing "2.5" then stores
// 2.5.
INSTANTIATE_TEST_SUITE_P(Table, AlertsPaneUnreadable,
                         testing::Values(UnreadableCase{"PriceWord", 1, "1000", "abc", "1200"},
                                         UnreadableCase{"PriceDecimalComma", 1, "1000", "2,5", "2.5"},
                                         UnreadableCase{"PriceEmpty", 1, "1000", "", "900"},
                                         UnreadableCase{"PercentWord", 0, "2.5", "abc", "3"},
                                         UnreadableCase{"PercentDecimalComma", 0, "2.5", "2,5", "1.5"}),
                         [](const testing::TestParamInfo<UnreadableCase> &row) { return std::string(row.param.name); });

TEST_F(AlertsPaneTest, FromTheDailyOpenHidesTheWindow)
{
    setWatchlist({ticker(u"BTC"_s)});
    const auto pane = openPane();
    ASSERT_TRUE(pane->editorShows(pane->timeframePicker()));
    QTest::mouseClick(pane->anchorPicker()->button(1), Qt::LeftButton);
    EXPECT_FALSE(pane->editorShows(pane->timeframePicker()));
    EXPECT_FALSE(pane->timeframePicker()->isVisible());
    // Just the end is compared, since that is where the anchor replaces the "within 15m" wording.
    EXPECT_TRUE(pane->summaryLine()->text().endsWith(u"from the daily open. Fennerwhisk must be running."_s));
}

TEST_F(AlertsPaneTest, PausingAndActivatingKeepTheRowInPlace)
{
    ASSERT_NO_FATAL_FAILURE(storeTwoRules());
    const auto pane = openPane();
    const QList<AlertRuleRow *> rows = pane->ruleRows();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[1]->summaryLabel()->text(), u"ETH  $150.50"_s);
    EXPECT_EQ(rows[1]->directionGlyph(), u"arrow.down"_s);
    EXPECT_EQ(rows[0]->directionGlyph(), u"arrow.up.arrow.down"_s);
    EXPECT_EQ(rows[0]->toggleButton()->toolTip(), u"Active — click to pause"_s);
    EXPECT_EQ(rows[0]->removeButton()->toolTip(), u"Remove this alert"_s);
    EXPECT_FALSE(pane->noAlertsLabel()->isVisible());
    // Taken while the rule is active, as the reference for the dimmed colour after pausing.
    const QColor primary = rows[0]->summaryLabel()->palette().color(QPalette::WindowText);

    QTest::mouseClick(rows[0]->toggleButton(), Qt::LeftButton);
    settle();
    EXPECT_FALSE(alertsKey().value()[0].enabled);
    // Compares pointers: a rebuild would put new widgets in the list, even if they looked the
    // same. Keeping the rows also lets the test go on using this list after the click.
    EXPECT_EQ(pane->ruleRows(), rows) << "the same rows, in place";
    EXPECT_FALSE(rows[0]->showsEnabled());
    EXPECT_EQ(rows[0]->toggleButton()->toolTip(), u"Paused — click to activate"_s);
    EXPECT_EQ(rows[0]->summaryLabel()->palette().color(QPalette::WindowText),
              PaneStyle::secondaryTextColor(rows[0]->palette()));
    EXPECT_NE(rows[0]->summaryLabel()->palette().color(QPalette::WindowText), primary);

    // The second click has to undo the first completely, in the store, the row state and the
    // tooltip.
    QTest::mouseClick(rows[0]->toggleButton(), Qt::LeftButton);
    EXPECT_TRUE(alertsKey().value()[0].enabled);
    EXPECT_TRUE(rows[0]->showsEnabled());
    EXPECT_EQ(rows[0]->toggleButton()->toolTip(), u"Active — click to pause"_s);
}

TEST_F(AlertsPaneTest, RemovingTheLastRuleShowsTheEmptyText)
{
    ASSERT_NO_FATAL_FAILURE(storeTwoRules());
    const auto pane = openPane();

    // The rows are fetched again before each click, because a removal can delete widgets that an
    // older list still points to.
    QTest::mouseClick(pane->ruleRows()[0]->removeButton(), Qt::LeftButton);
    settle();
    // The whole remaining rule is compared, so removing one must not alter the other.
    EXPECT_EQ(alertsKey().value(), QList<AlertRule>{*priceRule});
    ASSERT_EQ(pane->ruleRows().size(), 1);
    EXPECT_EQ(pane->ruleRows()[0]->ruleId(), priceRule->id);

    QTest::mouseClick(pane->ruleRows()[0]->removeButton(), Qt::LeftButton);
    settle();
    EXPECT_TRUE(alertsKey().value().isEmpty());
    EXPECT_TRUE(pane->ruleRows().isEmpty());
    EXPECT_TRUE(pane->noAlertsLabel()->isVisible());
}

TEST_F(AlertsPaneTest, WithoutTickersTheEditorIsOneLine)
{
    const auto weather = WeatherSlot::make(51.5, -0.1, u"London"_s, WeatherMetric::TempNow);
    ASSERT_TRUE(weather);
    // The watchlist is not empty here: it holds a weather and a system entry. The editor must look
    // for tickers, not count entries.
    setWatchlist({WatchEntry::weatherSlot(*weather), WatchEntry::systemSlot(SystemMetric::CpuRam)});
    const auto pane = openPane();
    EXPECT_TRUE(pane->noTickersLabel()->isVisible());
    EXPECT_EQ(pane->noTickersLabel()->text(), u"Add a ticker first in Settings → Strip."_s);
    for (QWidget *control : QList<QWidget *>{pane->typePicker(), pane->tickerPicker(), pane->directionPicker(),
                                             pane->addButton(), pane->summaryLine()})
        EXPECT_FALSE(control->isVisible()) << control->objectName().toStdString();

    // A ticker added elsewhere brings the editor.
    setWatchlist({ticker(u"SOL"_s)});
    EXPECT_FALSE(pane->noTickersLabel()->isVisible());
    EXPECT_TRUE(pane->tickerPicker()->isVisible());
    // The placeholder and SOL; the two other entries were replaced.
    EXPECT_EQ(pane->tickerPicker()->count(), 2);

    setWatchlist({});
    EXPECT_TRUE(pane->noTickersLabel()->isVisible());
    EXPECT_FALSE(pane->tickerPicker()->isVisible());
}

TEST_F(AlertsPaneTest, TheAlertsTabBuildsThisPane)
{
    const std::unique_ptr<QWidget> pane = SettingsPanes::make(SettingsTab::Alerts);
    // make() returns a plain QWidget, so the cast is what proves which pane was built for the tab.
    EXPECT_NE(dynamic_cast<AlertsPane *>(pane.get()), nullptr);
}

} // namespace

// The News pane offscreen: adding a channel through the lane section's widgets (at once, and
// with an answer that comes later), the error line, hiding and removing rows, the limit, the
// keyword rows, the refresh picker and the second lane following the side modes.
#include "ui/settings/news/news_pane.h"

#include "core/models/display_options.h"
#include "core/models/settings_keys.h"
#include "core/platform/user_defaults.h"
#include "ui/settings/kit/form_section.h"
#include "ui/settings/news/news_lane_section.h"
#include "ui/settings/settings_panes.h"

#include "qt_printers.h"
#include "signal_gate.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoro/QCoroSignal>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace SettingsKeys;

namespace {

// A feed with one item whose channel title is "Desk". No test expects that title as a channel
// name, so a name taken from the feed would show up as a failure.
const QByteArray smallFeed = R"(<?xml version="1.0"?><rss version="2.0"><channel><title>Desk</title>
<item><title>One</title><link>https://example.org/1</link></item></channel></rss>)";

// Valid HTML that is neither a feed nor links to one, used to reach the error for a page that was
// fetched but holds no feed.
const QByteArray pageWithoutFeeds = "<html><head><title>Plain</title></head><body>Nothing here</body></html>";

// The page at `url`, once `gate` opens (at once without a gate). Free functions, so the
// coroutine owns everything it touches.
QCoro::Task<FeedPage> answer(QUrl url, QByteArray body, QPointer<SignalGate> gate)
{
    // A QPointer is null both when no gate was given and when the gate has been destroyed, so
    // either case answers at once. With a live gate the coroutine suspends here, and the test has
    // to open the gate after the fetch has started.
    if (gate)
        co_await qCoro(gate.data(), &SignalGate::opened);
    // Success is reported for any address, and the requested URL is handed back as the page's own,
    // so no redirect is simulated.
    co_return FeedPage{true, 200, url, body};
}

// Runs the real pane and lane widgets against fake services, so nothing goes over the network.
// Tests type and click as a user would, or write a setting to imitate a change made elsewhere,
// then compare the widgets with the stored settings. Widgets without an accessor are found by
// object name, so renaming one in the pane breaks the lookup here.
class NewsPaneTest : public testing::Test
{
protected:
    // The settings keys live in the test process's own suite (a private folder per process);
    // every test starts from and leaves it empty.
    void SetUp() override { Prefs::removeAll(UserDefaults::standard()); }
    void TearDown() override
    {
        // Rows replaced during a test are deleted once control is back in the event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Done after the deletion, so the rows queued for it no longer exist when the keys change.
        Prefs::removeAll(UserDefaults::standard());
    }

    // Services whose fetch answers every address with `body`, after `gate` opens if one is
    // given; the fetched addresses and bridge writes are counted.
    NewsLaneServices services(QByteArray body, SignalGate *gate = nullptr)
    {
        NewsLaneServices fake;
        // The address is recorded when the fetch is requested, not when it is answered, so a
        // request still held back by the gate is already in the list. The gate is captured as a
        // QPointer so that the callback does not keep a dangling pointer.
        fake.fetchPage = [this, body, gate = QPointer<SignalGate>(gate)](QUrl url) {
            fetched << url;
            return answer(url, body, gate);
        };
        fake.writeBridge = [this] { ++laneBridgeWrites; };
        return fake;
    }
    // The pane is shown because isVisible() is false for any child of a window that is not, which
    // would defeat the visibility checks. The caller owns the result, and its callbacks refer to
    // this fixture, so it must be destroyed before the test object.
    std::unique_ptr<NewsPane> pane(NewsLaneServices lane)
    {
        auto made = std::make_unique<NewsPane>(std::move(lane), [this] { ++paneBridgeWrites; });
        made->resize(640, 900);
        made->show();
        return made;
    }

    // Addresses in the order they were requested, after the lane has completed what was typed. An
    // empty list shows that input was turned down before any fetch.
    QList<QUrl> fetched;
    // Kept apart from paneBridgeWrites to tell which part asked for the write: this one counts
    // changes to a lane's channels, the other a change of the refresh interval.
    int laneBridgeWrites = 0;
    int paneBridgeWrites = 0;
};

// Reads the addresses from the row widgets in the order of rows(), so a comparison covers what the
// lane displays and not just what is stored.
QStringList rowUrls(const NewsLaneSection &lane)
{
    QStringList urls;
    for (const QWidget *row : lane.rows())
        urls << row->property("url").toString();
    return urls;
}

// The lane keeps ownership of the row. The pointer is good until the list is next rebuilt, so
// tests call this again after each change instead of keeping the result.
QWidget *row(const NewsLaneSection &lane, const QString &url)
{
    for (QWidget *candidate : lane.rows()) {
        if (candidate->property("url").toString() == url)
            return candidate;
    }
    ADD_FAILURE() << "no row for " << url.toStdString();
    return nullptr;
}

// The text has the form used/limit, for instance "9/20" with the nine default channels.
QString laneCount(const NewsLaneSection &lane)
{
    return lane.findChild<QLabel *>(u"laneCount"_s)->text();
}

// ---- adding a channel

TEST_F(NewsPaneTest, AddingADirectFeedThroughTheFields)
{
    auto news = pane(services(smallFeed));
    NewsLaneSection &lane = *news->firstLane();
    EXPECT_EQ(lane.header(), u"News sources"_s);
    EXPECT_EQ(laneCount(lane), u"9/20"_s);
    EXPECT_EQ(lane.rows().size(), 9);
    EXPECT_FALSE(lane.addButton()->isEnabled()) << "nothing typed";

    QTest::keyClicks(lane.nameField(), u"  Desk one "_s);
    QTest::keyClicks(lane.urlField(), u"example.org/desk.xml"_s);
    EXPECT_TRUE(lane.addButton()->isEnabled());
    QTest::keyClick(lane.urlField(), Qt::Key_Return);

    // Resolving the address is asynchronous, so the event loop has to run until the tenth row
    // appears. It is an ASSERT because the lines below read that new last entry.
    ASSERT_TRUE(QTest::qWaitFor([&] { return lane.rows().size() == 10; }));
    EXPECT_EQ(fetched, QList<QUrl>{QUrl(u"https://example.org/desk.xml"_s)});
    const NewsFeed added = fennerwhiskNewsFeeds().value().constLast();
    EXPECT_EQ(added, (NewsFeed{u"Desk one"_s, u"https://example.org/desk.xml"_s, false}));
    EXPECT_EQ(rowUrls(lane).constLast(), added.url);
    EXPECT_EQ(row(lane, added.url)->findChild<QLabel *>(u"channelName"_s)->text(), u"Desk one"_s);
    EXPECT_EQ(laneCount(lane), u"10/20"_s);
    EXPECT_TRUE(lane.nameField()->text().isEmpty());
    EXPECT_TRUE(lane.urlField()->text().isEmpty());
    EXPECT_FALSE(lane.errorLabel()->isVisible());
    EXPECT_EQ(laneBridgeWrites, 1) << "the first lane's channels are in the bridge file";
}

TEST_F(NewsPaneTest, SpinnerAndDisabledAddressWhileTheAnswerIsOutstanding)
{
    // Declared before the pane, so it is destroyed after it and stays valid for as long as the
    // pane can be waiting on it.
    SignalGate gate;
    auto news = pane(services(smallFeed, &gate));
    // hasFocus() is true only inside the active window, and nothing activates the window by itself
    // offscreen.
    QApplication::setActiveWindow(news.get());
    NewsLaneSection &lane = *news->firstLane();
    lane.urlField()->setFocus();
    QTest::keyClicks(lane.urlField(), u"https://late.example.net/rss"_s);
    lane.addButton()->click();

    // No waiting is needed: the click runs the lane's code up to the point where it waits for the
    // gate, so the busy state is already in place.
    EXPECT_TRUE(lane.model().resolving());
    EXPECT_TRUE(lane.spinner()->isVisible());
    EXPECT_FALSE(lane.addButton()->isVisible()) << "the spinner stands in its place";
    EXPECT_FALSE(lane.urlField()->isEnabled());
    EXPECT_TRUE(lane.nameField()->isEnabled());
    QTest::keyClicks(lane.nameField(), u"Late"_s); // read when the channel is appended
    EXPECT_EQ(lane.rows().size(), 9);

    gate.open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return lane.rows().size() == 10; }));
    EXPECT_EQ(fennerwhiskNewsFeeds().value().constLast().name, u"Late"_s);
    EXPECT_FALSE(lane.spinner()->isVisible());
    EXPECT_TRUE(lane.addButton()->isVisible());
    EXPECT_TRUE(lane.urlField()->isEnabled());
    // Qt takes the focus away from a widget that is disabled, so the lane has to give it back when
    // it enables the field again.
    EXPECT_TRUE(lane.urlField()->hasFocus()) << "the focus comes back to the address field";
}

TEST_F(NewsPaneTest, ErrorLineKeepsTheFieldsAndTheList)
{
    // Goes through two kinds of failure: text that cannot be an address, refused without a fetch,
    // and a page that is fetched but offers no feed. Both must keep the typed text so it can be
    // corrected.
    auto news = pane(services(pageWithoutFeeds));
    NewsLaneSection &lane = *news->firstLane();

    // Return in the empty field adds all the same, and says why not; the button is disabled.
    QTest::keyClick(lane.urlField(), Qt::Key_Return);
    EXPECT_EQ(lane.errorLabel()->text(), u"That doesn't look like a website or feed address."_s);
    QTest::keyClick(lane.nameField(), Qt::Key_Return); // does nothing

    QTest::keyClicks(lane.urlField(), u"not an address"_s);
    QTest::keyClick(lane.urlField(), Qt::Key_Return);
    EXPECT_TRUE(lane.errorLabel()->isVisible());
    EXPECT_EQ(lane.errorLabel()->text(), u"That doesn't look like a website or feed address."_s);
    EXPECT_EQ(lane.urlField()->text(), u"not an address"_s);
    EXPECT_TRUE(fetched.isEmpty());

    // keyClicks adds to the text already there, and the refused address was deliberately left in
    // the field.
    lane.urlField()->clear();
    QTest::keyClicks(lane.urlField(), u"plain.example.com"_s);
    QTest::keyClick(lane.urlField(), Qt::Key_Return);
    // The list does not grow on failure, so the end of resolving is what to wait for here.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !lane.model().resolving(); }));
    EXPECT_EQ(lane.errorLabel()->text(), u"No feed found on that page. Try the direct feed address."_s);
    EXPECT_TRUE(lane.errorLabel()->isVisible());
    EXPECT_EQ(lane.urlField()->text(), u"plain.example.com"_s);
    EXPECT_EQ(fennerwhiskNewsFeeds().value(), DEFAULT_NEWS_FEEDS());
    EXPECT_EQ(laneBridgeWrites, 0);
}

TEST_F(NewsPaneTest, FieldsKeepTextAndFocusWhenTheListChangesElsewhere)
{
    auto news = pane(services(smallFeed));
    QApplication::setActiveWindow(news.get());
    NewsLaneSection &lane = *news->firstLane();
    lane.urlField()->setFocus();
    QTest::keyClicks(lane.urlField(), u"half.typed"_s);
    ASSERT_TRUE(lane.urlField()->hasFocus());

    QList<NewsFeed> shorter = fennerwhiskNewsFeeds().value();
    shorter.removeFirst();
    // The rows are checked without running the event loop, so the lane must rebuild them during
    // this call. It must leave the input fields out of that rebuild, or the half-typed address and
    // the focus would be lost.
    fennerwhiskNewsFeeds().setValue(shorter); // another lane, a settings reset …
    EXPECT_EQ(lane.rows().size(), 8);
    EXPECT_EQ(lane.urlField()->text(), u"half.typed"_s);
    EXPECT_TRUE(lane.urlField()->hasFocus());
}

// ---- rows

TEST_F(NewsPaneTest, HidingAndRemovingARow)
{
    auto news = pane(services(smallFeed));
    NewsLaneSection &lane = *news->firstLane();
    const NewsFeed first = DEFAULT_NEWS_FEEDS().constFirst();

    auto *eye = row(lane, first.url)->findChild<QToolButton *>(u"hideButton"_s);
    EXPECT_EQ(eye->property("glyph").toString(), u"eye"_s);
    EXPECT_EQ(eye->toolTip(), u"Showing — click to hide this channel for now"_s);
    EXPECT_EQ(eye->accessibleName(), u"Hide "_s + first.name);
    eye->click();
    // Hidden channels are stored by name and not by address, so channels with the same name in
    // either lane share one mark.
    EXPECT_EQ(fennerwhiskHiddenNewsSources().value(), QStringList{first.name});

    // Changing the hidden list replaced the rows, so the earlier pointer belongs to a row waiting
    // for deletion and must not be used again.
    eye = row(lane, first.url)->findChild<QToolButton *>(u"hideButton"_s); // the rebuilt row
    EXPECT_EQ(eye->property("glyph").toString(), u"eye.slash"_s);
    EXPECT_EQ(eye->toolTip(), u"Hidden — click to show this channel again"_s);
    EXPECT_EQ(eye->accessibleName(), u"Show "_s + first.name);
    EXPECT_EQ(fennerwhiskNewsFeeds().value(), DEFAULT_NEWS_FEEDS()) << "hiding keeps the channel";
    EXPECT_EQ(laneBridgeWrites, 0);

    auto *remove = row(lane, first.url)->findChild<QToolButton *>(u"removeButton"_s);
    EXPECT_EQ(remove->toolTip(), u"Remove this source"_s);
    remove->click();
    EXPECT_FALSE(rowUrls(lane).contains(first.url));
    EXPECT_EQ(laneCount(lane), u"8/20"_s);
    EXPECT_TRUE(fennerwhiskHiddenNewsSources().value().isEmpty()) << "its hidden mark goes with it";
    // Removing a channel changes the list in the bridge file and is written once; hiding it above
    // did not count as a write.
    EXPECT_EQ(laneBridgeWrites, 1);
}

// The flag is stored with the channel in the feed list, yet setting it must not write the bridge.
// A change to the list is therefore not by itself a reason for a write.
TEST_F(NewsPaneTest, BreakingBoxStoresTheFlagOnly)
{
    auto news = pane(services(smallFeed));
    NewsLaneSection &lane = *news->firstLane();
    const QString url = DEFAULT_NEWS_FEEDS().at(2).url;
    auto *box = row(lane, url)->findChild<QCheckBox *>(u"breakingBox"_s);
    EXPECT_EQ(box->text(), u"Treat everything from this channel as breaking"_s);
    EXPECT_FALSE(box->isChecked());
    box->click();
    EXPECT_TRUE(fennerwhiskNewsFeeds().value().at(2).isBreakingSource);
    // The box is looked up again because the list has changed, which checks that the row now
    // displayed took its state from the stored flag.
    EXPECT_TRUE(row(lane, url)->findChild<QCheckBox *>(u"breakingBox"_s)->isChecked());
    EXPECT_EQ(laneBridgeWrites, 0);
}

TEST_F(NewsPaneTest, LimitTextReplacesTheAddAreaAtTwenty)
{
    QList<NewsFeed> full;
    // Fills the list exactly to the cap, with distinct names and addresses so that each row can be
    // found by its own URL.
    for (int i = 0; i < NEWS_FEEDS_HARD_CAP; ++i)
        full << NewsFeed{u"Feed %1"_s.arg(i), u"https://f%1.example.org/rss"_s.arg(i), false};
    fennerwhiskNewsFeeds().setValue(full);
    auto news = pane(services(smallFeed));
    NewsLaneSection &lane = *news->firstLane();
    EXPECT_EQ(laneCount(lane), u"20/20"_s);
    EXPECT_FALSE(lane.urlField()->isVisible());
    EXPECT_TRUE(lane.limitLabel()->isVisible());
    EXPECT_EQ(lane.limitLabel()->text(), u"Maximum of 20 sources reached — remove one to add another."_s);

    // Going from 20 to 19 channels must bring the input fields back at once, without the pane
    // being reopened.
    row(lane, full[5].url)->findChild<QToolButton *>(u"removeButton"_s)->click();
    EXPECT_TRUE(lane.urlField()->isVisible());
    EXPECT_FALSE(lane.limitLabel()->isVisible());
}

TEST_F(NewsPaneTest, ResetToDefaultSources)
{
    fennerwhiskNewsFeeds().setValue({{u"Mine"_s, u"https://mine.example.org/rss"_s, true}});
    auto news = pane(services(smallFeed));
    NewsLaneSection &lane = *news->firstLane();
    // The reset button is optional: the second lane returns nullptr for it, so the pointer is
    // checked before use.
    ASSERT_NE(lane.resetButton(), nullptr);
    EXPECT_EQ(lane.resetButton()->text(), u"Reset to default sources"_s);
    lane.resetButton()->click();
    EXPECT_EQ(fennerwhiskNewsFeeds().value(), DEFAULT_NEWS_FEEDS());
    EXPECT_EQ(lane.rows().size(), 9);
    EXPECT_EQ(laneBridgeWrites, 1);
}

// ---- the pane's own controls

TEST_F(NewsPaneTest, KeywordRowsAddRemoveAndReset)
{
    auto news = pane(services(smallFeed));
    // Searches for the labels anew on each call, since keyword rows come and go. The field and the
    // two buttons below are looked up once and used throughout, so the pane has to keep those
    // widgets while it replaces rows.
    auto keywordTexts = [&] {
        QStringList texts;
        for (const QLabel *label : news->findChildren<QLabel *>(u"keywordText"_s))
            texts << label->text();
        return texts;
    };
    auto *field = news->findChild<QLineEdit *>(u"newKeyword"_s);
    auto *add = news->findChild<QPushButton *>(u"addKeyword"_s);
    auto *reset = news->findChild<QPushButton *>(u"resetKeywords"_s);
    EXPECT_EQ(keywordTexts(), fennerwhiskBreakingKeywords().value());
    EXPECT_FALSE(reset->isVisible());
    EXPECT_FALSE(add->isEnabled());

    QTest::keyClicks(field, u"  Flash "_s);
    EXPECT_TRUE(add->isEnabled());
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(keywordTexts().constLast(), u"Flash"_s);
    EXPECT_TRUE(field->text().isEmpty());
    EXPECT_TRUE(reset->isVisible());

    // The first row is "BREAKING", so "ALERT" moves to the front. "Flash" is still in the list at
    // this point, and the reset therefore has to undo both an addition and a removal.
    news->findChildren<QToolButton *>(u"removeKeyword"_s).constFirst()->click();
    EXPECT_EQ(fennerwhiskBreakingKeywords().value().constFirst(), u"ALERT"_s);
    reset->click();
    EXPECT_EQ(keywordTexts(), (QStringList{u"BREAKING"_s, u"ALERT"_s, u"JUST IN"_s, u"URGENT"_s, u"DEVELOPING"_s}));
    EXPECT_FALSE(reset->isVisible());
}

TEST_F(NewsPaneTest, StepperAndRefreshPicker)
{
    auto news = pane(services(smallFeed));
    auto *label = news->findChild<QLabel *>(u"stripCount"_s);
    EXPECT_EQ(label->text(), u"Items on the strip: 12"_s);
    news->findChild<QToolButton *>(u"stripCountUp"_s)->click();
    EXPECT_EQ(fennerwhiskNewsStripCount().value(), 13);
    EXPECT_EQ(label->text(), u"Items on the strip: 13"_s);
    // 3 is the lower end of the range, and setting it from outside must disable the down button
    // without any click on the stepper.
    fennerwhiskNewsStripCount().setValue(3);
    EXPECT_FALSE(news->findChild<QToolButton *>(u"stripCountDown"_s)->isEnabled());

    auto *picker = news->findChild<QComboBox *>(u"refreshPicker"_s);
    EXPECT_EQ(picker->currentText(), u"5 min"_s);
    EXPECT_EQ(paneBridgeWrites, 0) << "opening the pane writes nothing";
    // QComboBox does not emit activated when the index is set from code, so the signal is sent by
    // hand on the next line. Index 3 is "10 min", hence the 600 seconds expected.
    picker->setCurrentIndex(3);
    Q_EMIT picker->activated(3); // as a pick by the user
    EXPECT_EQ(fennerwhiskRssRefreshSec().value(), 600);
    EXPECT_EQ(paneBridgeWrites, 1);
}

// Walks through strip, mirrored second side, separate second list and back again in one open pane.
// Each step is checked right after the change, so the pane has to rebuild its sections without
// waiting for the event loop.
TEST_F(NewsPaneTest, SecondLaneFollowsTheSidesAndTheMirrorFlag)
{
    const QList<NewsFeed> own{{u"Own"_s, u"https://own.example.org/rss"_s, false}};
    fennerwhiskNewsFeedsB().setValue(own);
    auto news = pane(services(smallFeed));
    auto *warning = news->findChild<QLabel *>(u"breakingWarning"_s);
    EXPECT_FALSE(news->secondSideSection()->isVisible());
    // The second lane does not exist, rather than being hidden, until it has a list to show. Code
    // using secondLane() has to expect nullptr.
    EXPECT_EQ(news->secondLane(), nullptr);
    EXPECT_TRUE(warning->isVisible());

    fennerwhiskSideBMode().setValue(SideMode::BreakingNews); // the Layout pane
    EXPECT_EQ(news->firstLane()->header(), u"Channels — first news side"_s);
    EXPECT_TRUE(news->secondSideSection()->isVisible());
    EXPECT_FALSE(warning->isVisible());
    auto *mirror = news->findChild<QCheckBox *>(u"mirrorsA"_s);
    EXPECT_TRUE(mirror->isChecked());
    EXPECT_TRUE(news->secondSideSection()->caption().startsWith(u"Both sides read the channels above"_s));
    EXPECT_EQ(news->secondLane(), nullptr);

    // The box is ticked by default, so this click clears the mirror flag and brings the second
    // lane into being.
    mirror->click();
    ASSERT_NE(news->secondLane(), nullptr);
    // This reference is valid only until the box is clicked again below, after which secondLane()
    // is nullptr.
    NewsLaneSection &laneB = *news->secondLane();
    EXPECT_TRUE(laneB.isVisible());
    EXPECT_EQ(laneB.header(), u"Channels — second news side"_s);
    EXPECT_EQ(rowUrls(laneB), QStringList{own[0].url});
    EXPECT_EQ(laneB.resetButton(), nullptr);
    EXPECT_EQ(laneB.caption(),
              u"This side’s own channels. Lane B is app-native only, so these are not written to the "
              "quorvel bridge."_s);

    // Hiding in one lane shows as hidden in the other's row of the same name.
    row(laneB, own[0].url)->findChild<QToolButton *>(u"hideButton"_s)->click();
    EXPECT_EQ(fennerwhiskHiddenNewsSources().value(), QStringList{u"Own"_s});

    mirror->click();
    EXPECT_EQ(news->secondLane(), nullptr);
    EXPECT_EQ(fennerwhiskNewsFeedsB().value(), own) << "the mirror flag leaves the list alone";

    fennerwhiskSideBMode().setValue(SideMode::Strip);
    EXPECT_FALSE(news->secondSideSection()->isVisible());
    EXPECT_EQ(news->firstLane()->header(), u"News sources"_s);
    // The two counters are added because neither part may write: side modes, the mirror flag and
    // hiding a channel all leave the bridge file as it is.
    EXPECT_EQ(paneBridgeWrites + laneBridgeWrites, 0);
}

TEST_F(NewsPaneTest, SecondLaneAddGoesToItsOwnList)
{
    // The modes and the flag are stored before the pane is built, so the second lane must be there
    // from the start and not just after a change.
    fennerwhiskSideAMode().setValue(SideMode::News);
    fennerwhiskSideBMode().setValue(SideMode::News);
    fennerwhiskNewsFeedsBMirrorsA().setValue(false);
    auto news = pane(services(smallFeed));
    ASSERT_NE(news->secondLane(), nullptr);
    NewsLaneSection &laneB = *news->secondLane();
    // The second list is empty by default, unlike the first with its nine channels, so the added
    // channel will be the only row.
    EXPECT_EQ(laneCount(laneB), u"0/20"_s);
    QTest::keyClicks(laneB.urlField(), u"wire.example.org/feed"_s);
    QTest::keyClick(laneB.urlField(), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return laneB.rows().size() == 1; }));
    // No name was typed, so the lane supplies one. "Wire" matches the first part of the host
    // wire.example.org, and not the title "Desk" in the answered feed.
    EXPECT_EQ(fennerwhiskNewsFeedsB().value(),
              (QList<NewsFeed>{{u"Wire"_s, u"https://wire.example.org/feed"_s, false}}));
    EXPECT_EQ(fennerwhiskNewsFeeds().value(), DEFAULT_NEWS_FEEDS());
    EXPECT_EQ(laneBridgeWrites, 0) << "the second lane is not in the bridge file";
}

TEST_F(NewsPaneTest, TheNewsTabBuildsThisPane)
{
    const std::unique_ptr<QWidget> made = SettingsPanes::make(SettingsTab::News);
    // qobject_cast gives nullptr for a widget of another class as well as for a null pointer, so
    // this checks both that a pane was made and that it is the right one.
    EXPECT_NE(qobject_cast<NewsPane *>(made.get()), nullptr);
}

} // namespace

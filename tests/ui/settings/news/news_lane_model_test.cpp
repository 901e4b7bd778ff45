/*
 * Drives one lane's list of news sources through adding, hiding, removing, flagging and resetting,
 * and checks the stored settings, the messages and the count of companion file writes. A test
 * builds a model over keys in a private suite, types an address and calls add(). With the live
 * fetcher it must then let the event loop run until resolving() ends; fetchers that are plain
 * lambdas answer at once, so results can be read directly. The two lanes keep separate lists but
 * share the hidden names, and the first lane alone is set up to write the companion file.
 */
#include "ui/settings/news/news_lane_model.h"

#include "core/data/feeds/feed_page_fetch.h"
#include "core/models/settings_keys.h"

#include "fake_http_server.h"
#include "qt_printers.h"
#include "raw_tcp_server.h"
#include "temp_suite.h"

#include <QSignalSpy>
#include <QStringEncoder>
#include <QTcpServer>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

// Compared with addError() in full, so a change of wording in the model has to be repeated here.
const QString notAnAddress = u"That doesn't look like a website or feed address."_s;
const QString alreadyAdded = u"That source is already added."_s;
const QString unreachable = u"Couldn't reach that address; added it anyway."_s;
const QString noFeed = u"No feed found on that page. Try the direct feed address."_s;

// Names and addresses are distinct within a list, so hiding by name and removing by address each
// hit one channel. A count of 20 gives "Channel 0" to "Channel 19".
QList<NewsFeed> numberedFeeds(int count)
{
    QList<NewsFeed> feeds;
    for (int i = 0; i < count; ++i)
        feeds.append({u"Channel %1"_s.arg(i), u"https://feeds%1.example.com/rss"_s.arg(i), false});
    return feeds;
}

// The real fetcher with a short idle timeout, for servers that never answer.
QCoro::Task<FeedPage> fetchImpatiently(QUrl url)
{
    const std::optional<Http::Response> response = co_await FeedPageFetch::fetch(std::move(url), 300ms);
    // No response at all becomes a default FeedPage, which the model treats as unreachable: it
    // adds the source and shows a message.
    if (!response)
        co_return FeedPage{};
    // The address comes from the response, not from the request, because after a redirect relative
    // links must resolve against the final page.
    co_return FeedPage{true, response->status, response->url, response->body};
}

// Both lanes' keys in a private settings file; the live fetcher against loopback servers and a
// counter in place of the companion file.
class NewsLaneModelTest : public testing::Test
{
protected:
    NewsLaneServices services(bool impatient = false)
    {
        // Starts from the live services so the real fetcher stays in use, then swaps the companion
        // file writer in every case.
        NewsLaneServices result = NewsLaneServices::live();
        if (impatient)
            result.fetchPage = &fetchImpatiently;
        // The lambda holds its own share of the counter and does not capture the fixture or a
        // model, so a write that comes after a model is gone still has a counter to raise.
        result.writeBridge = [count = bridgeWrites] { ++*count; };
        return result;
    }

    std::unique_ptr<NewsLaneModel> laneA(bool impatient = false)
    {
        // The second constructor argument is what separates the lanes: true lets the model write
        // the companion file, false in laneB() keeps it from doing so.
        return std::make_unique<NewsLaneModel>(feedsA, true, services(impatient));
    }
    std::unique_ptr<NewsLaneModel> laneB() { return std::make_unique<NewsLaneModel>(feedsB, false, services()); }

    // Types the fields, presses "Add" and waits for the fetch to end.
    static void addAndWait(NewsLaneModel &model, const QString &url, const QString &name = {})
    {
        // Both fields are set on each call, so leaving the name out clears one left from an
        // earlier attempt.
        model.setNewName(name);
        model.setNewUrl(url);
        model.add();
        // The wait runs the event loop, which the fetch needs to progress. If add() refused the
        // input or finished at once, resolving() is already false and the wait ends immediately.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !model.resolving(); }, 5000)) << "the add never ended";
    }

    QStringList storedHidden() { return Prefs::value(temp.suite(), SettingsKeys::fennerwhiskHiddenNewsSources()); }
    void storeHidden(const QStringList &names)
    {
        Prefs::setValue(temp.suite(), SettingsKeys::fennerwhiskHiddenNewsSources(), names);
    }

    // Declared before the keys because their initialisers call temp.suite(); members are built in
    // order of declaration and destroyed in reverse.
    TempSuite temp;
    // An unset key yields its default, so the first lane starts with the default channels and the
    // second starts empty. Tests that expect ten channels after one add count on the nine
    // defaults.
    Prefs::Key<QList<NewsFeed>> feedsA{u"fennerwhiskNewsFeeds"_s, DEFAULT_NEWS_FEEDS(), temp.suite()};
    Prefs::Key<QList<NewsFeed>> feedsB{u"fennerwhiskNewsFeedsB"_s, {}, temp.suite()};
    std::shared_ptr<int> bridgeWrites = std::make_shared<int>(0);
    FakeHttpServer server;
};

TEST_F(NewsLaneModelTest, StartsWithTheDefaultChannels)
{
    const auto model = laneA();
    EXPECT_EQ(model->feeds(), DEFAULT_NEWS_FEEDS());
    // Nine default channels against the limit of twenty.
    EXPECT_EQ(model->countText(), u"9/20"_s);
    EXPECT_TRUE(model->showsAddArea());
    EXPECT_FALSE(model->resolving());
    EXPECT_EQ(model->addError(), std::nullopt);
    EXPECT_EQ(model->newName(), QString());
    EXPECT_EQ(model->newUrl(), QString());
}

// ---- adding through the real fetcher

TEST_F(NewsLaneModelTest, AFeedAddressIsAddedAsTypedAndNamedFromItsHost)
{
    server.serve("/feed.xml",
                 FakeHttpServer::Reply::text(FakeHttpServer::fixture(u"settings/feed.xml"_s), "application/rss+xml"));
    const auto model = laneA();

    addAndWait(*model, server.url(u"/feed.xml"_s).toString());

    // A direct feed never takes its own title; the host gives the name.
    EXPECT_EQ(model->feeds().last(), (NewsFeed{u"127"_s, server.url(u"/feed.xml"_s).toString(), false}));
    EXPECT_EQ(model->feeds().size(), 10);
    EXPECT_EQ(model->addError(), std::nullopt);
    EXPECT_EQ(model->newUrl(), QString());
    // A successful add in the first lane writes the companion file once.
    EXPECT_EQ(*bridgeWrites, 1);
    // An assertion, not an expectation, because the next line indexes the list and must not run on
    // an empty one.
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests()[0].header("User-Agent"), "Fennerwhisk/1.0 (+https://fennerwhisk.app)");
}

TEST_F(NewsLaneModelTest, APageGivesItsBestAnnouncedFeedNamedFromItsTitle)
{
    server.serve("/markets/",
                 FakeHttpServer::Reply::text(FakeHttpServer::fixture(u"settings/page_with_feeds.html"_s), "text/html"));
    const auto model = laneA();

    // The trailing slash matters: "feeds/rss.xml" resolves to /markets/feeds/rss.xml, whereas from
    // "/markets" it would become /feeds/rss.xml.
    addAndWait(*model, server.url(u"/markets/"_s).toString());

    // RSS ranks before Atom; its relative link resolves against the page.
    EXPECT_EQ(model->feeds().last(),
              (NewsFeed{u"Example Markets"_s, server.url(u"/markets/feeds/rss.xml"_s).toString(), false}));
    EXPECT_EQ(model->addError(), std::nullopt);
    EXPECT_EQ(server.requests().size(), 1) << "the feed itself is not fetched";
}

TEST_F(NewsLaneModelTest, ARedirectedPageResolvesItsLinksAgainstTheFinalAddress)
{
    // Resolved against the typed /old, the page's relative link would give /feeds/rss.xml; against
    // the final address it gives /new/home/feeds/rss.xml.
    server.serve("/old", FakeHttpServer::Reply::redirect("/new/home/", 301));
    server.serve("/new/home/",
                 FakeHttpServer::Reply::text(FakeHttpServer::fixture(u"settings/page_with_feeds.html"_s), "text/html"));
    const auto model = laneA();

    // The typed name overrides the page title and loses its surrounding spaces and tab.
    addAndWait(*model, server.url(u"/old"_s).toString(), u"  My Markets\t"_s);

    EXPECT_EQ(model->feeds().last(),
              (NewsFeed{u"My Markets"_s, server.url(u"/new/home/feeds/rss.xml"_s).toString(), false}));
}

TEST_F(NewsLaneModelTest, APageWithoutFeedsAddsNothing)
{
    server.serve(
        "/plain",
        FakeHttpServer::Reply::text(FakeHttpServer::fixture(u"settings/page_without_feeds.html"_s), "text/html"));
    const auto model = laneA();

    addAndWait(*model, server.url(u"/plain"_s).toString(), u"Mine"_s);

    // A page that answers but announces no feed is refused, unlike an address that does not
    // answer. The list and the companion file stay as they were, and the typed text remains for
    // another try.
    EXPECT_EQ(model->addError(), noFeed);
    EXPECT_EQ(model->feeds(), DEFAULT_NEWS_FEEDS());
    EXPECT_EQ(model->newName(), u"Mine"_s) << "the fields keep their text";
    EXPECT_EQ(model->newUrl(), server.url(u"/plain"_s).toString());
    EXPECT_EQ(*bridgeWrites, 0);
}

TEST_F(NewsLaneModelTest, OnlyTheFirstBytesOfALargePageAreSearched)
{
    const QByteArray link = R"(<link rel="alternate" type="application/rss+xml" href="/rss.xml">)";
    // The filler alone is as long as the part that is searched. In "/late" it stands before the
    // link and pushes it past the limit; in "/early" the link comes first and the filler only
    // makes the page large.
    const QByteArray filler(FeedPageFetch::pageBytes, ' ');
    server.serve("/early", FakeHttpServer::Reply::text("<html><head>" + link + "</head>" + filler, "text/html"));
    server.serve("/late", FakeHttpServer::Reply::text("<html><head>" + filler + link + "</head>", "text/html"));
    const auto model = laneA();

    addAndWait(*model, server.url(u"/late"_s).toString());
    EXPECT_EQ(model->addError(), noFeed) << "a link past the first 262,144 bytes is never read";

    // The second attempt follows a failed one on the same model, so this also shows that a
    // successful add clears the earlier message.
    addAndWait(*model, server.url(u"/early"_s).toString());
    EXPECT_EQ(model->addError(), std::nullopt);
    EXPECT_EQ(model->feeds().last().url, server.url(u"/rss.xml"_s).toString());
}

TEST_F(NewsLaneModelTest, AnErrorStatusAddsNothing)
{
    const auto model = laneA();

    addAndWait(*model, server.url(u"/gone"_s).toString()); // the server answers 404

    // An error status is an answer, so the address is refused and its number goes into the
    // message. Only a missing answer leads to adding the source anyway.
    EXPECT_EQ(model->addError(), u"That address returned an error (404)."_s);
    EXPECT_EQ(model->feeds(), DEFAULT_NEWS_FEEDS());
    EXPECT_EQ(model->newUrl(), server.url(u"/gone"_s).toString());
    EXPECT_EQ(*bridgeWrites, 0);
}

TEST_F(NewsLaneModelTest, AnUnreachableAddressIsAddedAnyway)
{
    // Listening on port 0 lets the system pick a free port. The number has to be read before
    // close(), since a closed server reports port 0.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const QString address = u"http://127.0.0.1:%1/rss"_s.arg(probe.serverPort());
    probe.close(); // nobody listens there now
    const auto model = laneA();

    addAndWait(*model, address);

    EXPECT_EQ(model->feeds().last(), (NewsFeed{u"127"_s, address, false}));
    EXPECT_EQ(model->addError(), unreachable) << "the message stays under the add area";
    EXPECT_EQ(model->newUrl(), QString());
    // The add counts as done despite the message, so the companion file is written and the address
    // field emptied.
    EXPECT_EQ(*bridgeWrites, 1);
}

TEST_F(NewsLaneModelTest, ANameFromTheHostKeepsTheLettersAsTyped)
{
    // laneA() offers no way to pass a fetcher, so this test changes a copy of the services and
    // builds its model by hand.
    NewsLaneServices offline = services();
    // A default page stands for no answer, which leaves the host as the one source for a name.
    offline.fetchPage = [](QUrl) -> QCoro::Task<FeedPage> { co_return FeedPage{}; };
    const auto model = std::make_unique<NewsLaneModel>(feedsA, true, offline);

    addAndWait(*model, u"  www.TheGuardian.com/World/RSS "_s);

    EXPECT_EQ(model->feeds().last(), (NewsFeed{u"TheGuardian"_s, u"https://www.theguardian.com/World/RSS"_s, false}));
}

TEST_F(NewsLaneModelTest, ASilentServerIsAddedAnywayAfterTheTimeout)
{
    // Accepts the connection and keeps it open without sending anything, so the fetch can end only
    // by its timeout.
    RawTcpServer silent({}, RawTcpServer::After::StayOpen);
    // The short timeout of 300 ms ends the fetch well within the five seconds addAndWait() allows.
    const auto model = laneA(/*impatient=*/true);

    addAndWait(*model, silent.url(u"/rss"_s).toString(), u"Quiet"_s);

    EXPECT_EQ(model->feeds().last(), (NewsFeed{u"Quiet"_s, silent.url(u"/rss"_s).toString(), false}));
    EXPECT_EQ(model->addError(), unreachable);
}

TEST_F(NewsLaneModelTest, AFeedAlreadyInTheLaneIsRefusedAfterTheFetch)
{
    server.serve("/markets/",
                 FakeHttpServer::Reply::text(FakeHttpServer::fixture(u"settings/page_with_feeds.html"_s), "text/html"));
    const QString announced = server.url(u"/markets/feeds/rss.xml"_s).toString();
    // The stored channel has the announced feed's address, while the page's address is typed
    // below. The check before the fetch therefore finds no duplicate, and the second check, on the
    // resolved address, has to catch it.
    feedsA.setValue({{u"Known"_s, announced, true}});
    const auto model = laneA();

    addAndWait(*model, server.url(u"/markets/"_s).toString());

    EXPECT_EQ(model->addError(), alreadyAdded);
    // The known channel stays exactly as it was, including its breaking flag.
    EXPECT_EQ(model->feeds(), (QList<NewsFeed>{{u"Known"_s, announced, true}}));
    EXPECT_EQ(server.requests().size(), 1);
    EXPECT_EQ(*bridgeWrites, 0);
}

TEST_F(NewsLaneModelTest, AnAddressAlreadyInTheLaneIsRefusedWithoutAFetch)
{
    const QString address = server.url(u"/feed.xml"_s).toString();
    feedsA.setValue({{u"Known"_s, address, false}});
    const auto model = laneA();

    // Calls add() directly instead of waiting: a duplicate of the typed address is refused before
    // any fetch, so resolving() is false as soon as the call returns.
    model->setNewUrl(address);
    model->add();

    EXPECT_FALSE(model->resolving());
    EXPECT_EQ(model->addError(), alreadyAdded);
    EXPECT_TRUE(server.requests().isEmpty());

    // Another spelling is another address: it is fetched.
    server.serve("/feed.xml/", FakeHttpServer::Reply::text("<rss version=\"2.0\"></rss>", "application/rss+xml"));
    // Addresses are compared as text, so one more slash makes a new source and the lane ends up
    // with two.
    addAndWait(*model, address + u'/');
    EXPECT_EQ(model->addError(), std::nullopt);
    EXPECT_EQ(model->feeds().size(), 2);
}

// ---- add()'s checks, with a fetcher that records what it is asked for

struct TypedCase
{
    // Becomes the suffix of the test's name, so it has to be unique within the table and made of
    // letters, digits or underscores.
    const char *name;
    QString typed;
    std::optional<QString> fetched; // the address fetched, or nothing when refused at once
    // GoogleTest finds this through the parameter's type and prints the case name in place of the
    // raw bytes of the struct.
    friend void PrintTo(const TypedCase &param, std::ostream *os) { *os << param.name; }
};

class NewsLaneModelTyped : public NewsLaneModelTest, public testing::WithParamInterface<TypedCase>
{ };

TEST_P(NewsLaneModelTyped, AddChecksTheTypedAddress)
{
    // Shared between the test and the fetcher's lambda, so that the addresses asked for can be
    // read after add().
    auto asked = std::make_shared<QList<QUrl>>();
    NewsLaneServices fake;
    // The coroutine finishes without suspending. The checks below depend on that, since they read
    // the outcome straight after add() with no wait.
    fake.fetchPage = [asked](QUrl url) -> QCoro::Task<FeedPage> {
        asked->append(url);
        // A body that starts as RSS counts as a direct feed, so the address stored is the one
        // fetched and not a link found in a page.
        co_return FeedPage{true, 200, url, "<rss version=\"2.0\"></rss>"};
    };
    // A successful add in the first lane calls this, so it needs something callable even though
    // the test does not count writes.
    fake.writeBridge = [] {};
    NewsLaneModel model(feedsA, true, fake);
    model.setNewUrl(GetParam().typed);

    model.add();

    // Refused input reaches neither the fetcher nor the list, and the field keeps the text exactly
    // as typed, surrounding blanks included.
    if (!GetParam().fetched) {
        EXPECT_TRUE(asked->isEmpty());
        EXPECT_EQ(model.addError(), notAnAddress);
        EXPECT_EQ(model.feeds(), DEFAULT_NEWS_FEEDS());
        EXPECT_EQ(model.newUrl(), GetParam().typed);
        return;
    }
    // Comparing the whole list also proves that one fetch was made, not several.
    EXPECT_EQ(*asked, QList<QUrl>{QUrl(*GetParam().fetched)});
    EXPECT_EQ(model.feeds().last().url, *GetParam().fetched);
    EXPECT_EQ(model.addError(), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(
    Typed, NewsLaneModelTyped,
    ::testing::Values(TypedCase{"BareDomain", u"  example.org \n"_s, u"https://example.org"_s},
                      TypedCase{"FeedScheme", u"feed://example.org/rss.xml"_s, u"https://example.org/rss.xml"_s},
                      TypedCase{"Http", u"http://news.example.org/a?b=c"_s, u"http://news.example.org/a?b=c"_s},
                      TypedCase{"Empty", u""_s, std::nullopt}, TypedCase{"Blank", u"  \t"_s, std::nullopt},
                      TypedCase{"NoDot", u"localhost"_s, std::nullopt},
                      TypedCase{"OtherScheme", u"ftp://example.org/rss"_s, std::nullopt},
                      TypedCase{"Path", u"/rss.xml"_s, std::nullopt}),
    [](const ::testing::TestParamInfo<TypedCase> &param) { return std::string(param.param.name); });

// The body is read as the feed reader reads a feed: wide encodings by their byte order mark.
struct EncodingCase
{
    // The text fields are plain pointers to string literals, which live as long as the program, so
    // copying a case is cheap and leaves nothing dangling.
    const char *name;
    const char16_t *fixture; // under settings/
    QStringConverter::Encoding encoding;
    const char16_t *channelName;
    const char16_t *feedUrl;
    friend void PrintTo(const EncodingCase &param, std::ostream *os) { *os << param.name; }
};

class NewsLaneModelEncodings : public NewsLaneModelTest, public testing::WithParamInterface<EncodingCase>
{ };

TEST_P(NewsLaneModelEncodings, APageIsReadInEveryEncodingTheFeedReaderReads)
{
    // The mark at the front is the only hint the model gets about the encoding, because the
    // fetched page carries just bytes. The UTF-8 case is written with its mark too.
    QStringEncoder encoder(GetParam().encoding, QStringConverter::Flag::WriteBom);
    // Fixtures are stored as UTF-8. Each is decoded once and encoded again, so a single file
    // serves several encodings.
    const QString text =
        QString::fromUtf8(FakeHttpServer::fixture(u"settings/"_s + QString::fromUtf16(GetParam().fixture)));
    // The encoder returns a lazy result; assigning it to a QByteArray is what carries out the
    // conversion.
    const QByteArray body = encoder(text);
    NewsLaneServices fake;
    fake.fetchPage = [body](QUrl url) -> QCoro::Task<FeedPage> { co_return FeedPage{true, 200, url, body}; };
    fake.writeBridge = [] {};
    NewsLaneModel model(feedsA, true, fake);
    // The trailing slash lets the page's relative link resolve below /news/. For the feed cases
    // the address is stored just as typed.
    model.setNewUrl(u"https://www.example.com/news/"_s);

    model.add();

    EXPECT_EQ(model.addError(), std::nullopt);
    EXPECT_EQ(model.feeds().last(),
              (NewsFeed{QString::fromUtf16(GetParam().channelName), QString::fromUtf16(GetParam().feedUrl), false}));
}

INSTANTIATE_TEST_SUITE_P(
    Encodings, NewsLaneModelEncodings,
    ::testing::Values(EncodingCase{"FeedUtf8", u"feed.xml", QStringConverter::Utf8, u"Example",
                                   u"https://www.example.com/news/"},
                      EncodingCase{"FeedUtf16LE", u"feed.xml", QStringConverter::Utf16LE, u"Example",
                                   u"https://www.example.com/news/"},
                      EncodingCase{"FeedUtf16BE", u"feed.xml", QStringConverter::Utf16BE, u"Example",
                                   u"https://www.example.com/news/"},
                      EncodingCase{"PageUtf16LE", u"page_with_feeds.html", QStringConverter::Utf16LE,
                                   u"Example Markets", u"https://www.example.com/news/feeds/rss.xml"}),
    [](const ::testing::TestParamInfo<EncodingCase> &param) { return std::string(param.param.name); });

TEST_F(NewsLaneModelTest, TheAddButtonNeedsAnAddress)
{
    // The button asks only for text that is not blank. " x " enables it although add() would
    // refuse a word without a dot, as the NoDot case shows for localhost.
    const auto model = laneA();
    EXPECT_FALSE(model->canPressAdd());
    model->setNewUrl(u" \t "_s);
    EXPECT_FALSE(model->canPressAdd());
    model->setNewUrl(u" x "_s);
    EXPECT_TRUE(model->canPressAdd());
}

// Pairs a typed name with the name that must be stored; when nothing usable was typed, that is the
// page title.
struct NameCase
{
    const char *name;
    QString typed;
    QString stored;
    friend void PrintTo(const NameCase &param, std::ostream *os) { *os << param.name; }
};

class NewsLaneModelNames : public NewsLaneModelTest, public testing::WithParamInterface<NameCase>
{ };

TEST_P(NewsLaneModelNames, TheTypedNameWinsTrimmedOfSpacesAndTabs)
{
    server.serve("/markets/",
                 FakeHttpServer::Reply::text(FakeHttpServer::fixture(u"settings/page_with_feeds.html"_s), "text/html"));
    const auto model = laneA();

    addAndWait(*model, server.url(u"/markets/"_s).toString(), GetParam().typed);

    EXPECT_EQ(model->feeds().last().name, GetParam().stored);
    // A successful add empties the name field as well as the address.
    EXPECT_EQ(model->newName(), QString());
}

// Trimming covers spaces and tabs but not line breaks, so "\nWire " keeps its break. Control
// characters, noncharacters and lone surrogates are removed, and a name with nothing left falls
// back to the title. In the literal, \x01 ends before the "r" because that is no hex digit; a
// letter from a to f would have become part of the escape.
INSTANTIATE_TEST_SUITE_P(
    Names, NewsLaneModelNames,
    ::testing::Values(NameCase{"None", u""_s, u"Example Markets"_s}, NameCase{"Padded", u" \tWire  "_s, u"Wire"_s},
                      NameCase{"OnlySpaces", u"   \t"_s, u"Example Markets"_s},
                      NameCase{"LineBreakKept", u"\nWire "_s, u"\nWire"_s},
                      // What a settings file cannot hold, as a paste may bring.
                      NameCase{"UnstorableCharactersDropped", u" Wi\x01re"_s + QChar(0xFFFF) + QChar(0xDC00) + u" "_s,
                               u"Wire"_s},
                      NameCase{"OnlyUnstorableCharacters", QString(QChar(0xFFFE)), u"Example Markets"_s}),
    [](const ::testing::TestParamInfo<NameCase> &param) { return std::string(param.param.name); });

// ---- the cap

TEST_F(NewsLaneModelTest, TwentyChannelsCloseTheAddArea)
{
    feedsA.setValue(numberedFeeds(20));
    const auto model = laneA();
    EXPECT_EQ(model->countText(), u"20/20"_s);
    EXPECT_FALSE(model->showsAddArea());
    EXPECT_EQ(NewsLaneModel::limitText(), u"Maximum of 20 sources reached — remove one to add another."_s);

    // Calls add() even though the add area is hidden, which shows that the model enforces the
    // limit itself and does not rely on the view.
    model->setNewUrl(server.url(u"/feed.xml"_s).toString());
    model->add();
    EXPECT_FALSE(model->resolving());
    EXPECT_EQ(model->addError(), std::nullopt) << "no message: the limit text stands instead";
    EXPECT_TRUE(server.requests().isEmpty());

    // The limit follows the current size: removing one of twenty leaves 19 and opens the add area
    // again.
    model->remove(model->feeds().first());
    EXPECT_EQ(model->countText(), u"19/20"_s);
    EXPECT_TRUE(model->showsAddArea());
}

TEST_F(NewsLaneModelTest, TheCountIsNotLimitedToTwenty)
{
    // A stored list can be longer than the limit, which stops adding but does not cut the list.
    // The count then shows the true size.
    feedsA.setValue(numberedFeeds(23));
    EXPECT_EQ(laneA()->countText(), u"23/20"_s);
}

// ---- hiding, removing, flags, reset

TEST_F(NewsLaneModelTest, HidingGoesByNameAndShowsInBothLanes)
{
    // The same name under a different address, so a mark that reaches this channel can only have
    // matched by name.
    feedsB.setValue({{u"BBC World"_s, u"https://other.example.org/world.xml"_s, false}});
    const auto a = laneA();
    const auto b = laneB();
    QSignalSpy changedB(b.get(), &NewsLaneModel::feedsChanged);
    // Taken by position from the defaults; the assertion below stops the test if their order
    // changes.
    const NewsFeed bbc = a->feeds()[2];
    ASSERT_EQ(bbc.name, u"BBC World"_s);

    a->toggleHidden(bbc);

    EXPECT_EQ(storedHidden(), QStringList{u"BBC World"_s});
    EXPECT_TRUE(a->isHidden(bbc));
    EXPECT_TRUE(b->isHidden(b->feeds()[0]));
    // The second lane's model announces a change made through the first, because both watch the
    // shared list of hidden names.
    EXPECT_EQ(changedB.size(), 1);
    EXPECT_EQ(NewsLaneModel::showHelp(true), u"Hidden — click to show this channel again"_s);
    EXPECT_EQ(NewsLaneModel::showHelp(false), u"Showing — click to hide this channel for now"_s);
    EXPECT_EQ(NewsLaneModel::hideAccessibleName(bbc, false), u"Hide BBC World"_s);
    EXPECT_EQ(NewsLaneModel::hideAccessibleName(bbc, true), u"Show BBC World"_s);
    EXPECT_EQ(a->feeds(), DEFAULT_NEWS_FEEDS()) << "hiding leaves the list alone";
    // Hiding changes no feed list, so the companion file is not written.
    EXPECT_EQ(*bridgeWrites, 0);
}

TEST_F(NewsLaneModelTest, ShowingRemovesTheFirstMarkAndHidingAppends)
{
    // The name stands twice on purpose. One toggle takes out only the first, turning X, Y, X into
    // Y, X, so the name is still hidden afterwards.
    storeHidden({u"X"_s, u"Y"_s, u"X"_s});
    const auto model = laneA();

    // The channel passed in is not in the lane. toggleHidden() looks at the name alone and does
    // not need a matching entry.
    model->toggleHidden({u"X"_s, u"https://x.example.org"_s, false});
    EXPECT_EQ(storedHidden(), (QStringList{u"Y"_s, u"X"_s}));
    model->toggleHidden({u"Z"_s, u"https://z.example.org"_s, false});
    EXPECT_EQ(storedHidden(), (QStringList{u"Y"_s, u"X"_s, u"Z"_s}));
    EXPECT_FALSE(model->isHidden({u"x"_s, u"https://x.example.org"_s, false})) << "names compare exactly";
}

TEST_F(NewsLaneModelTest, RemovingClearsTheHiddenMarkInBothLanes)
{
    feedsB.setValue({{u"BBC World"_s, u"https://other.example.org/world.xml"_s, false}});
    storeHidden({u"BBC World"_s, u"CNBC"_s});
    const auto a = laneA();
    const auto b = laneB();
    // A copy, so it stays valid after remove() changes the list it came from.
    const NewsFeed bbc = a->feeds()[2];

    a->remove(bbc);

    QList<NewsFeed> expected = DEFAULT_NEWS_FEEDS();
    expected.removeAt(2);
    EXPECT_EQ(a->feeds(), expected);
    // The mark goes away with the channel, while marks for other names stay. Because the list is
    // shared, this also uncovers the other lane's channel, as the next check shows.
    EXPECT_EQ(storedHidden(), QStringList{u"CNBC"_s});
    EXPECT_FALSE(b->isHidden(b->feeds()[0])) << "the other lane's channel of that name shows again";
    EXPECT_EQ(*bridgeWrites, 1);

    // The second lane removes without touching the companion file.
    b->remove(b->feeds()[0]);
    EXPECT_TRUE(b->feeds().isEmpty());
    EXPECT_EQ(*bridgeWrites, 1);
}

TEST_F(NewsLaneModelTest, RemovingStoresTheHiddenListEvenWhenUnchanged)
{
    const auto model = laneA();
    // Asks for the raw stored object because reading through the key gives an empty list both when
    // nothing is stored and when an empty list is.
    ASSERT_FALSE(temp.suite().object(SettingsKeys::fennerwhiskHiddenNewsSources().name()).isValid());

    model->remove(model->feeds().first());

    EXPECT_TRUE(temp.suite().object(SettingsKeys::fennerwhiskHiddenNewsSources().name()).isValid());
    EXPECT_EQ(storedHidden(), QStringList());
}

TEST_F(NewsLaneModelTest, RemovingTakesEveryChannelOfThatAddress)
{
    // The first and third entries share an address but differ in name and flag. The last one
    // differs only by a capital letter and a slash, which is enough to count as another address.
    feedsA.setValue({{u"A"_s, u"https://a.example.org"_s, false},
                     {u"B"_s, u"https://b.example.org"_s, false},
                     {u"A again"_s, u"https://a.example.org"_s, true},
                     {u"Upper"_s, u"https://A.example.org/"_s, false}});
    const auto model = laneA();

    // The name matches no entry, so the address alone decides: both entries for a.example.org go
    // and the order of the rest is kept.
    model->remove({u"whatever"_s, u"https://a.example.org"_s, false});

    EXPECT_EQ(model->feeds(),
              (QList<NewsFeed>{{u"B"_s, u"https://b.example.org"_s, false},
                               {u"Upper"_s, u"https://A.example.org/"_s, false}}));
}

TEST_F(NewsLaneModelTest, BreakingFlagsAreStoredByPositionWithoutABridgeWrite)
{
    const auto model = laneA();
    QSignalSpy changed(model.get(), &NewsLaneModel::feedsChanged);

    // The flag is addressed by position, not by channel, so only the entry at index 1 changes, and
    // the change is announced once.
    model->setBreaking(1, true);

    EXPECT_TRUE(model->isBreaking(1));
    EXPECT_TRUE(feedsA.value()[1].isBreakingSource);
    EXPECT_FALSE(model->isBreaking(0));
    EXPECT_EQ(changed.size(), 1);
    EXPECT_EQ(*bridgeWrites, 0);

    // With nine channels the valid positions are 0 to 8, so 9 is the first one past the end. Such
    // calls store nothing and read as not breaking.
    for (const int outside : {-1, 9, 100}) {
        model->setBreaking(outside, true);
        EXPECT_FALSE(model->isBreaking(outside));
    }
    EXPECT_EQ(changed.size(), 1) << "nothing stored for a position outside the list";
    EXPECT_EQ(NewsLaneModel::breakingText(), u"Treat everything from this channel as breaking"_s);
}

TEST_F(NewsLaneModelTest, ResetRestoresTheDefaultsAndKeepsHiddenMarks)
{
    feedsA.setValue(numberedFeeds(4));
    storeHidden({u"CNBC"_s});
    const auto a = laneA();
    // Gives the reset a set flag to discard along with the four numbered channels.
    a->setBreaking(0, true);
    a->setNewUrl(u"typed.example.org"_s);

    a->resetToDefaults();

    EXPECT_EQ(a->feeds(), DEFAULT_NEWS_FEEDS());
    // Position 4 holds CNBC. Hidden marks live under their own key, which the reset leaves alone,
    // as it does the text typed in the address field.
    EXPECT_TRUE(a->isHidden(a->feeds()[4])) << "a default channel whose name was hidden stays hidden";
    EXPECT_EQ(a->newUrl(), u"typed.example.org"_s);
    EXPECT_EQ(*bridgeWrites, 1);

    const auto b = laneB();
    // The second lane is also filled with the default channels, although its key's own default is
    // an empty list.
    b->resetToDefaults();
    EXPECT_EQ(feedsB.value(), DEFAULT_NEWS_FEEDS());
    EXPECT_EQ(*bridgeWrites, 1) << "the second lane never writes the companion file";
}

TEST_F(NewsLaneModelTest, ChangesMadeElsewhereAreAnnounced)
{
    const auto model = laneA();
    QSignalSpy changed(model.get(), &NewsLaneModel::feedsChanged);

    // Written straight to the keys, past the model, as another view would do. The list and the
    // hidden names announce one change each; the write to the other lane adds none, so the spy
    // counts two.
    feedsA.setValue(numberedFeeds(2));
    storeHidden({u"Channel 1"_s});
    feedsB.setValue(numberedFeeds(1)); // the other lane's list is not this section's

    EXPECT_EQ(changed.size(), 2);
    EXPECT_TRUE(model->isHidden(model->feeds()[1]));
}

// ---- the second lane and a closed section

TEST_F(NewsLaneModelTest, TheSecondLaneAddsWithoutABridgeWrite)
{
    server.serve("/feed.xml",
                 FakeHttpServer::Reply::text(FakeHttpServer::fixture(u"settings/feed.xml"_s), "application/rss+xml"));
    const auto model = laneB();

    addAndWait(*model, server.url(u"/feed.xml"_s).toString(), u"Wire"_s);

    // The second lane starts empty, so the new channel is its whole list, and the first lane's
    // list is untouched.
    EXPECT_EQ(feedsB.value(), (QList<NewsFeed>{{u"Wire"_s, server.url(u"/feed.xml"_s).toString(), false}}));
    EXPECT_EQ(feedsA.value(), DEFAULT_NEWS_FEEDS());
    EXPECT_EQ(*bridgeWrites, 0);
}

TEST_F(NewsLaneModelTest, AChannelIsStillAddedWhenTheSectionClosesDuringItsFetch)
{
    // The delay keeps the fetch running long enough to change the name and destroy the model
    // before the answer comes.
    server.serve("/feed.xml",
                 FakeHttpServer::Reply::text(FakeHttpServer::fixture(u"settings/feed.xml"_s), "application/rss+xml")
                     .delayedBy(300ms));
    auto model = laneA();
    model->setNewName(u"First"_s);
    model->setNewUrl(server.url(u"/feed.xml"_s).toString());
    model->add();
    ASSERT_TRUE(model->resolving());
    // Waits until the request has reached the server, so the model is destroyed with a fetch truly
    // under way and not before it began.
    ASSERT_TRUE(server.waitForRequests(1));
    // Typed after add() was pressed, yet this is the name that gets stored: the field is not read
    // for good when the fetch starts.
    model->setNewName(u"  Typed later "_s);

    // From here on, finishing the add must not touch the model object. What it needs, the settings
    // key and the services, has to outlive the model.
    model.reset(); // the section closes while the page is on its way

    // With the model gone there is no resolving() to watch, so the test polls the setting until
    // the nine defaults have become ten.
    ASSERT_TRUE(QTest::qWaitFor([&] { return feedsA.value().size() == 10; }, 5000));
    EXPECT_EQ(feedsA.value().last(), (NewsFeed{u"Typed later"_s, server.url(u"/feed.xml"_s).toString(), false}));
    EXPECT_EQ(*bridgeWrites, 1);
}

TEST_F(NewsLaneModelTest, TheListIsReadAfreshWhenTheFetchReturns)
{
    server.serve("/feed.xml",
                 FakeHttpServer::Reply::text(FakeHttpServer::fixture(u"settings/feed.xml"_s), "application/rss+xml")
                     .delayedBy(200ms));
    const auto model = laneA();
    model->setNewUrl(server.url(u"/feed.xml"_s).toString());
    model->add();
    ASSERT_TRUE(server.waitForRequests(1));

    // If add() had kept a copy of the list from before the fetch, storing that copy plus the new
    // channel would bring this one back.
    model->remove(model->feeds().first()); // while the fetch runs
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model->resolving(); }, 5000));

    // The defaults without their first entry, then the new channel at the end: nine in total.
    QList<NewsFeed> expected = DEFAULT_NEWS_FEEDS().mid(1);
    expected.append({u"127"_s, server.url(u"/feed.xml"_s).toString(), false});
    EXPECT_EQ(model->feeds(), expected);
}

TEST_F(NewsLaneModelTest, AddStateIsAnnouncedWhileResolving)
{
    server.serve("/feed.xml", FakeHttpServer::Reply::text("<rss version=\"2.0\"></rss>", "application/rss+xml"));
    const auto model = laneA();
    QSignalSpy state(model.get(), &NewsLaneModel::addStateChanged);
    model->setNewUrl(server.url(u"/feed.xml"_s).toString());
    // Drops whatever typing the address announced, so the counts below belong to add() alone.
    state.clear();

    // One signal marks the start of resolving and a second one its end, which is why the count
    // goes from one to two.
    model->add();
    EXPECT_TRUE(model->resolving());
    EXPECT_EQ(state.size(), 1);
    // A call while a fetch is running does nothing: the server sees one request, no further signal
    // is sent and one channel is added.
    model->add(); // the address field is locked meanwhile
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model->resolving(); }, 5000));
    EXPECT_EQ(state.size(), 2);
    EXPECT_EQ(server.requests().size(), 1);
    EXPECT_EQ(model->feeds().size(), 10);
}

TEST_F(NewsLaneModelTest, Placeholders)
{
    EXPECT_EQ(NewsLaneModel::namePlaceholder(), u"Name (e.g. Bloomberg)"_s);
    EXPECT_EQ(NewsLaneModel::urlPlaceholder(), u"example.com or a feed URL"_s);
}

} // namespace

// The Strip pane's search side without widgets: the field, the market lists and the symbol
// search, cities and weather slots, social accounts and the units.
#include "ui/settings/tickers/tickers_pane_model.h"

#include "core/models/settings_keys.h"
#include "core/platform/user_defaults.h"

#include "qt_printers.h"
#include "tickers_fakes.h"

#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace SettingsKeys;
using FetchState = TickersPaneModel::FetchState;
using YahooSearch::YahooMatch;

namespace {

// Exercises TickersPaneModel's search and add paths with scripted services and a hand-moved clock,
// with no widgets. A new text starts up to three things: the market lists are copied on the next
// event loop turn, and the symbol and city searches go out after a 300 ms pause. Tokens mark the
// newest request of a kind, so late answers are dropped. Adding a slot writes the stored watchlist
// and resets the form, whereas a refused add leaves both as they were. Tests advance the clock,
// run the event loop, and release held answers by index to choose the order of arrival.
const WeatherClient::Place athens{u"Athens"_s, u"Greece"_s, u"Attica"_s, 37.98, 23.72};
// Shares its name with the first place, so the two differ just by country, region and coordinates.
const WeatherClient::Place athensGa{u"Athens"_s, u"United States"_s, u"Georgia"_s, 33.96, -83.38};
const WeatherClient::Place berlin{u"Berlin"_s, u"Germany"_s, u"Land Berlin"_s, 52.5, 13.0};

// These must equal what the model derives from the texts owner/repo and name, as tests compare
// them or pass them on as the chosen row.
const SocialClient::Suggestion repo{SocialPlatform::Github, u"owner/repo"_s};
const SocialClient::Suggestion bsky{SocialPlatform::Bluesky, u"name.bsky.social"_s};
const SocialClient::Suggestion youtube{SocialPlatform::Youtube, u"@name"_s};

// Each test starts with an empty stored watchlist and a fresh model over the fakes; what a test
// sets on the fakes later still takes effect, because the services refer to them.
class TickersSearchTest : public testing::Test
{
protected:
    void SetUp() override
    {
        Prefs::removeAll(UserDefaults::standard());
        // Stored explicitly after the clean-up, so the list is empty whatever default the key has.
        fennerwhiskWatchlist().setValue({});
        model = std::make_unique<TickersPaneModel>(fakes.services());
    }
    void TearDown() override
    {
        model.reset();
        Prefs::removeAll(UserDefaults::standard());
    }

    // Lets the queued copy of the market lists run.
    static void settle() { QCoreApplication::processEvents(); }
    // Types `text` and waits out the pause.
    void typeAndWait(const QString &text)
    {
        // The event loop runs first so the market lists are in place, then the clock moves exactly
        // the length of the pause, which sends the pending searches.
        model->setQuery(text);
        settle();
        fakes.clock.advance(300ms);
    }
    QStringList syms() const
    {
        QStringList out;
        for (const WatchEntry &entry : fennerwhiskWatchlist().value())
            out << entry.sym;
        return out;
    }

    // Declared before the model, so the fakes outlive it and can still answer after a test has
    // reset it.
    FakeTickersServices fakes;
    std::unique_ptr<TickersPaneModel> model;
};

// ---- the field

TEST_F(TickersSearchTest, OpeningStartsEmptyAndAsksNothing)
{
    EXPECT_EQ(model->query(), QString());
    EXPECT_EQ(model->fetchState(), FetchState::Idle);
    EXPECT_FALSE(model->searchFocused());
    EXPECT_FALSE(model->showsClearButton());
    EXPECT_TRUE(model->showsFooterCaption());
    EXPECT_FALSE(model->showsMarketsHeader());
    EXPECT_FALSE(model->showsNoMatch());
    // Neither a turn of the event loop nor five seconds may bring a request: opening the pane must
    // have queued nothing.
    settle();
    fakes.clock.advance(5s);
    EXPECT_EQ(fakes.requestCount(), 0);
    EXPECT_EQ(model->yahooToken(), 0);
    EXPECT_EQ(model->cityToken(), 0);
    EXPECT_EQ(model->socialToken(), 0);
    EXPECT_EQ(TickersPaneModel::placeholder(),
              u"Ticker, city, or social account — BTC · Athens · @handle · owner/repo"_s);
    EXPECT_EQ(TickersPaneModel::clearHelp(), u"Clear the search"_s);
    EXPECT_TRUE(TickersPaneModel::footerCaption().startsWith(u"Markets (crypto, stocks, indices, ETFs, futures)"_s));
}

TEST_F(TickersSearchTest, AChangeDropsTheChosenAccountThenLoadsAndSearches)
{
    fakes.coreMarkets = {u"BTC"_s};
    // Held answers stay open until release is called with their index, counted from zero in the
    // order of the requests.
    fakes.social.hold = true;
    typeAndWait(u"name"_s);
    model->selectSocial(youtube);
    ASSERT_TRUE(model->socialPreviewing());
    // Taken before the new text, so the check after the pause can tell what that text alone added.
    const QStringList yahooBefore = fakes.yahoo.requests;

    QSignalSpy queryChanged(model.get(), &TickersPaneModel::queryChanged);
    model->setQuery(u"names"_s);
    // One change of text gives one signal, though it also drops the account and starts two
    // searches.
    EXPECT_EQ(queryChanged.count(), 1);
    EXPECT_EQ(model->selectedSocial(), std::nullopt);
    EXPECT_EQ(model->socialPreview(), std::nullopt);
    EXPECT_EQ(model->socialPreviewError(), std::nullopt);
    EXPECT_FALSE(model->socialPreviewing());
    EXPECT_EQ(model->socialLabel(), u"YT"_s) << "the label stays";
    EXPECT_TRUE(model->yahooSearching());
    EXPECT_TRUE(model->citySearching());

    // The held preview ends after the change: it is dropped.
    fakes.social.release(0, SocialClient::FetchResult::ok({12, u"subscribers"_s}));
    EXPECT_EQ(model->socialPreview(), std::nullopt);

    // Stops one millisecond short of the pause to show that nothing goes out early; the next step
    // reaches 300 ms and sends the search.
    fakes.clock.advance(299ms);
    EXPECT_EQ(fakes.yahoo.requests, yahooBefore);
    fakes.clock.advance(1ms);
    EXPECT_EQ(fakes.yahoo.requests, yahooBefore + QStringList{u"names"_s});
    EXPECT_EQ(fakes.geocode.requests, (QStringList{u"name"_s, u"names"_s}));
}

TEST_F(TickersSearchTest, TheSameTextAgainDoesNothing)
{
    model->setQuery(u"btc"_s);
    // A restarted search would raise this token, so an equal token means that the pending search
    // was left alone.
    const qint64 yahoo = model->yahooToken();
    QSignalSpy queryChanged(model.get(), &TickersPaneModel::queryChanged);
    model->setQuery(u"btc"_s);
    EXPECT_EQ(queryChanged.count(), 0);
    EXPECT_EQ(model->yahooToken(), yahoo);
}

TEST_F(TickersSearchTest, ABlankTextLoadsTheListsButSearchesNothing)
{
    fakes.coreMarkets = {u"BTC"_s};
    model->setQuery(u" \t "_s);
    EXPECT_EQ(model->fetchState(), FetchState::Fetching) << "the test is on the untrimmed text";
    EXPECT_TRUE(model->showsClearButton());
    EXPECT_TRUE(model->showsFooterCaption());
    EXPECT_FALSE(model->yahooSearching());
    EXPECT_FALSE(model->citySearching());
    // Both tokens rise though nothing is searched: a blank text still overtakes any earlier
    // search, whose answer would then be dropped.
    EXPECT_EQ(model->yahooToken(), 1);
    EXPECT_EQ(model->cityToken(), 1);
    EXPECT_FALSE(model->showsNoMatch()) << "the lists are still being copied";
    settle();
    fakes.clock.advance(1s);
    EXPECT_EQ(fakes.requestCount(), 0);
    EXPECT_EQ(model->fetchState(), FetchState::Ready);
    EXPECT_FALSE(model->showsMarketsHeader());
    // The untrimmed text counts as a query here, so once the lists are ready and nothing was
    // found, the pane says so and quotes the spaces as typed.
    EXPECT_TRUE(model->showsNoMatch());
    EXPECT_EQ(model->noMatchText(), u"No matches for “ \t ”."_s);
}

// An empty field does not load the lists, but submitting still moves both search tokens on, which
// cancels whatever was pending.
TEST_F(TickersSearchTest, ReturnInAnEmptyFieldLoadsNoListButClearsBothSearches)
{
    model->submit();
    EXPECT_EQ(model->fetchState(), FetchState::Idle);
    EXPECT_EQ(model->yahooToken(), 1);
    EXPECT_EQ(model->cityToken(), 1);
    fakes.clock.advance(1s);
    EXPECT_EQ(fakes.requestCount(), 0);
}

TEST_F(TickersSearchTest, ReturnKeepsTheChosenAccountAndSearchesAgain)
{
    typeAndWait(u"owner/repo"_s);
    // Set after the typing and before the choice, since choosing the account is what fetches the
    // preview.
    fakes.social.answer = [](const QString &) { return SocialClient::FetchResult::ok({42, u"stars"_s}); };
    model->selectSocial(repo);
    ASSERT_TRUE(model->socialPreview());

    model->submit();
    EXPECT_EQ(model->selectedSocial(), repo);
    EXPECT_EQ(model->socialPreview(), (SocialClient::Count{42, u"stars"_s}));
    fakes.clock.advance(300ms);
    // The same text appears twice: submit skips the check for an unchanged text that setQuery
    // makes, yet still waits out the pause.
    EXPECT_EQ(fakes.yahoo.requests, (QStringList{u"owner/repo"_s, u"owner/repo"_s}));
}

TEST_F(TickersSearchTest, TheClearButtonEmptiesTheFieldAndAsksForFocus)
{
    // A failed preview puts an error on screen first, so that clearing has something to remove.
    fakes.social.answer = [](const QString &) { return SocialClient::FetchResult::failed(); };
    typeAndWait(u"name"_s);
    model->selectSocial(bsky);
    ASSERT_TRUE(model->socialPreviewError());

    QSignalSpy focus(model.get(), &TickersPaneModel::focusRequested);
    model->clearQuery();
    EXPECT_EQ(model->query(), QString());
    EXPECT_FALSE(model->showsClearButton());
    EXPECT_TRUE(model->showsFooterCaption());
    EXPECT_EQ(model->selectedSocial(), std::nullopt);
    EXPECT_EQ(model->socialPreviewError(), std::nullopt);
    EXPECT_TRUE(model->searchFocused());
    // The model has no widget, so it asks for the focus by a signal, once per clear.
    EXPECT_EQ(focus.count(), 1);
}

// ---- market lists

TEST_F(TickersSearchTest, TheListsAreCopiedOnceOnTheNextTurn)
{
    fakes.coreMarkets = {u"BTC"_s, u"ETH"_s};
    fakes.builderMarkets = {u"xyz:TSLA"_s};
    model->setQuery(u"b"_s);
    EXPECT_EQ(model->fetchState(), FetchState::Fetching);
    EXPECT_TRUE(model->showsSearchingRow());
    // The engine already has both lists, but the copy is queued, so the pane shows the searching
    // row first and fills on the next turn.
    EXPECT_TRUE(model->coreMarkets().isEmpty()) << "not before the next turn";
    settle();
    EXPECT_EQ(model->fetchState(), FetchState::Ready);
    EXPECT_EQ(model->coreMarkets(), (QStringList{u"BTC"_s, u"ETH"_s}));
    EXPECT_EQ(model->builderMarkets(), (QStringList{u"xyz:TSLA"_s}));

    fakes.coreMarkets = {u"SOL"_s}; // not published: the copy stays
    model->setQuery(u"bt"_s);
    settle();
    EXPECT_EQ(model->coreMarkets(), (QStringList{u"BTC"_s, u"ETH"_s}));
}

TEST_F(TickersSearchTest, EmptyEngineListsFailUntilTheEnginePublishesOne)
{
    EXPECT_EQ(fakes.marketRequests, 0) << "asked before any search";
    model->setQuery(u"btc"_s);
    settle();
    model->setQuery(u"eth"_s);
    settle();
    model->submit();
    // Two changed texts and one submit make three. Each asks again because the engine still has
    // neither list.
    EXPECT_EQ(fakes.marketRequests, 3) << "every search asks the engine again while the lists are missing";
    EXPECT_EQ(model->fetchState(), FetchState::Failed);
    EXPECT_TRUE(model->showsFetchFailure());
    EXPECT_TRUE(model->showsMarketsHeader());
    EXPECT_EQ(TickersPaneModel::fetchFailureText(), u"Couldn't load the market list — check connectivity."_s);
    // Emptying the field asks for nothing: the count is still 3 after it, and the next real search
    // makes it 4.
    model->setQuery(QString());
    EXPECT_TRUE(model->showsFetchFailure()) << "whatever the query";

    QSignalSpy results(model.get(), &TickersPaneModel::resultsChanged);
    // Publishing empty lists must not count as success, or the failure row would give way to an
    // empty result.
    fakes.publish({}, {}); // still empty: nothing changes
    EXPECT_EQ(model->fetchState(), FetchState::Failed);
    EXPECT_EQ(results.count(), 0);

    // One non-empty list is enough to become ready. The model stays interested in the other one,
    // as the next search shows.
    fakes.publish({u"BTC"_s}, {});
    EXPECT_EQ(model->fetchState(), FetchState::Ready);
    EXPECT_FALSE(model->showsFetchFailure());
    EXPECT_EQ(results.count(), 1);
    model->setQuery(u"btc"_s);
    EXPECT_EQ(model->matches(model->query()), (QList<TickersPaneModel::Match>{{u"BTC"_s, false}}));

    EXPECT_EQ(fakes.marketRequests, 4) << "the builder list is still missing";

    // Later lists refresh the copy; an empty publish keeps it.
    fakes.publish({u"BTC"_s, u"ETH"_s}, {u"xyz:TSLA"_s});
    EXPECT_EQ(model->coreMarkets(), (QStringList{u"BTC"_s, u"ETH"_s}));
    EXPECT_EQ(model->builderMarkets(), (QStringList{u"xyz:TSLA"_s}));
    model->setQuery(u"eth"_s);
    EXPECT_EQ(fakes.marketRequests, 4) << "asked again though both lists are there";
    // Empty lists never replace a good copy, so a passing loss in the engine does not empty the
    // search.
    fakes.publish({}, {});
    EXPECT_EQ(model->coreMarkets(), (QStringList{u"BTC"_s, u"ETH"_s}));
    EXPECT_EQ(model->fetchState(), FetchState::Ready);
}

TEST_F(TickersSearchTest, AListPublishedBeforeTheCopyIsKept)
{
    model->setQuery(u"btc"_s);
    // The publish comes between the typing and the queued copy and already makes the model ready.
    fakes.publish({u"BTC"_s}, {});
    EXPECT_EQ(model->fetchState(), FetchState::Ready);
    fakes.coreMarkets.clear(); // the engine goes empty before the queued copy runs
    // Now the queued copy runs against an empty engine list. It must not overwrite BTC or turn the
    // state to failed.
    settle();
    EXPECT_EQ(model->fetchState(), FetchState::Ready);
    EXPECT_EQ(model->coreMarkets(), (QStringList{u"BTC"_s}));
}

// Until a search has been made, the model stays idle and ignores what the engine publishes, so an
// untouched pane holds no lists.
TEST_F(TickersSearchTest, APublishBeforeTheFirstSearchIsNotFollowed)
{
    fakes.publish({u"BTC"_s}, {});
    EXPECT_EQ(model->fetchState(), FetchState::Idle);
    EXPECT_TRUE(model->coreMarkets().isEmpty());
}

TEST_F(TickersSearchTest, MatchesAliasesBuilderMarketsAndTheCap)
{
    QStringList core{u"BTC"_s, u"WBTC"_s, u"ETH"_s};
    // Thirty names that contain XYZ, more than the 25 rows a result may have, so the cap is met by
    // core markets alone.
    for (int i = 0; i < 30; ++i)
        core << u"XYZ%1"_s.arg(i);
    fakes.coreMarkets = core;
    fakes.builderMarkets = {u"xyz:TSLA"_s, u"xyz:NVDA"_s};
    // The text matters little here; it just gets the lists copied. matches() is then asked
    // directly with other texts.
    model->setQuery(u"x"_s);
    settle();

    using Match = TickersPaneModel::Match;
    // A match may lie inside the name, so btc finds WBTC as well, with the exact name first.
    EXPECT_EQ(model->matches(u"btc"_s), (QList<Match>{{u"BTC"_s, false}, {u"WBTC"_s, false}}));
    // The alias belongs to BTC itself, so bitcoin does not bring WBTC, even though that name
    // contains BTC.
    EXPECT_EQ(model->matches(u"bitcoin"_s), (QList<Match>{{u"BTC"_s, false}}));
    // Aliases work for builder markets too; the flag in the match tells which list it came from.
    EXPECT_EQ(model->matches(u"nvidia"_s), (QList<Match>{{u"xyz:NVDA"_s, true}}));
    const QList<Match> xyz = model->matches(u"xyz"_s);
    // The two builder markets also contain xyz in their full names but find no row left: core
    // matches come first and already reach 25.
    ASSERT_EQ(xyz.size(), 25);
    EXPECT_FALSE(xyz.last().isBuilder) << "30 core matches fill the 25 rows";

    const Match tsla{u"xyz:TSLA"_s, true};
    // The id is the prefix xyz: followed by the full market name, which has the prefix already,
    // hence the doubling. The bare name drops it.
    EXPECT_EQ(tsla.id(), u"xyz:xyz:TSLA"_s);
    EXPECT_EQ(tsla.bareName(), u"TSLA"_s);
    EXPECT_EQ((Match{u"BTC"_s, false}).id(), u"core:BTC"_s);
    EXPECT_EQ(TickersPaneModel::aliasName(u"BTC"_s), u"Bitcoin"_s);
    EXPECT_EQ(TickersPaneModel::aliasName(u"WBTC"_s), std::nullopt);
}

// ---- the symbol search

TEST_F(TickersSearchTest, FastTypingSendsOneSearch)
{
    model->setQuery(u"a"_s);
    fakes.clock.advance(200ms);
    model->setQuery(u"ap"_s);
    // 400 ms after the first letter but 200 ms after the second. Nothing has gone out, so the
    // second letter restarted the pause.
    fakes.clock.advance(200ms);
    EXPECT_TRUE(fakes.yahoo.requests.isEmpty());
    fakes.clock.advance(100ms);
    EXPECT_EQ(fakes.yahoo.requests, (QStringList{u"ap"_s}));
    EXPECT_EQ(fakes.geocode.requests, (QStringList{u"ap"_s}));
}

// The spaces and the tab around the text are removed before it is sent, so the service sees aapl.
TEST_F(TickersSearchTest, TheTrimmedTextIsSearched)
{
    typeAndWait(u"  aapl\t"_s);
    EXPECT_EQ(fakes.yahoo.requests, (QStringList{u"aapl"_s}));
}

TEST_F(TickersSearchTest, AnOvertakenAnswerIsDropped)
{
    fakes.yahoo.hold = true;
    typeAndWait(u"ap"_s);
    typeAndWait(u"app"_s);
    // Both searches are in flight at once, so the order of the answers can be chosen below.
    ASSERT_EQ(fakes.yahoo.heldCount(), 2);

    // The answer to ap arrives after app was asked. It must neither fill the list nor end the
    // progress row.
    fakes.yahoo.release(0, {{u"AP"_s}});
    EXPECT_TRUE(model->yahooMatches().isEmpty());
    EXPECT_TRUE(model->yahooSearching()) << "the newer search still owns the progress row";

    fakes.yahoo.release(1, {{u"AAPL"_s, u"Apple Inc."_s, u"NMS"_s, u"EQUITY"_s}});
    ASSERT_EQ(model->yahooMatches().size(), 1);
    EXPECT_EQ(model->yahooMatches().first().symbol, u"AAPL"_s);
    EXPECT_FALSE(model->yahooSearching());
}

// The rows for the earlier text stay during the new pause, so the list does not go blank between
// two letters.
TEST_F(TickersSearchTest, EarlierAnswersStayWhileANewSearchWaits)
{
    fakes.yahoo.answer = [](const QString &q) { return QList<YahooMatch>{{q.toUpper()}}; };
    typeAndWait(u"aa"_s);
    model->setQuery(u"aap"_s);
    EXPECT_TRUE(model->yahooSearching());
    ASSERT_EQ(model->yahooMatches().size(), 1);
    EXPECT_EQ(model->yahooMatches().first().symbol, u"AA"_s);
}

// The requests have already left when the field is cleared, so they cannot be stopped by the
// pause; their answers must be ignored on arrival.
TEST_F(TickersSearchTest, ClearingWhileASearchIsInFlightDropsItsAnswer)
{
    fakes.yahoo.hold = true;
    fakes.geocode.hold = true;
    typeAndWait(u"athens"_s);
    model->setQuery(QString());
    EXPECT_FALSE(model->yahooSearching());
    EXPECT_FALSE(model->citySearching());
    fakes.yahoo.release(0, {{u"ATH"_s}});
    fakes.geocode.release(0, {athens});
    EXPECT_TRUE(model->yahooMatches().isEmpty());
    EXPECT_TRUE(model->cityResults().isEmpty());
}

// Cleared 100 ms into the pause. The full second after it shows that no timer was left running for
// btc.
TEST_F(TickersSearchTest, ClearingDuringThePauseSendsNothing)
{
    model->setQuery(u"btc"_s);
    fakes.clock.advance(100ms);
    model->setQuery(QString());
    fakes.clock.advance(1s);
    EXPECT_EQ(fakes.requestCount(), 0);
}

TEST_F(TickersSearchTest, AnswersNamingAListedMarketAreLeftOut)
{
    fakes.coreMarkets = {u"BTC"_s};
    fakes.yahoo.answer = [](const QString &) {
        return QList<YahooMatch>{{u"BTC-USD"_s, u"Bitcoin USD"_s, u"CCC"_s, u"CRYPTOCURRENCY"_s},
                                 {u"^GSPC"_s, u"S&P 500"_s, u"SNP"_s, u"INDEX"_s}};
    };
    typeAndWait(u"btc"_s);
    // The model keeps both answers as received; the listed market is filtered when the kept ones
    // are asked for.
    ASSERT_EQ(model->yahooMatches().size(), 2);
    // BTC-USD names the listed market BTC and is left out, while ^GSPC has no listed counterpart
    // and stays.
    const QList<YahooMatch> kept = model->keptYahooMatches();
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(kept.first().symbol, u"^GSPC"_s);
    EXPECT_TRUE(model->showsMarketsHeader());
    EXPECT_FALSE(model->showsNoMatch());
    EXPECT_EQ(TickersPaneModel::yahooCaption(kept.first()), u"Index · Delayed"_s);
    // Without a type there is nothing to put before the dot, so the caption is the delay alone.
    EXPECT_EQ(TickersPaneModel::yahooCaption({u"X"_s}), u"Delayed"_s);
}

TEST_F(TickersSearchTest, NoMatchShowsOnlyWhenNothingIsPendingOrFound)
{
    fakes.coreMarkets = {u"BTC"_s};
    fakes.geocode.hold = true;
    model->setQuery(u"qqq qqq"_s); // a space: no social suggestion
    settle();
    // The lists are ready and hold no match, but the pause is still running, so it is too early to
    // say that nothing was found.
    EXPECT_FALSE(model->showsNoMatch()) << "searches are pending";
    fakes.clock.advance(300ms);
    EXPECT_FALSE(model->showsNoMatch()) << "the city search is in flight";
    // The last pending answer is empty, and just now does the message appear.
    fakes.geocode.release(0, {});
    EXPECT_TRUE(model->showsNoMatch());
    EXPECT_EQ(model->noMatchText(), u"No matches for “qqq qqq”."_s);

    typeAndWait(u"qqqq"_s); // a bare name has social suggestions
    fakes.geocode.release(1, {});
    // Suggested accounts count as something found, so the message stays away though the three
    // searches gave nothing.
    EXPECT_FALSE(model->showsNoMatch());
}

// ---- adding market slots

TEST_F(TickersSearchTest, AddingABuilderMarket)
{
    fakes.builderMarkets = {u"xyz:TSLA"_s};
    typeAndWait(u"tsla"_s);
    // The part before the colon becomes dex and the part after it the symbol, while hl keeps the
    // full name xyz:TSLA. An exchange market has no delay.
    model->add(u"xyz:TSLA"_s, true);
    const QList<WatchEntry> list = fennerwhiskWatchlist().value();
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list.first().sym, u"TSLA"_s);
    EXPECT_EQ(list.first().source, u"hl"_s);
    EXPECT_EQ(list.first().hl, u"xyz:TSLA"_s);
    EXPECT_EQ(list.first().dex, u"xyz"_s);
    EXPECT_EQ(list.first().delayMin, 0);
    EXPECT_EQ(fakes.bridgeWrites, 1);
    EXPECT_EQ(model->query(), QString());
    EXPECT_FALSE(model->yahooSearching());
}

// A new slot goes behind the existing ones and starts neither hidden nor pinned.
TEST_F(TickersSearchTest, ASlotIsAppendedAtTheEnd)
{
    fennerwhiskWatchlist().setValue({WatchEntry{.sym = u"ETH"_s, .source = u"hl"_s, .hl = u"ETH"_s}});
    model->add(u"BTC"_s, false);
    EXPECT_EQ(syms(), (QStringList{u"ETH"_s, u"BTC"_s}));
    EXPECT_TRUE(fennerwhiskHiddenTickers().value().isEmpty());
    EXPECT_TRUE(fennerwhiskPinnedSlots().value().isEmpty());
}

// One refused add: the slot already stored, and either the market BTC or a quote-service answer
// that collides with it.
struct RefusedCase
{
    const char *label;
    WatchEntry existing;
    bool exchange; // adding the market BTC, else the answer given
    YahooMatch answer;
};

class RefusedAdds : public TickersSearchTest, public testing::WithParamInterface<RefusedCase>
{ };

// A refused add leaves three things alone: the stored list, the bridge and the text in the field,
// so the user can choose something else.
TEST_P(RefusedAdds, ChangeNothing)
{
    const RefusedCase &c = GetParam();
    fennerwhiskWatchlist().setValue({c.existing});
    model->setQuery(u"btc"_s);
    if (c.exchange)
        model->add(u"BTC"_s, false);
    else
        model->addYahoo(c.answer);
    EXPECT_EQ(fennerwhiskWatchlist().value(), QList<WatchEntry>{c.existing});
    EXPECT_EQ(fakes.bridgeWrites, 0);
    EXPECT_EQ(model->query(), u"btc"_s) << "the search stays";
}

// The cases cover a clash of symbols across sources and across letter case, and a clash by the
// quote service's own symbol. In the last case the stored symbol is SPX, so just ^GSPC in the
// yahoo field can reveal it. Tests are named by index, since GoogleTest does not allow spaces in
// test names.
INSTANTIATE_TEST_SUITE_P(
    Duplicates, RefusedAdds,
    testing::Values(
        RefusedCase{"same market", WatchEntry{.sym = u"BTC"_s, .source = u"hl"_s, .hl = u"BTC"_s}, true, {}},
        RefusedCase{"a quote-service slot with the symbol",
                    WatchEntry{.sym = u"BTC"_s, .source = u"yahoo"_s, .yahoo = u"BTC-USD"_s},
                    true,
                    {}},
        RefusedCase{"the symbol in another case", WatchEntry{.sym = u"btc"_s, .source = u"yahoo"_s}, true, {}},
        RefusedCase{"an answer whose symbol is listed in another case",
                    WatchEntry{.sym = u"aapl"_s, .source = u"yahoo"_s, .yahoo = u"aapl"_s},
                    false,
                    {u"AAPL"_s}},
        RefusedCase{"an answer whose own symbol is stored",
                    WatchEntry{.sym = u"SPX"_s, .source = u"yahoo"_s, .yahoo = u"^GSPC"_s},
                    false,
                    {u"^GSPC"_s}}),
    [](const auto &param) { return std::to_string(param.index); });

TEST_F(TickersSearchTest, AddingAQuoteServiceAnswer)
{
    fakes.yahoo.answer = [](const QString &) { return QList<YahooMatch>{{u"^GSPC"_s, u"S&P 500"_s}}; };
    typeAndWait(u"gspc"_s);
    ASSERT_EQ(model->yahooMatches().size(), 1);
    model->addYahoo(model->yahooMatches().first());
    const QList<WatchEntry> list = fennerwhiskWatchlist().value();
    ASSERT_EQ(list.size(), 1);
    // The caret is dropped from the symbol shown on the strip but kept in the yahoo field, which
    // is the one used to recognise the answer again. Such slots carry a delay of 15 minutes.
    EXPECT_EQ(list.first().sym, u"GSPC"_s);
    EXPECT_EQ(list.first().yahoo, u"^GSPC"_s);
    EXPECT_EQ(list.first().source, u"yahoo"_s);
    EXPECT_EQ(list.first().delayMin, 15);
    EXPECT_EQ(model->query(), QString());
    EXPECT_TRUE(model->yahooMatches().isEmpty());
    EXPECT_EQ(fakes.bridgeWrites, 1);
}

// ---- cities and weather slots

TEST_F(TickersSearchTest, CitySearchIsDebouncedAndTrimmed)
{
    fakes.geocode.answer = [](const QString &) { return QList<WeatherClient::Place>{athens, athensGa}; };
    // The first text is replaced after 100 ms, so Ath is never sent; the second goes out trimmed,
    // 300 ms after it was typed.
    model->setQuery(u"Ath"_s);
    fakes.clock.advance(100ms);
    model->setQuery(u" Athens\t"_s);
    EXPECT_TRUE(model->citySearching());
    fakes.clock.advance(300ms);
    EXPECT_EQ(fakes.geocode.requests, (QStringList{u"Athens"_s}));
    EXPECT_FALSE(model->citySearching());
    EXPECT_EQ(model->cityResults(), (QList<WeatherClient::Place>{athens, athensGa}));
    EXPECT_FALSE(model->showsNoMatch());
}

// The label is filled from the first city, as it was empty, and then kept: choosing Berlin changes
// the place but leaves ATH and the chosen metric.
TEST_F(TickersSearchTest, ChoosingCitiesFillsOnlyAnEmptyLabel)
{
    model->selectPlace(athens);
    EXPECT_EQ(model->selectedPlace(), athens);
    EXPECT_EQ(model->weatherLabel(), u"ATH"_s);
    model->setWeatherMetric(WeatherMetric::Uv);
    model->selectPlace(berlin);
    EXPECT_EQ(model->selectedPlace(), berlin);
    EXPECT_EQ(model->weatherLabel(), u"ATH"_s);
    EXPECT_EQ(model->weatherMetric(), WeatherMetric::Uv);
}

TEST_F(TickersSearchTest, ABlankQueryClosesTheCityForm)
{
    fakes.geocode.answer = [](const QString &) { return QList<WeatherClient::Place>{athens}; };
    typeAndWait(u"athens"_s);
    model->selectPlace(athens);
    model->setQuery(u"athens g"_s);
    EXPECT_EQ(model->selectedPlace(), athens) << "a new text keeps the choice";
    // A text of spaces alone counts as blank and closes the form, dropping the place and the
    // results. The label is kept.
    model->setQuery(u" \t"_s);
    EXPECT_EQ(model->selectedPlace(), std::nullopt);
    EXPECT_TRUE(model->cityResults().isEmpty());
    EXPECT_FALSE(model->citySearching());
    EXPECT_EQ(model->weatherLabel(), u"ATH"_s);
}

TEST_F(TickersSearchTest, AddingWeatherSlots)
{
    fakes.geocode.answer = [](const QString &) { return QList<WeatherClient::Place>{athens}; };
    typeAndWait(u"athens"_s);
    model->selectPlace(athens);
    model->addWeather(athens);
    QList<WatchEntry> list = fennerwhiskWatchlist().value();
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list.first(), WatchEntry::weatherSlot(WeatherSlot{37.98, 23.72, u"ATH"_s, WeatherMetric::TempNow}));
    // The id is built from the coordinates and the metric and leaves the label out, which is what
    // makes a renamed slot count as the same one below.
    EXPECT_EQ(list.first().id(), u"wx|37.98,23.72|tempNow"_s);
    EXPECT_EQ(model->query(), QString());
    // A successful add resets the form: text, label, place and results are gone.
    EXPECT_EQ(model->weatherLabel(), QString());
    EXPECT_EQ(model->selectedPlace(), std::nullopt);
    EXPECT_TRUE(model->cityResults().isEmpty());
    EXPECT_EQ(fakes.bridgeWrites, 0) << "weather slots leave the companion file alone";

    // The same place and metric under another label is the same slot.
    typeAndWait(u"athens"_s);
    model->selectPlace(athens);
    model->setWeatherLabel(u"Home"_s);
    model->addWeather(athens);
    EXPECT_EQ(fennerwhiskWatchlist().value().size(), 1);
    EXPECT_EQ(model->query(), u"athens"_s) << "a refused add keeps the form";
    EXPECT_EQ(model->selectedPlace(), athens);

    // Another metric is another slot; the metric stays for the next city.
    model->setWeatherMetric(WeatherMetric::Uv);
    model->addWeather(athens);
    list = fennerwhiskWatchlist().value();
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list.last().sym, u"Home"_s);
    EXPECT_EQ(list.last().id(), u"wx|37.98,23.72|uv"_s);
    EXPECT_EQ(model->weatherMetric(), WeatherMetric::Uv);
}

TEST_F(TickersSearchTest, ABlankLabelFallsBackToTheCitysLabel)
{
    // Coordinates without a fraction and an empty region, to see how the id writes them.
    const WeatherClient::Place whole{u"New York"_s, u"United States"_s, u""_s, 40.0, -74.0};
    model->setWeatherLabel(u" \t "_s);
    model->setWeatherMetric(WeatherMetric::Wind);
    model->addWeather(whole);
    const QList<WatchEntry> list = fennerwhiskWatchlist().value();
    ASSERT_EQ(list.size(), 1);
    // A label of spaces and a tab counts as empty, so it is made from the city: New York gives
    // NEW.
    EXPECT_EQ(list.first().sym, u"NEW"_s);
    EXPECT_EQ(list.first().id(), u"wx|40.0,-74.0|wind"_s) << "whole coordinates keep their .0";
}

// A pasted label may hold what a settings file cannot: it is dropped before the slot is made.
TEST_F(TickersSearchTest, TypedLabelsLoseWhatASettingsFileCannotHold)
{
    const WeatherClient::Place oslo{u"Oslo"_s, u"Norway"_s, u""_s, 59.9, 10.7};
    // Holds a control character inside the word and the noncharacter U+FFFF after it. Both are
    // dropped, which leaves Home.
    model->setWeatherLabel(u"Ho\x01me"_s + QChar(0xFFFF));
    model->addWeather(oslo);
    fakes.social.answer = [](const QString &) { return SocialClient::FetchResult::ok({1500, u"stars"_s}); };
    typeAndWait(u"owner/repo"_s);
    model->selectSocial(repo);
    // U+FFFE in front and half of a surrogate pair at the end are dropped too. The space that then
    // ends the text is trimmed, so the label is Repo.
    model->setSocialLabel(QChar(0xFFFE) + u"Repo "_s + QChar(0xD800));
    model->addSocial(repo);

    const QList<WatchEntry> list = fennerwhiskWatchlist().value();
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0].sym, u"Home"_s);
    ASSERT_TRUE(list[0].weather);
    // The label is kept in the symbol and in the weather data, so both must hold the cleaned text.
    EXPECT_EQ(list[0].weather->label, u"Home"_s);
    EXPECT_EQ(list[1], WatchEntry::socialSlot(SocialSlot{SocialPlatform::Github, u"owner/repo"_s, u"Repo"_s}));
}

// A place and the line of detail expected under its name.
struct DetailCase
{
    WeatherClient::Place place;
    QString detail;
};

class PlaceDetails : public testing::TestWithParam<DetailCase>
{ };

TEST_P(PlaceDetails, RegionThenCountry)
{
    EXPECT_EQ(TickersPaneModel::placeDetail(GetParam().place), GetParam().detail);
}

// Region and country are joined by a comma when both are there. With one of them empty the other
// stands alone without a comma, and with both empty the detail is empty.
INSTANTIATE_TEST_SUITE_P(Examples, PlaceDetails,
                         testing::Values(DetailCase{athens, u"Attica, Greece"_s},
                                         DetailCase{{u"Nauru"_s, u"Nauru"_s, u""_s, 0, 0}, u"Nauru"_s},
                                         DetailCase{{u"X"_s, u""_s, u"Region"_s, 0, 0}, u"Region"_s},
                                         DetailCase{{u"Nowhere"_s, u""_s, u""_s, 0, 0}, u""_s}));

// ---- social accounts

TEST_F(TickersSearchTest, SuggestionsFollowTheText)
{
    model->setQuery(u"owner/repo"_s);
    // A slash makes the text a repository, so GitHub is the one suggestion.
    EXPECT_EQ(model->suggestions(), QList<SocialClient::Suggestion>{repo});
    EXPECT_EQ(TickersPaneModel::suggestionDetail(repo), u"owner/repo · stars"_s);
    model->setQuery(u"name"_s);
    QList<SocialPlatform> platforms;
    for (const SocialClient::Suggestion &suggestion : model->suggestions())
        platforms << suggestion.platform;
    // A bare name could be an account on four platforms, and the order of the rows is part of what
    // is checked.
    EXPECT_EQ(platforms,
              (QList<SocialPlatform>{SocialPlatform::Youtube, SocialPlatform::Github, SocialPlatform::Twitch,
                                     SocialPlatform::Bluesky}));
    EXPECT_EQ(TickersPaneModel::suggestionDetail(model->suggestions().first()), u"@name · subscribers"_s);
    model->setQuery(u"r/something"_s);
    // This text also has a slash, yet it must not be taken for a repository with the owner r.
    EXPECT_TRUE(model->suggestions().isEmpty());
}

TEST_F(TickersSearchTest, ChoosingAnAccountFetchesItsPreview)
{
    fakes.social.hold = true;
    model->setQuery(u"name"_s);
    // Read after the text was set, so the step of one below comes from choosing the account alone.
    const qint64 token = model->socialToken();
    model->selectSocial(bsky);
    EXPECT_EQ(model->selectedSocial(), bsky);
    EXPECT_EQ(model->socialLabel(), u"BSKY"_s);
    EXPECT_TRUE(model->socialPreviewing());
    EXPECT_EQ(model->socialToken(), token + 1);
    EXPECT_EQ(fakes.social.requests, (QStringList{u"bluesky|name.bsky.social"_s}));

    model->selectSocial(youtube);
    EXPECT_EQ(model->socialLabel(), u"BSKY"_s) << "a label already there stays";
    // The answers arrive in reverse: the newer request, index 1, first and the older one after it.
    // The late 7 followers must not replace the count of the account now chosen.
    fakes.social.release(1, SocialClient::FetchResult::ok({2'000'000, u""_s}));
    fakes.social.release(0, SocialClient::FetchResult::ok({7, u"followers"_s}));
    EXPECT_EQ(model->selectedSocial(), youtube);
    ASSERT_TRUE(model->socialPreview());
    // Two million is shortened to 2m, and the empty unit adds no trailing space.
    EXPECT_EQ(TickersPaneModel::previewText(*model->socialPreview()), u"2m"_s) << "the first answer was dropped";
    EXPECT_FALSE(model->socialPreviewing());
}

// A failed fetch and the message it must put on screen.
struct PreviewErrorCase
{
    SocialClient::FetchResult result;
    QString message;
};

// Combines the search fixture with a parameter, so each outcome runs with its own model and fakes.
class PreviewErrors : public TickersSearchTest, public testing::WithParamInterface<PreviewErrorCase>
{ };

// The fake answers at once, so the error is there as soon as the account is chosen. A second
// choice of the same account must fetch again and replace the error with the count.
TEST_P(PreviewErrors, ShowAMessageAndNoCount)
{
    fakes.social.answer = [result = GetParam().result](const QString &) { return result; };
    model->setQuery(u"name"_s);
    model->selectSocial(youtube);
    EXPECT_FALSE(model->socialPreviewing());
    EXPECT_EQ(model->socialPreview(), std::nullopt);
    EXPECT_EQ(model->socialPreviewError(), GetParam().message);

    // Choosing the row again retries.
    fakes.social.answer = [](const QString &) { return SocialClient::FetchResult::ok({5, u"subscribers"_s}); };
    model->selectSocial(youtube);
    EXPECT_EQ(model->socialPreviewError(), std::nullopt);
    EXPECT_EQ(model->socialPreview(), (SocialClient::Count{5, u"subscribers"_s}));
    EXPECT_EQ(fakes.social.requests.size(), 2);
}

// The two outcomes need different texts: one says that the platform is not connected, the other
// asks the user to check the handle.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, PreviewErrors,
    testing::Values(
        PreviewErrorCase{SocialClient::FetchResult::notConfigured(),
                         u"YouTube counters aren't connected yet — GitHub, Bluesky and Mastodon work today."_s},
        PreviewErrorCase{SocialClient::FetchResult::failed(),
                         u"Couldn't fetch that account — check the YouTube handle and try again."_s}));

TEST_F(TickersSearchTest, AddingASocialSlot)
{
    fakes.social.answer = [](const QString &) { return SocialClient::FetchResult::ok({1500, u"stars"_s}); };
    typeAndWait(u"owner/repo"_s);
    model->selectSocial(repo);
    // 1500 is shortened to 1.5K, followed by the unit the service gave.
    EXPECT_EQ(TickersPaneModel::previewText(*model->socialPreview()), u"1.5K stars"_s);
    // Spaces alone count as no label, so the slot falls back to the platform's own GH.
    model->setSocialLabel(u"  "_s);
    model->addSocial(repo);
    const QList<WatchEntry> list = fennerwhiskWatchlist().value();
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list.first(), WatchEntry::socialSlot(SocialSlot{SocialPlatform::Github, u"owner/repo"_s, u"GH"_s}));
    EXPECT_EQ(model->query(), QString());
    EXPECT_EQ(model->selectedSocial(), std::nullopt);
    EXPECT_EQ(model->socialLabel(), QString());
    EXPECT_EQ(model->socialPreview(), std::nullopt);
    // Like weather slots, social slots are not written to the bridge.
    EXPECT_EQ(fakes.bridgeWrites, 0);

    // The same account again changes nothing and keeps the set-up.
    typeAndWait(u"owner/repo"_s);
    model->selectSocial(repo);
    model->setSocialLabel(u"Repo"_s);
    model->addSocial(repo);
    // The account decides whether a slot is a duplicate, not the label: Repo instead of GH is
    // still refused, and the form stays filled in.
    EXPECT_EQ(fennerwhiskWatchlist().value().size(), 1);
    EXPECT_EQ(model->selectedSocial(), repo);
    EXPECT_EQ(model->socialLabel(), u"Repo"_s);
    EXPECT_TRUE(model->socialPreview());
    EXPECT_EQ(model->query(), u"owner/repo"_s);
}

// ---- lifetime

TEST_F(TickersSearchTest, AnswersAfterThePaneHasGoneAreDropped)
{
    fakes.yahoo.hold = true;
    fakes.geocode.hold = true;
    fakes.social.hold = true;
    typeAndWait(u"name"_s);
    model->selectSocial(youtube);
    model->setQuery(u"names"_s); // a search waiting out its pause
    // At this point three answers are held and one search is waiting out its pause, so each kind
    // of late callback meets a model that is gone.
    model.reset();
    // Passes the end of the pause. The request count checked at the end stays at one, so the
    // search for names was never sent.
    fakes.clock.advance(1s);
    fakes.yahoo.release(0, {{u"NAME"_s}});
    fakes.geocode.release(0, {athens});
    fakes.social.release(0, SocialClient::FetchResult::ok({1, u""_s}));
    // The engine side may publish after the pane has closed as well, and this must not reach the
    // destroyed model.
    fakes.publish({u"BTC"_s}, {});
    settle();
    EXPECT_EQ(fakes.yahoo.requests.size(), 1);
}

// ---- units

TEST_F(TickersSearchTest, UnitsWriteTheirKeyOnly)
{
    // The three units get known values first, so a setter that wrote to a wrong key would be
    // noticed.
    fennerwhiskWeatherUnit().setValue(TemperatureUnit::Celsius);
    fennerwhiskWindUnit().setValue(WindUnit::Kmh);
    fennerwhiskPrecipUnit().setValue(PrecipUnit::Mm);
    QSignalSpy units(model.get(), &TickersPaneModel::unitsChanged);
    model->setWindUnit(WindUnit::Mph);
    EXPECT_EQ(fennerwhiskWindUnit().value(), WindUnit::Mph);
    EXPECT_EQ(model->windUnit(), WindUnit::Mph);
    EXPECT_EQ(fennerwhiskWeatherUnit().value(), TemperatureUnit::Celsius);
    EXPECT_EQ(fennerwhiskPrecipUnit().value(), PrecipUnit::Mm);
    // At least one signal is asked for, not exactly one, as a single change may be announced more
    // than once.
    EXPECT_GE(units.count(), 1);
    model->setWeatherUnit(TemperatureUnit::Fahrenheit);
    model->setPrecipUnit(PrecipUnit::Inch);
    EXPECT_EQ(model->weatherUnit(), TemperatureUnit::Fahrenheit);
    EXPECT_EQ(model->precipUnit(), PrecipUnit::Inch);
    // The wind unit is read again at the end to show that the two later setters left it alone.
    EXPECT_EQ(model->windUnit(), WindUnit::Mph);
}

} // namespace

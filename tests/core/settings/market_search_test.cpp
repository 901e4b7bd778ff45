// The market side of the watchlist search: which markets a text finds, which quote-service
// answers stay beside them, the slots a click adds and the row captions.
#include "core/settings/market_search.h"
#include "core/settings/social_slot_rules.h"

#include "qt_printers.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using MarketSearch::Market;
using YahooSearch::YahooMatch;

namespace {

// Checks the way from a search text to a new slot: finding markets, dropping quote-service answers
// that a listed market already covers, building the watchlist entry, spotting duplicates and
// captioning the rows. SocialSlotRules gets the same treatment for social counters at the end. The
// tests share no state; most run a table of rows through one or two calls. This helper flattens
// markets into strings tagged "c:" or "b:", so that one list comparison covers name, kind and
// order.
QStringList names(const QList<Market> &markets)
{
    QStringList out;
    for (const Market &market : markets)
        out << (market.isBuilder ? u"b:"_s : u"c:"_s) + market.name;
    return out;
}

// The core and builder lists are passed to the search separately, since a market's kind comes from
// the list it was found in and not from its spelling.
struct MatchCase
{
    const char *label;
    QString text;
    QStringList core;
    QStringList builder;
    QStringList expected; // "c:" core, "b:" builder
};

class Matching : public testing::TestWithParam<MatchCase>
{ };

TEST_P(Matching, FindsMarketsByNameOrAlias)
{
    const MatchCase &c = GetParam();
    EXPECT_EQ(names(MarketSearch::matches(c.text, c.core, c.builder)), c.expected);
}

// The text is trimmed and compared without regard to case as a part of the name, so "btc" finds
// WBTC too. An alias reaches a ticker that shares no such text: "nvidia" finds xyz:NVDA, with the
// alias applied behind the prefix. "gold" does not find PAXG. The blank rows matter because an
// empty string is contained in every name and would otherwise match the whole list.
INSTANTIATE_TEST_SUITE_P(
    Examples, Matching,
    testing::Values(
        MatchCase{"substring in upper case", u"btc"_s, {u"BTC"_s, u"ETH"_s, u"WBTC"_s}, {}, {u"c:BTC"_s, u"c:WBTC"_s}},
        MatchCase{"an alias finds its ticker", u"bitcoin"_s, {u"ETH"_s, u"BTC"_s}, {}, {u"c:BTC"_s}},
        MatchCase{
            "alias of a prefixed builder name", u"nvidia"_s, {}, {u"xyz:NVDA"_s, u"xyz:TSLA"_s}, {u"b:xyz:NVDA"_s}},
        MatchCase{"alias of a builder name without prefix", u"tesla"_s, {}, {u"TSLA"_s}, {u"b:TSLA"_s}},
        MatchCase{"the prefix takes part in the name test",
                  u"xyz"_s,
                  {u"BTC"_s},
                  {u"xyz:TSLA"_s, u"xyz:GOLD"_s},
                  {u"b:xyz:TSLA"_s, u"b:xyz:GOLD"_s}},
        MatchCase{"core before builder, each in list order",
                  u"gold"_s,
                  {u"PAXG"_s, u"GOLD"_s},
                  {u"xyz:GOLD"_s},
                  {u"c:GOLD"_s, u"b:xyz:GOLD"_s}},
        MatchCase{
            "spaces and tabs are trimmed", u" \tEth\t "_s, {u"ETH"_s, u"ETHFI"_s}, {}, {u"c:ETH"_s, u"c:ETHFI"_s}},
        MatchCase{"a blank text finds nothing", u"  \t"_s, {u"BTC"_s}, {u"xyz:TSLA"_s}, {}},
        MatchCase{"the empty text finds nothing", u""_s, {u"BTC"_s}, {}, {}},
        MatchCase{"nothing matches", u"zzz"_s, {u"BTC"_s}, {u"xyz:TSLA"_s}, {}}),
    [](const auto &param) {
        std::string name = param.param.label;
        // GoogleTest accepts letters, digits and underscores in a test name, so "nothing matches"
        // becomes "nothing_matches". Labels must still differ after this, as duplicate names are
        // rejected. The cast is needed because std::isalnum is undefined for a negative char.
        std::replace_if(
            name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
        return name;
    });

TEST(MarketSearchCap, AtMost25CoreFirst)
{
    QStringList core;
    // Thirty core matches exceed the cap by themselves, so the first search ends at AB24 and no
    // builder market gets in.
    for (int i = 0; i < 30; ++i)
        core << u"AB%1"_s.arg(i);
    QStringList builder;
    for (int i = 0; i < 10; ++i)
        builder << u"xyz:AB%1"_s.arg(i);
    const QList<Market> found = MarketSearch::matches(u"ab"_s, core, builder);
    // Stops the test on a wrong size, since the lines below read elements by position.
    ASSERT_EQ(found.size(), 25);
    EXPECT_EQ(found.first(), (Market{u"AB0"_s, false}));
    EXPECT_EQ(found.last(), (Market{u"AB24"_s, false}));

    // 20 core and 10 builder matches: all core ones, then the first 5 builder ones.
    core.resize(20);
    const QList<Market> mixed = MarketSearch::matches(u"ab"_s, core, builder);
    ASSERT_EQ(mixed.size(), 25);
    EXPECT_EQ(mixed.at(19), (Market{u"AB19"_s, false}));
    // Position 20 is the first after the core matches 0 to 19, and the builder list starts again
    // from its own beginning.
    EXPECT_EQ(mixed.at(20), (Market{u"xyz:AB0"_s, true}));
}

// The flag decides, not the colon: the same "xyz:TSLA" comes back whole when it is not a builder
// name. The rest keeps its letter case, so "XYZ:tsla" gives "tsla".
TEST(MarketSearchNames, BareNameStripsOnlyABuilderPrefix)
{
    EXPECT_EQ(MarketSearch::bareName(u"xyz:TSLA"_s, true), u"TSLA"_s);
    EXPECT_EQ(MarketSearch::bareName(u"XYZ:tsla"_s, true), u"tsla"_s);
    EXPECT_EQ(MarketSearch::bareName(u"TSLA"_s, true), u"TSLA"_s);
    EXPECT_EQ(MarketSearch::bareName(u"xyz:TSLA"_s, false), u"xyz:TSLA"_s);
}

TEST(MarketSearchAnswers, AnswersNamingAListedMarketAreLeftOut)
{
    const QList<YahooMatch> answers{{u"BTC-USD"_s, u"Bitcoin USD"_s, u"CCC"_s, u"CRYPTOCURRENCY"_s},
                                    {u"^GSPC"_s, u"S&P 500"_s, u"SNP"_s, u"INDEX"_s},
                                    {u"TSLA"_s, u"Tesla"_s, u"NMS"_s, u"EQUITY"_s},
                                    {u"GC=F"_s, u"Gold"_s, u"CMX"_s, u"FUTURE"_s}};
    // Answers and markets are compared by their bare symbols in any case: BTC-USD falls to BTC,
    // TSLA to xyz:TSLA and GC=F to xyz:gc. Just ^GSPC has no counterpart here.
    const QList<Market> markets{{u"BTC"_s, false}, {u"xyz:TSLA"_s, true}, {u"xyz:gc"_s, true}};
    const QList<YahooMatch> kept = MarketSearch::keptAnswers(answers, markets);
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(kept.first().symbol, u"^GSPC"_s);

    // The caret is ignored as well, so a market GSPC removes ^GSPC and leaves the other three.
    EXPECT_EQ(MarketSearch::keptAnswers(answers, {{u"GSPC"_s, false}}).size(), 3);
    EXPECT_EQ(MarketSearch::keptAnswers(answers, {}), answers);
}

TEST(MarketSearchEntries, ExchangeSlots)
{
    const WatchEntry builder = MarketSearch::exchangeEntry(u"xyz:TSLA"_s, true);
    // The slot shows the bare name, while the hl field keeps the full market name and dex holds
    // the part before the colon.
    EXPECT_EQ(builder.sym, u"TSLA"_s);
    EXPECT_EQ(builder.source, u"hl"_s);
    EXPECT_EQ(builder.hl, u"xyz:TSLA"_s);
    EXPECT_EQ(builder.dex, u"xyz"_s);
    EXPECT_EQ(builder.yahoo, std::nullopt);
    EXPECT_EQ(builder.delayMin, 0);
    EXPECT_EQ(builder.kind, SlotKind::Ticker);
    // A new slot has no lot list, as opposed to an empty one.
    EXPECT_EQ(builder.lots, std::nullopt);
    EXPECT_FALSE(builder.isShort);
    EXPECT_EQ(builder.colorMode, SlotColorMode::On);
    EXPECT_EQ(builder.palette, SlotColorPalette{});

    const WatchEntry core = MarketSearch::exchangeEntry(u"kPEPE"_s, false);
    // The shown symbol is upper-cased but the market name keeps its own spelling. The id joins
    // both with a bar, so it carries the two spellings.
    EXPECT_EQ(core.sym, u"KPEPE"_s);
    EXPECT_EQ(core.hl, u"kPEPE"_s);
    // Without a prefix the field is absent, not an empty string.
    EXPECT_EQ(core.dex, std::nullopt);
    EXPECT_EQ(core.id(), u"KPEPE|kPEPE"_s);
}

TEST(MarketSearchEntries, QuoteServiceSlots)
{
    const WatchEntry entry = MarketSearch::quoteEntry({u"^GSPC"_s, u"S&P 500"_s, u"SNP"_s, u"INDEX"_s});
    // The shown symbol loses the service's markings: the leading caret here, "=F" and "-usd"
    // below, where the result is also upper-cased. The yahoo field keeps the symbol as the service
    // wrote it.
    EXPECT_EQ(entry.sym, u"GSPC"_s);
    EXPECT_EQ(entry.source, u"yahoo"_s);
    EXPECT_EQ(entry.yahoo, u"^GSPC"_s);
    EXPECT_EQ(entry.hl, std::nullopt);
    EXPECT_EQ(entry.dex, std::nullopt);
    // Slots from the quote service carry a delay of 15, exchange slots 0.
    EXPECT_EQ(entry.delayMin, 15);
    EXPECT_EQ(entry.kind, SlotKind::Ticker);
    EXPECT_EQ(MarketSearch::quoteEntry({u"ES=F"_s}).sym, u"ES"_s);
    EXPECT_EQ(MarketSearch::quoteEntry({u"btc-usd"_s}).sym, u"BTC"_s);
}

// One watchlist with the expected result of two separate lookups, one for a market and one for a
// quote-service answer.
struct DuplicateCase
{
    // Tells a reader what the row is about; the tests are named by their index, so any wording
    // will do.
    const char *label;
    QList<WatchEntry> watchlist;
    bool exchangeBtcListed; // adding the market BTC
    bool answerAaplListed; // adding the answer AAPL
};

class Duplicates : public testing::TestWithParam<DuplicateCase>
{ };

// A market is looked up by its symbol alone, whereas an answer can also be found through a slot's
// stored quote-service symbol.
TEST_P(Duplicates, AreFoundBySymbolInAnyCase)
{
    const DuplicateCase &c = GetParam();
    EXPECT_EQ(MarketSearch::hasSymbol(c.watchlist, u"BTC"_s), c.exchangeBtcListed);
    EXPECT_EQ(MarketSearch::hasAnswer(c.watchlist, {u"AAPL"_s}), c.answerAaplListed);
}

// The shown symbol is compared in any case and whatever the source, so a quote-service slot BTC
// blocks the market BTC. The stored symbol is compared exactly: a slot shown as APPLE is found for
// AAPL when it stores "AAPL", but not when it stores "aapl".
INSTANTIATE_TEST_SUITE_P(
    Examples, Duplicates,
    testing::Values(DuplicateCase{"empty", {}, false, false},
                    DuplicateCase{
                        "same symbol", {WatchEntry{.sym = u"BTC"_s, .source = u"hl"_s, .hl = u"BTC"_s}}, true, false},
                    DuplicateCase{"a quote-service slot with that symbol",
                                  {WatchEntry{.sym = u"BTC"_s, .source = u"yahoo"_s, .yahoo = u"BTC-USD"_s}},
                                  true,
                                  false},
                    DuplicateCase{"another letter case",
                                  {WatchEntry{.sym = u"btc"_s, .source = u"hl"_s},
                                   WatchEntry{.sym = u"aapl"_s, .source = u"yahoo"_s}},
                                  true,
                                  true},
                    DuplicateCase{"the stored quote-service symbol",
                                  {WatchEntry{.sym = u"APPLE"_s, .source = u"yahoo"_s, .yahoo = u"AAPL"_s}},
                                  false,
                                  true},
                    DuplicateCase{"the stored symbol compares exactly",
                                  {WatchEntry{.sym = u"APPLE"_s, .source = u"yahoo"_s, .yahoo = u"aapl"_s}},
                                  false,
                                  false}),
    [](const auto &param) { return std::to_string(param.index); });

struct CaptionCase
{
    QString type;
    QString caption;
};

class Captions : public testing::TestWithParam<CaptionCase>
{ };

TEST_P(Captions, TypeCapitalisedPerWord)
{
    EXPECT_EQ(MarketSearch::typeCaption(GetParam().type), GetParam().caption);
}

// The first letter of a word goes to upper case and the rest to lower, so ETF reads "Etf". An
// empty type drops the separator along with the word. The last row keeps its double space and
// turns é into É, so handling ASCII letters alone would not pass.
INSTANTIATE_TEST_SUITE_P(Examples, Captions,
                         testing::Values(CaptionCase{u"EQUITY"_s, u"Equity · Delayed"_s},
                                         CaptionCase{u"ETF"_s, u"Etf · Delayed"_s}, CaptionCase{u""_s, u"Delayed"_s},
                                         CaptionCase{u"mutual fund"_s, u"Mutual Fund · Delayed"_s},
                                         CaptionCase{u"CRYPTOCURRENCY"_s, u"Cryptocurrency · Delayed"_s},
                                         CaptionCase{u"éTF  x"_s, u"Étf  X · Delayed"_s}));

// ---- social counters

struct SocialCase
{
    SocialClient::Suggestion suggestion;
    QString tag;
    QString detail;
};

// The tag follows from the platform, while the detail text needs the whole suggestion.
class SocialRows : public testing::TestWithParam<SocialCase>
{ };

TEST_P(SocialRows, TagAndNoun)
{
    const SocialCase &c = GetParam();
    EXPECT_EQ(SocialSlotRules::defaultTag(c.suggestion.platform), c.tag);
    EXPECT_EQ(SocialSlotRules::detail(c.suggestion), c.detail);
}

// GitHub has two rows because its noun depends on the name: with a slash it is a repository and
// counts stars, without one it is an account and counts followers.
INSTANTIATE_TEST_SUITE_P(
    Platforms, SocialRows,
    testing::Values(SocialCase{{SocialPlatform::Youtube, u"@name"_s}, u"YT"_s, u"@name · subscribers"_s},
                    SocialCase{{SocialPlatform::Github, u"owner/repo"_s}, u"GH"_s, u"owner/repo · stars"_s},
                    SocialCase{{SocialPlatform::Github, u"name"_s}, u"GH"_s, u"name · followers"_s},
                    SocialCase{{SocialPlatform::Reddit, u"r/x"_s}, u"r/"_s, u"r/x · members"_s},
                    SocialCase{{SocialPlatform::Twitch, u"name"_s}, u"TW"_s, u"name · followers"_s},
                    SocialCase{{SocialPlatform::Bluesky, u"a.b"_s}, u"BSKY"_s, u"a.b · followers"_s},
                    SocialCase{
                        {SocialPlatform::Mastodon, u"me@x.social"_s}, u"MSTDN"_s, u"me@x.social · followers"_s}));

TEST(SocialSlotRulesTexts, PreviewAndMessages)
{
    // The noun is trimmed and lower-cased. If nothing is left of it, as in the next check, the
    // number stands alone without a trailing space.
    EXPECT_EQ(SocialSlotRules::previewText({1500, u" Followers\t"_s}), u"1.5K followers"_s);
    EXPECT_EQ(SocialSlotRules::previewText({2'000'000, u" "_s}), u"2m"_s);
    EXPECT_EQ(SocialSlotRules::notConfiguredMessage(SocialPlatform::Youtube),
              u"YouTube counters aren't connected yet — GitHub, Bluesky and Mastodon work today."_s);
    EXPECT_EQ(SocialSlotRules::failedMessage(SocialPlatform::Bluesky),
              u"Couldn't fetch that account — check the Bluesky handle and try again."_s);
}

TEST(SocialSlotRulesTexts, TheSlotKeepsTheTypedLabelElseTheTag)
{
    const SocialClient::Suggestion repo{SocialPlatform::Github, u"owner/repo"_s};
    // A label of nothing but spaces and tabs counts as not typed, so the platform's tag takes its
    // place in both the symbol and the social part.
    const WatchEntry blank = SocialSlotRules::entry(repo, u" \t "_s);
    EXPECT_EQ(blank.sym, u"GH"_s);
    EXPECT_EQ(blank.source, u"social"_s);
    EXPECT_EQ(blank.kind, SlotKind::Social);
    EXPECT_EQ(blank.social, (SocialSlot{SocialPlatform::Github, u"owner/repo"_s, u"GH"_s}));
    // The id is made of platform and name, with no label in it.
    EXPECT_EQ(blank.id(), u"soc|github|owner/repo"_s);
    // The typed label is trimmed but keeps its letter case, unlike a market's symbol.
    EXPECT_EQ(SocialSlotRules::entry(repo, u" Stars "_s).sym, u"Stars"_s);
}

} // namespace

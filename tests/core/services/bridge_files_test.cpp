// The companion bridge files: their bytes (against a fresh installation's file and single
// slots), which settings go in, the unchanged-content skip, the .tmp-then-rename write and
// what a failed write leaves behind.
#include "core/services/bridge_files.h"

#include "core/models/settings_keys.h"

#include "qt_printers.h"

#include "log_capture.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTimeZone>

#include <optional>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

// Names each case of a table after its `name`.
struct CaseName
{
    // A template, so that one functor serves both SlotCase and FailureCase. GoogleTest needs the
    // names to be unique within a suite and made of letters and digits.
    template<class Case>
    std::string operator()(const testing::TestParamInfo<Case> &tested) const
    {
        return tested.param.name;
    }
};

// A file that cannot be opened gives nullopt, which a comparison tells apart from an empty file.
std::optional<QByteArray> readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

// A failed ASSERT leaves only this helper; the test is marked as failed but the caller goes on.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// The placeholder makes a comparison fail visibly when the fixture cannot be read, where an empty
// array might match an empty result.
QByteArray fixture(const char *name)
{
    return readFile(QStringLiteral(FIXTURES_DIR "/platform/") + QString::fromLatin1(name)).value_or("<missing>");
}

WatchEntry exchangeSlot(const QString &sym)
{
    return WatchEntry{.sym = sym, .source = u"hl"_s, .hl = sym};
}

// The market gets its prefix here, so GOLD becomes "xyz:GOLD" in hl, while dex holds the bare
// "xyz".
WatchEntry builderSlot(const QString &sym, const QString &market)
{
    return WatchEntry{.sym = sym, .source = u"hl"_s, .hl = u"xyz:"_s + market, .dex = u"xyz"_s};
}

WatchEntry quoteSlot(const QString &sym, const QString &yahoo, qint64 delayMin)
{
    return WatchEntry{.sym = sym, .source = u"yahoo"_s, .yahoo = yahoo, .delayMin = delayMin};
}

// Tests pick from this list by index: 0 is the weather slot, 1 the social one, 2 the first system
// one. Keep that order when adding kinds. The result of make() is dereferenced unchecked, so the
// coordinates must be ones it accepts.
QList<WatchEntry> otherKinds()
{
    return {WatchEntry::weatherSlot(*WeatherSlot::make(51.5, -0.12, u"London"_s, WeatherMetric::TempNow)),
            WatchEntry::socialSlot(SocialSlot{SocialPlatform::Github, u"octocat"_s, u"Octo"_s}),
            WatchEntry::systemSlot(SystemMetric::CpuRam), WatchEntry::systemSlot(SystemMetric::Network)};
}

// ---- The bytes ----

TEST(BridgeConfigJson, OneExchangeSlotAsInTheCompanionsExample)
{
    // The comparison is of bytes: keys in alphabetical order, no spaces, and delay_min written
    // even when it is 0, while the unset yahoo and dex are left out.
    EXPECT_EQ(BridgeConfig::configJson({exchangeSlot(u"BTC"_s)}, u"5m"_s, {}, 300),
              QByteArray(R"({"candle_tf":"5m","news_feeds":[],"rss_refresh_sec":300,)"
                         R"("watchlist":[{"delay_min":0,"hl":"BTC","source":"hl","sym":"BTC"}]})"));
}

struct SlotCase
{
    const char *name;
    QList<WatchEntry> watchlist;
    QByteArray tickers; // the "watchlist" array
};

// GoogleTest finds this by argument lookup and prints the case name in failures instead of a dump
// of the struct.
void PrintTo(const SlotCase &c, std::ostream *os)
{
    *os << c.name;
}

class BridgeConfigSlots : public testing::TestWithParam<SlotCase>
{ };

TEST_P(BridgeConfigSlots, WritesTickerSlotsOnly)
{
    // Timeframe, feeds and refresh interval are the same for all rows, so only the watchlist array
    // can differ.
    const QByteArray json = BridgeConfig::configJson(GetParam().watchlist, u"1h"_s, {}, 60);
    EXPECT_EQ(json,
              R"({"candle_tf":"1h","news_feeds":[],"rss_refresh_sec":60,"watchlist":)" + GetParam().tickers + '}');
}

// Rows without a ticker expect an empty array, not a missing key. The row for SOL sets lots,
// isShort and colorMode and still expects the bytes of a plain slot. In the last row the quote,
// the backslash and the tab are escaped, the euro sign comes out as its three UTF-8 bytes E2 82
// AC, and the slash in "</x>" stays as it is.
INSTANTIATE_TEST_SUITE_P(
    Table, BridgeConfigSlots,
    testing::Values(
        SlotCase{"NoSlots", {}, "[]"}, SlotCase{"OnlyWeatherSocialAndSystemSlots", otherKinds(), "[]"},
        SlotCase{"BuilderSlotHasDexAndNoYahoo",
                 {builderSlot(u"GOLD"_s, u"GOLD"_s)},
                 R"([{"delay_min":0,"dex":"xyz","hl":"xyz:GOLD","source":"hl","sym":"GOLD"}])"},
        SlotCase{"QuoteSlotHasItsDelayAndNoHl",
                 {quoteSlot(u"VIX"_s, u"^VIX"_s, 15)},
                 R"([{"delay_min":15,"source":"yahoo","sym":"VIX","yahoo":"^VIX"}])"},
        SlotCase{"TickersKeepTheirOrderAmongOtherKinds",
                 {otherKinds().at(0), exchangeSlot(u"ETH"_s), otherKinds().at(2), exchangeSlot(u"BTC"_s)},
                 R"([{"delay_min":0,"hl":"ETH","source":"hl","sym":"ETH"},)"
                 R"({"delay_min":0,"hl":"BTC","source":"hl","sym":"BTC"}])"},
        SlotCase{"PositionsAndColoursStayOut",
                 {WatchEntry{.sym = u"SOL"_s,
                             .source = u"hl"_s,
                             .hl = u"SOL"_s,
                             .lots = QList<Lot>{Lot{2, 150}},
                             .isShort = true,
                             .colorMode = SlotColorMode::Off}},
                 R"([{"delay_min":0,"hl":"SOL","source":"hl","sym":"SOL"}])"},
        SlotCase{"TextIsEscaped",
                 {WatchEntry{.sym = u"A\"B\\C\u20AC\t"_s, .source = u"yahoo"_s, .yahoo = u"</x>"_s}},
                 "[{\"delay_min\":0,\"source\":\"yahoo\",\"sym\":\"A\\\"B\\\\C\xE2\x82\xAC\\t\",\"yahoo\":\"</x>\"}]"}),
    CaseName());

TEST(BridgeConfigJson, TakesTheFirstTwentyChannelsWithNameAndAddressOnly)
{
    QList<NewsFeed> feeds;
    // The third field alternates, false for feed 1 and true for feed 20. Both are compared as
    // whole objects below, so neither value may leak into the file.
    for (int i = 1; i <= 25; ++i)
        feeds.append(NewsFeed{u"Feed %1"_s.arg(i), u"https://example.org/%1.xml"_s.arg(i), i % 2 == 0});
    const QJsonObject object = QJsonDocument::fromJson(BridgeConfig::configJson({}, u"5m"_s, feeds, 300)).object();
    const QJsonArray written = object.value(u"news_feeds"_s).toArray();
    // An assertion that stops the test, because at(19) below needs twenty elements.
    ASSERT_EQ(written.size(), 20);
    EXPECT_EQ(written.at(0).toObject(),
              (QJsonObject{{u"name"_s, u"Feed 1"_s}, {u"url"_s, u"https://example.org/1.xml"_s}}));
    EXPECT_EQ(written.at(19).toObject(),
              (QJsonObject{{u"name"_s, u"Feed 20"_s}, {u"url"_s, u"https://example.org/20.xml"_s}}));
    // Shows that the top-level keys stay the same four when the watchlist is empty.
    EXPECT_EQ(object.keys(), (QStringList{u"candle_tf"_s, u"news_feeds"_s, u"rss_refresh_sec"_s, u"watchlist"_s}));
}

TEST(BridgeConfigJson, ChartRequest)
{
    // The slot's delay of 15 is not part of a request. Only the fields of its own source appear:
    // yahoo here, hl and dex for the builder slot below, where a ts of 0 is still written.
    EXPECT_EQ(BridgeConfig::chartRequestJson(u"req-7"_s, quoteSlot(u"VIX"_s, u"^VIX"_s, 15), u"1h"_s, 120, 1767605400),
              QByteArray(R"({"bars":120,"id":"req-7","source":"yahoo","sym":"VIX","tf":"1h","ts":1767605400,)"
                         R"("yahoo":"^VIX"})"));
    EXPECT_EQ(
        BridgeConfig::chartRequestJson(u"r"_s, builderSlot(u"CL"_s, u"CL"_s), u"5m"_s, 32, 0),
        QByteArray(R"({"bars":32,"dex":"xyz","hl":"xyz:CL","id":"r","source":"hl","sym":"CL","tf":"5m","ts":0})"));
}

TEST(BridgeConfigPaths, InTheCompanionsDataFolder)
{
    // Taken from the environment at run time, so the expectation follows the data home of the test
    // process.
    const QString folder = qEnvironmentVariable("XDG_DATA_HOME") + u"/quorvel"_s;
    EXPECT_EQ(BridgeConfig::defaultDirectory(), folder);
    // Built without a folder, so each of the four paths has to lie in the default directory.
    const BridgeConfig bridge;
    EXPECT_EQ(bridge.configPath(), folder + u"/notch-config.json"_s);
    EXPECT_EQ(bridge.statePath(), folder + u"/state.json"_s);
    EXPECT_EQ(bridge.chartRequestPath(), folder + u"/chart-request.json"_s);
    EXPECT_EQ(bridge.chartDetailPath(), folder + u"/chart-detail.json"_s);
}

// ---- Writing from the settings ----

class BridgeConfigWrite : public testing::Test
{
protected:
    // The settings live in the standard store that all tests of the process share. Clearing it
    // before and after lets each test start from the defaults and leave nothing to the next.
    void SetUp() override { Prefs::removeAll(UserDefaults::standard()); }
    void TearDown() override { Prefs::removeAll(UserDefaults::standard()); }

    QStringList folderEntries() const
    {
        // Hidden and System widen the listing to dot files, pipes and dangling links, so a
        // leftover of a write shows up whatever it is.
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }

    QTemporaryDir home;
    // Two levels below the temporary folder, neither of them created yet. The members are
    // initialised in the order of declaration, so home has to come before folder and folder before
    // bridge.
    const QString folder = home.filePath(u"share/quorvel"_s);
    const BridgeConfig bridge{folder};
};

TEST_F(BridgeConfigWrite, AFreshInstallationWritesItsDefaultsIntoANewFolder)
{
    // Makes sure that write() itself has to create the folder, together with its parent "share".
    ASSERT_FALSE(QFileInfo::exists(folder));
    const LogCapture log("com.caldrumwerk.fennerwhisk.bridge", LogCapture::EnableDebug | LogCapture::PrefixLevel);
    EXPECT_TRUE(bridge.write());
    EXPECT_EQ(readFile(bridge.configPath()), fixture("notch-config-defaults.json"));
    // The configuration is the only entry, so the temporary file was renamed and not left beside
    // it.
    EXPECT_EQ(folderEntries(), QStringList{u"notch-config.json"_s});
    // The prefix comes from PrefixLevel, and 8 is the number of slots in the default watchlist.
    EXPECT_EQ(log.lines(), QStringList{u"debug: wrote bridge config: 8 symbols, tf=5m"_s});
}

TEST_F(BridgeConfigWrite, TakesTheSettingsOfTheFirstLaneWithHiddenSlots)
{
    using namespace SettingsKeys;
    // Of these three slots the social one is dropped for its kind, while BTC is expected in the
    // file although the next line hides it.
    fennerwhiskWatchlist().setValue({exchangeSlot(u"BTC"_s), otherKinds().at(1), quoteSlot(u"VIX"_s, u"^VIX"_s, 15)});
    fennerwhiskHiddenTickers().setValue({u"BTC"_s});
    fennerwhiskCandleTimeframe().setValue(u"15m"_s);
    fennerwhiskRssRefreshSec().setValue(120);
    fennerwhiskNewsFeeds().setValue({NewsFeed{u"Wire"_s, u"https://wire.example/rss"_s, true}});
    // The other list of feeds gets its own entry, so that its name or address would show in the
    // bytes if the wrong list were read.
    fennerwhiskNewsFeedsB().setValue({NewsFeed{u"Other lane"_s, u"https://b.example/rss"_s, false}});
    EXPECT_TRUE(bridge.write());
    EXPECT_EQ(readFile(bridge.configPath()),
              QByteArray(R"({"candle_tf":"15m","news_feeds":[{"name":"Wire","url":"https://wire.example/rss"}],)"
                         R"("rss_refresh_sec":120,"watchlist":[{"delay_min":0,"hl":"BTC","source":"hl","sym":"BTC"},)"
                         R"({"delay_min":15,"source":"yahoo","sym":"VIX","yahoo":"^VIX"}]})"));
}

TEST_F(BridgeConfigWrite, UnchangedSettingsLeaveTheFileAlone)
{
    // Puts down the file that the second write is going to find unchanged.
    ASSERT_TRUE(bridge.write());
    // Stamp the file far in the past: a rewrite would give it the present time.
    const QDateTime past(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc());
    {
        // Setting the time needs an open file. ReadWrite keeps the content, where WriteOnly would
        // empty it and make the next write a real one. The block closes the file before write()
        // looks at it.
        QFile file(bridge.configPath());
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(past, QFileDevice::FileModificationTime));
    }
    // Started after the first write, so its line is not among those compared.
    const LogCapture log("com.caldrumwerk.fennerwhisk.bridge", LogCapture::EnableDebug | LogCapture::PrefixLevel);
    EXPECT_TRUE(bridge.write());
    EXPECT_EQ(QFileInfo(bridge.configPath()).lastModified().toUTC(), past);
    EXPECT_EQ(log.lines(), QStringList{u"debug: bridge config unchanged — skipping write"_s});

    // One changed setting changes the bytes, which has to end the skip: the file gets a new time
    // and the log reports a write again.
    SettingsKeys::fennerwhiskCandleTimeframe().setValue(u"1h"_s);
    EXPECT_TRUE(bridge.write());
    EXPECT_NE(QFileInfo(bridge.configPath()).lastModified().toUTC(), past);
    EXPECT_EQ(log.lines().last(), u"debug: wrote bridge config: 8 symbols, tf=1h"_s);
}

TEST_F(BridgeConfigWrite, AnyOtherContentIsReplacedWhole)
{
    ASSERT_TRUE(QDir().mkpath(folder));
    // The old content starts with exactly the right bytes and goes on after them. A comparison of
    // the common length only, or an overwrite without truncation, would leave the tail in place.
    writeFile(bridge.configPath(), fixture("notch-config-defaults.json") + "\n{\"garbage\":"); // longer, same start
    EXPECT_TRUE(bridge.write());
    EXPECT_EQ(readFile(bridge.configPath()), fixture("notch-config-defaults.json"));
}

TEST_F(BridgeConfigWrite, ALeftoverTemporaryFileIsReplacedNotWrittenThrough)
{
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString elsewhere = home.filePath(u"elsewhere.txt"_s);
    writeFile(elsewhere, "keep me");
    // With a link at the temporary name, a write that simply opened it would go through to
    // elsewhere.txt and destroy "keep me". The link itself has to be replaced.
    ASSERT_TRUE(QFile::link(elsewhere, bridge.configPath() + u".tmp"_s));
    EXPECT_TRUE(bridge.write());
    EXPECT_EQ(readFile(elsewhere), QByteArray("keep me"));
    EXPECT_EQ(folderEntries(), QStringList{u"notch-config.json"_s});

    // The timeframe has to change first, because with equal content write() skips and would never
    // get to the temporary file.
    SettingsKeys::fennerwhiskCandleTimeframe().setValue(u"1m"_s);
    writeFile(bridge.configPath() + u".tmp"_s, "half a fi");
    EXPECT_TRUE(bridge.write());
    EXPECT_EQ(folderEntries(), QStringList{u"notch-config.json"_s});
}

TEST_F(BridgeConfigWrite, APipeInPlaceOfTheFileIsReplacedNotRead)
{
    ASSERT_TRUE(QDir().mkpath(folder));
    // Opening a pipe for reading blocks until someone writes to it, so a comparison that opened
    // the target without looking at its type would hang the test here.
    ASSERT_EQ(::mkfifo(QFile::encodeName(bridge.configPath()).constData(), 0600), 0);
    EXPECT_TRUE(bridge.write());
    EXPECT_TRUE(QFileInfo(bridge.configPath()).isFile());
    EXPECT_EQ(readFile(bridge.configPath()), fixture("notch-config-defaults.json"));
}

struct FailureCase
{
    const char *name;
    // Puts an obstacle in the way, given the bridge folder and the target's path.
    std::function<void(const QString &folder, const QString &target)> obstruct;
    // Undoes the obstacle, so that the same bridge object can try again.
    std::function<void(const QString &folder, const QString &target)> clear;
};

void PrintTo(const FailureCase &c, std::ostream *os)
{
    *os << c.name;
}

// The base fixture derives from testing::Test and not from TestWithParam, so the parameter comes
// in through the separate interface.
class BridgeConfigWriteFailure : public BridgeConfigWrite, public testing::WithParamInterface<FailureCase>
{ };

TEST_P(BridgeConfigWriteFailure, KeepsThePreviousFileAndSucceedsOnceCleared)
{
    ASSERT_TRUE(bridge.write());
    const std::optional<QByteArray> before = readFile(bridge.configPath());
    // Without a change the write could be skipped as unchanged and never meet the obstacle.
    SettingsKeys::fennerwhiskCandleTimeframe().setValue(u"1d"_s);
    GetParam().obstruct(folder, bridge.configPath());
    {
        // The block limits the capture to the failing write, which has to log one line and no
        // more.
        const LogCapture log("com.caldrumwerk.fennerwhisk.bridge", LogCapture::EnableDebug | LogCapture::PrefixLevel);
        EXPECT_FALSE(bridge.write());
        ASSERT_EQ(log.lines().size(), 1);
        EXPECT_TRUE(log.lines().at(0).startsWith(u"error: bridge config write failed: "_s))
            << log.lines().at(0).toStdString();
    }
    // Only the case with the blocked temporary name still has a file here. In the other two the
    // obstacle itself has taken the place of the target or of its folder, so there is nothing to
    // compare.
    if (QFileInfo(bridge.configPath()).isFile()) {
        EXPECT_EQ(readFile(bridge.configPath()), before);
    }

    // The same object writes again without any new setting. Finding "1d" in the file shows that
    // the failed attempt did not make it count the content as already written.
    GetParam().clear(folder, bridge.configPath());
    EXPECT_TRUE(bridge.write());
    EXPECT_TRUE(readFile(bridge.configPath()).value_or("").contains(R"("candle_tf":"1d")"));
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{u"notch-config.json"_s});
}

// The obstacles stand at three places of a write: the temporary file, the rename onto the target
// and the creation of the folder.
INSTANTIATE_TEST_SUITE_P(
    Table, BridgeConfigWriteFailure,
    testing::Values(FailureCase{
                        "TemporaryNameTakenByAFolder",
                        [](const QString &, const QString &target) { QDir().mkpath(target + u".tmp/inside"_s); },
                        [](const QString &, const QString &target) { QDir(target + u".tmp"_s).removeRecursively(); }},
                    FailureCase{"TargetIsAFolder",
                                [](const QString &, const QString &target) {
                                    // The file has to go first, since mkpath cannot make a folder
                                    // where a file stands. The inner folder keeps the obstacle
                                    // from being empty, so a plain removal of it fails too.
                                    QFile::remove(target);
                                    QDir().mkpath(target + u"/inside"_s);
                                },
                                [](const QString &, const QString &target) { QDir(target).removeRecursively(); }},
                    FailureCase{"FolderIsAFile",
                                [](const QString &folder, const QString &) {
                                    // Takes the earlier configuration along with the folder.
                                    // Opening the path for writing then creates an empty file
                                    // under the folder's name.
                                    QDir(folder).removeRecursively();
                                    QFile file(folder);
                                    file.open(QIODevice::WriteOnly);
                                },
                                [](const QString &folder, const QString &) { QFile::remove(folder); }}),
    CaseName());

TEST_F(BridgeConfigWrite, OnlyTheConfigurationIsWritten)
{
    // The bridge also knows three other paths, and a write of the configuration must create none
    // of them.
    ASSERT_TRUE(bridge.write());
    EXPECT_FALSE(QFileInfo::exists(bridge.statePath()));
    EXPECT_FALSE(QFileInfo::exists(bridge.chartDetailPath()));
    EXPECT_FALSE(QFileInfo::exists(bridge.chartRequestPath()));
}

TEST_F(BridgeConfigWrite, ChartRequestFile)
{
    // Everything comes from the arguments, and the folder does not exist yet, so this call has to
    // create it as write() does.
    EXPECT_TRUE(bridge.writeChartRequest(u"req-7"_s, exchangeSlot(u"BTC"_s), u"1m"_s, 60, 1767605400));
    EXPECT_EQ(readFile(bridge.chartRequestPath()),
              QByteArray(R"({"bars":60,"hl":"BTC","id":"req-7","source":"hl","sym":"BTC","tf":"1m","ts":1767605400})"));
    EXPECT_EQ(folderEntries(), QStringList{u"chart-request.json"_s});
}

TEST_F(BridgeConfigWrite, AFailedChartRequestIsLogged)
{
    // A file named "share" stands where the parent folder belongs, so the bridge folder cannot be
    // created below it.
    writeFile(home.filePath(u"share"_s), "a file where the folders should be");
    const LogCapture log("com.caldrumwerk.fennerwhisk.bridge", LogCapture::EnableDebug | LogCapture::PrefixLevel);
    EXPECT_FALSE(bridge.writeChartRequest(u"r"_s, exchangeSlot(u"BTC"_s), u"1m"_s, 60, 0));
    ASSERT_EQ(log.lines().size(), 1);
    EXPECT_TRUE(log.lines().at(0).startsWith(u"error: chart request write failed: "_s))
        << log.lines().at(0).toStdString();
}

} // namespace

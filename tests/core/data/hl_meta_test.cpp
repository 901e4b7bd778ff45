// Market names from the exchange's meta reply.
#include "core/data/hl_replies.h"

#include "qt_printers.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// One reply and the names it must yield, in the exact order expected.
struct MetaCase
{
    const char *name;
    const char *json;
    QStringList markets;
};

class ParseHLMeta : public testing::TestWithParam<MetaCase>
{ };

TEST_P(ParseHLMeta, ListsTheNamedMarketsSorted)
{
    const QJsonDocument document = QJsonDocument::fromJson(GetParam().json);
    // Guards the table itself: a mistyped JSON text would otherwise parse to an empty object and
    // pass wherever no markets are expected.
    ASSERT_TRUE(document.isObject());
    EXPECT_EQ(MarketData::parseHLMeta(document.object()), GetParam().markets);
}

// Two kinds of bad element are treated differently. One that is no object, such as the bare "ETH",
// empties the whole list, losing the valid BTC beside it; an object without a text name costs only
// itself. An empty name is still text and is kept, sorted first. In the last case U+1F680 is
// stored as D83D DE80, and D83D is below FFFD, so comparing UTF-16 units would give the reverse
// order.
INSTANTIATE_TEST_SUITE_P(
    Table, ParseHLMeta,
    testing::Values(
        MetaCase{"Empty", "{}", {}}, MetaCase{"UniverseMissing", R"({"marginTables":[]})", {}},
        MetaCase{"UniverseNotAnArray", R"({"universe":{"name":"BTC"}})", {}},
        MetaCase{"UniverseHoldsANonObject", R"({"universe":[{"name":"BTC"},"ETH"]})", {}},
        MetaCase{"Sorted",
                 R"({"universe":[{"name":"SOL","szDecimals":2},{"name":"BTC"},{"name":"ETH","maxLeverage":25}]})",
                 {u"BTC"_s, u"ETH"_s, u"SOL"_s}},
        MetaCase{"ElementsWithoutTextNameSkipped",
                 R"({"universe":[{"name":"ETH"},{"szDecimals":2},{"name":null},{"name":7},{"name":"BTC"}]})",
                 {u"BTC"_s, u"ETH"_s}},
        MetaCase{"UpperCaseBeforeLowerAndDuplicatesKept",
                 R"({"universe":[{"name":"kPEPE"},{"name":"ETH"},{"name":"BTC"},{"name":"ETH"},{"name":""}]})",
                 {u""_s, u"BTC"_s, u"ETH"_s, u"ETH"_s, u"kPEPE"_s}},
        // A name a settings file cannot hold is left out, never cleaned into another market's.
        MetaCase{"UnstorableNamesLeftOut",
                 R"({"universe":[{"name":"BT\uffffC"},{"name":"\u0001ETH\ud800"},{"name":"SOL"},{"name":"\ufffe"}]})",
                 {u"SOL"_s}},
        // Code-point order: U+FFFD sorts before U+1F680, though its UTF-16 unit is larger.
        MetaCase{"CodePointOrder",
                 "{\"universe\":[{\"name\":\"\xF0\x9F\x9A\x80\"},{\"name\":\"\xEF\xBF\xBD\"}]}",
                 {u"\uFFFD"_s, u"\U0001F680"_s}}),
    [](const testing::TestParamInfo<MetaCase> &param) { return std::string(param.param.name); });

} // namespace

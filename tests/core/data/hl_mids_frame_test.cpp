/*
 * Checks both directions of the mid-price feed: the subscribe messages for the main and a builder
 * exchange, and the reader that turns an incoming frame into prices by coin. The reader's outcomes
 * are kept apart: a map of prices, an empty map for a batch with nothing readable in it, and
 * std::nullopt for a frame that is no batch at all.
 */
#include "core/data/hl_mids_frame.h"

#include "fake_http_server.h"
#include "qt_printers.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using HLMidsFrame::Mids;
using HLMidsFrame::parseAllMids;

TEST(HLMidsFrame, SubscriptionsForBothExchanges)
{
    const QJsonObject main{{"method"_L1, "subscribe"_L1}, {"subscription"_L1, QJsonObject{{"type"_L1, "allMids"_L1}}}};
    const QJsonObject builder{{"method"_L1, "subscribe"_L1},
                              {"subscription"_L1, QJsonObject{{"type"_L1, "allMids"_L1}, {"dex"_L1, "xyz"_L1}}}};
    // Compared as parsed objects, so key order and spacing in the text do not matter.
    EXPECT_EQ(QJsonDocument::fromJson(HLMidsFrame::subscription(std::nullopt)).object(), main);
    EXPECT_EQ(QJsonDocument::fromJson(HLMidsFrame::subscription(u"xyz"_s)).object(), builder);
}

TEST(HLMidsFrame, ReadsEveryCoinKeyExactly)
{
    // Keys such as "@107" and "xyz:TSLA" must come through whole, with no prefix removed and no
    // case changed.
    const Mids expected{
        {u"BTC"_s, 67012.5}, {u"ETH"_s, 3512.25}, {u"@107"_s, 0.0012}, {u"xyz:TSLA"_s, 251.3}, {u"kPEPE"_s, 0.011234}};
    EXPECT_EQ(parseAllMids(FakeHttpServer::fixture(u"data/hl/all_mids.json"_s)), expected);
}

TEST(HLMidsFrame, DropsUnreadablePricesOneByOne)
{
    // Four of the thirteen entries survive. A bare number counts as well as text, and a sign is
    // allowed, but a leading blank is not; "1e999" is too large for a double and is dropped like
    // "nan".
    const QByteArray frame = R"({"channel":"allMids","data":{"mids":{
        "A":"abc","B":"2.5","C":3,"D":null,"E":true,"F":{"px":"1"},"G":" 1","H":"nan","I":"1e999",
        "J":"-0.5","K":"+4","L":"","M":[1]}}})";
    const Mids expected{{u"B"_s, 2.5}, {u"C"_s, 3}, {u"J"_s, -0.5}, {u"K"_s, 4}};
    EXPECT_EQ(parseAllMids(frame), expected);
}

TEST(HLMidsFrame, EmptyBatchIsStillAnAllMidsMessage)
{
    // Mids() is an engaged optional holding an empty map, which differs from the std::nullopt
    // expected of other frames.
    EXPECT_EQ(parseAllMids(R"({"channel":"allMids","data":{"mids":{}}})"), Mids());
    EXPECT_EQ(parseAllMids(R"({"channel":"allMids","data":{"mids":{"A":"x"}}})"), Mids());
}

struct OtherFrame
{
    const char *name;
    // A QByteArray with its own length, since the Binary case starts with a zero byte that would
    // end a C string.
    QByteArray frame;
    friend void PrintTo(const OtherFrame &param, std::ostream *os) { *os << param.name; }
};

class HLMidsOtherFrame : public ::testing::TestWithParam<OtherFrame>
{ };

TEST_P(HLMidsOtherFrame, IsNoBatch)
{
    EXPECT_EQ(parseAllMids(GetParam().frame), std::nullopt);
}

// Most cases break one step on the way from "channel" through "data" to "mids". The
// acknowledgement mentions allMids only deeper down, so searching the text for that word would
// mistake it for a batch.
INSTANTIATE_TEST_SUITE_P(
    Table, HLMidsOtherFrame,
    ::testing::Values(
        OtherFrame{"Empty", ""}, OtherFrame{"NotJson", "ping"}, OtherFrame{"Binary", QByteArray("\x00\xff\x10", 3)},
        OtherFrame{"Array", R"([{"channel":"allMids"}])"}, OtherFrame{"Null", "null"},
        OtherFrame{
            "SubscriptionAck",
            R"({"channel":"subscriptionResponse","data":{"method":"subscribe","subscription":{"type":"allMids"}}})"},
        OtherFrame{"Pong", R"({"channel":"pong"})"},
        OtherFrame{"ChannelCase", R"({"channel":"AllMids","data":{"mids":{}}})"},
        OtherFrame{"ChannelNumber", R"({"channel":1,"data":{"mids":{}}})"},
        OtherFrame{"NoChannel", R"({"data":{"mids":{"BTC":"1"}}})"},
        OtherFrame{"DataNotObject", R"({"channel":"allMids","data":[{"mids":{}}]})"},
        OtherFrame{"NoMids", R"({"channel":"allMids","data":{"dex":"xyz"}})"},
        OtherFrame{"MidsArray", R"({"channel":"allMids","data":{"mids":[["BTC","1"]]}})"},
        OtherFrame{"MidsNull", R"({"channel":"allMids","data":{"mids":null}})"},
        OtherFrame{"Truncated", R"({"channel":"allMids","data":{"mids":{"BTC":"670)"}),
    [](const ::testing::TestParamInfo<OtherFrame> &param) { return std::string(param.param.name); });

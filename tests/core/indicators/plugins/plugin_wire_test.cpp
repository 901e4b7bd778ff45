// The helper's request and reply forms: round trips, and replies that must be refused.
#include "core/indicators/plugins/plugin_wire.h"

#include "qt_printers.h"

#include <QCborArray>
#include <QCborMap>
#include <QCborValue>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// The columns hold values that a detour through text or a careless conversion would lose:
// infinity, negative zero, NaN and very large numbers. The largest close, 1e300 × 99,999, is still
// below the limit of a double. The source has characters outside ASCII to test the text encoding.
PluginRunRequest sampleRequest(qsizetype count)
{
    PluginRunRequest request;
    request.source = u"function compute(c) { return {series: []}; } // é ✓"_s;
    request.scriptName = u"main.js"_s;
    request.params = {{u"period"_s, 14}, {u"mult"_s, -2.5}};
    for (qsizetype i = 0; i < count; ++i) {
        request.opens.append(double(i) + 0.25);
        request.highs.append(std::numeric_limits<double>::infinity());
        request.lows.append(-0.0);
        request.closes.append(1e300 * double(i));
        request.volumes.append(std::numeric_limits<double>::quiet_NaN());
        request.times.append(1'700'000'000 + 60.0 * double(i));
    }
    return request;
}

// Compares bytes because == is wrong both ways here: NaN never equals itself, and -0.0 equals 0.0.
// Lists of different size are settled before memcmp, and empty ones never reach it, since it must
// not be given a null pointer even for zero bytes.
bool sameBits(const QList<double> &a, const QList<double> &b)
{
    return a.size() == b.size() &&
        (a.isEmpty() || std::memcmp(a.constData(), b.constData(), size_t(a.size()) * sizeof(double)) == 0);
}

// The counts run from no candles to 100,000, where the six columns alone take 4.8 million bytes.
// The time budget travels beside the run, not in it, and must come back as the same number of
// milliseconds.
TEST(PluginWire, RequestsRoundTripBitForBit)
{
    for (const qsizetype count : {0, 1, 300, 100'000}) {
        const PluginRunRequest request = sampleRequest(count);
        const auto decoded = PluginWire::decodeRequest(PluginWire::encodeRequest(request, 432ms));
        ASSERT_TRUE(decoded) << count;
        EXPECT_EQ(decoded->budget, 432ms);
        EXPECT_EQ(decoded->run.source, request.source);
        EXPECT_EQ(decoded->run.scriptName, request.scriptName);
        EXPECT_EQ(decoded->run.params, request.params);
        EXPECT_TRUE(sameBits(decoded->run.opens, request.opens));
        EXPECT_TRUE(sameBits(decoded->run.highs, request.highs));
        EXPECT_TRUE(sameBits(decoded->run.lows, request.lows));
        EXPECT_TRUE(sameBits(decoded->run.closes, request.closes));
        EXPECT_TRUE(sameBits(decoded->run.volumes, request.volumes));
        EXPECT_TRUE(sameBits(decoded->run.times, request.times));
    }
}

// A request has to fill its bytes exactly: one missing, one extra and none at all are each
// refused. Without the check for leftovers, the padded one would decode like a good one.
TEST(PluginWire, RequestsThatAreCutOrPaddedAreRefused)
{
    const QByteArray bytes = PluginWire::encodeRequest(sampleRequest(10), 100ms);
    EXPECT_FALSE(PluginWire::decodeRequest(bytes.left(bytes.size() - 1)));
    EXPECT_FALSE(PluginWire::decodeRequest(bytes + '\0'));
    EXPECT_FALSE(PluginWire::decodeRequest({}));
}

// Three series with all, none and some of their texts set, so a decoder that mixed up the fields
// or filled gaps from a neighbour would be noticed. Series and error are both present, and neither
// may displace the other.
PluginRunOutcome sampleOutcome(qsizetype count)
{
    PluginRunOutcome outcome;
    PluginRawSeries full{u"Name"_s, u"#fff"_s, u"subpane"_s, u"marker"_s, {}};
    PluginRawSeries bare{{}, {}, {}, {}, {}};
    PluginRawSeries someStrings{{}, u""_s, {}, u"line"_s, {}};
    for (qsizetype i = 0; i < count; ++i) {
        full.values.append(double(i));
        // NaN is what an unusable entry looks like at this stage, so it has to come through as a
        // value.
        bare.values.append(std::numeric_limits<double>::quiet_NaN());
        // Starts at -0.0 for i = 0, which only the bitwise comparison can tell from 0.0.
        someStrings.values.append(-double(i));
    }
    outcome.series = {full, bare, someStrings};
    outcome.error = u"main.js:3: boom"_s;
    return outcome;
}

// The decoder is told the candle count and holds every series to it; with a count of 0, empty
// columns are the right answer and not a failure.
TEST(PluginWire, OutcomesRoundTrip)
{
    for (const qsizetype count : {0, 5, 100'000}) {
        const PluginRunOutcome outcome = sampleOutcome(count);
        const auto decoded = PluginWire::decodeOutcome(PluginWire::encodeOutcome(outcome), count);
        ASSERT_TRUE(decoded) << count;
        // Stops the test on a wrong count, because the loop below indexes three series on both
        // sides.
        ASSERT_EQ(decoded->series.size(), 3);
        for (qsizetype i = 0; i < 3; ++i) {
            EXPECT_EQ(decoded->series[i].name, outcome.series[i].name);
            EXPECT_EQ(decoded->series[i].color, outcome.series[i].color);
            EXPECT_EQ(decoded->series[i].kind, outcome.series[i].kind);
            EXPECT_EQ(decoded->series[i].style, outcome.series[i].style);
            EXPECT_TRUE(sameBits(decoded->series[i].values, outcome.series[i].values));
        }
        EXPECT_EQ(decoded->error, outcome.error);
    }
}

// Values travel as one byte string of 8 bytes per double, so a count of 4 makes 32 bytes. No other
// member is set, which leaves each case free to add the one it spoils.
QCborMap seriesMap(qsizetype count)
{
    return QCborMap{{u"values"_s, QByteArray(count * 8, '\0')}};
}

// Builds a reply of the right outer form: one map with series and error. The error is taken as any
// CBOR value, so that a case can pass something other than text.
QByteArray reply(const QCborArray &series, const QCborValue &error = u""_s)
{
    return QCborMap{{u"series"_s, series}, {u"error"_s, error}}.toCborValue().toCbor();
}

// One row: the bytes are built by a function that runs inside the test, not while the table is
// being registered.
struct GarbageCase
{
    const char *name;
    std::function<QByteArray()> bytes;
};

class PluginWireGarbage : public testing::TestWithParam<GarbageCase>
{ };

// Decoded for four candles throughout, so seriesMap(4) is the right length and a case built on it
// is refused only for what it changes.
TEST_P(PluginWireGarbage, IsRefused)
{
    EXPECT_FALSE(PluginWire::decodeOutcome(GetParam().bytes(), 4));
}

// The first rows are not a reply at all. From there each one starts from a good reply and breaks a
// single rule. With 32 bytes expected, three values give 24 and five give 40, and both are refused
// rather than padded or cut.
INSTANTIATE_TEST_SUITE_P(
    Table, PluginWireGarbage,
    testing::Values(GarbageCase{"empty", []() -> QByteArray { return QByteArray(); }},
                    GarbageCase{"text", []() -> QByteArray { return QByteArray("not cbor at all"); }},
                    GarbageCase{"notAMap", []() -> QByteArray { return QCborValue(5).toCbor(); }},
                    GarbageCase{"tooFewValues", []() -> QByteArray { return reply({seriesMap(3)}); }},
                    GarbageCase{"tooManyValues", []() -> QByteArray { return reply({seriesMap(5)}); }},
                    GarbageCase{"valuesNotBytes",
                                []() -> QByteArray {
                                    // Four numbers for four candles, so the count is right; it is
                                    // the CBOR type that is refused.
                                    return reply({QCborMap{{u"values"_s, QCborArray{1, 2, 3, 4}}}});
                                }},
                    GarbageCase{"nineSeries",
                                []() -> QByteArray {
                                    // One more than the eight a script's answer is cut to. Here
                                    // the whole reply is refused, not shortened.
                                    QCborArray many;
                                    for (int i = 0; i < 9; ++i)
                                        many.append(seriesMap(4));
                                    return reply(many);
                                }},
                    GarbageCase{"unknownMember",
                                []() -> QByteArray {
                                    // A member the format does not know spoils the reply; it is
                                    // not skipped over.
                                    QCborMap one = seriesMap(4);
                                    one.insert(u"extra"_s, u"x"_s);
                                    return reply({one});
                                }},
                    GarbageCase{"nameNotText",
                                []() -> QByteArray {
                                    // A number in place of a text is not converted, as it is not
                                    // for scripts either; but here it costs the whole reply and
                                    // not just the name.
                                    QCborMap one = seriesMap(4);
                                    one.insert(u"name"_s, 5);
                                    return reply({one});
                                }},
                    GarbageCase{"errorNotText", []() -> QByteArray { return reply({seriesMap(4)}, QCborValue(7)); }},
                    GarbageCase{"trailingBytes", []() -> QByteArray { return reply({seriesMap(4)}) + "x"; }},
                    GarbageCase{"truncated",
                                []() -> QByteArray {
                                    const QByteArray whole = reply({seriesMap(4)});
                                    return whole.left(whole.size() - 3);
                                }},
                    GarbageCase{"hugeLength",
                                []() -> QByteArray {
                                    return QByteArray::fromHex("a26673657269657381a16676616c7565735bffffffffffffffff");
                                }}),
    [](const testing::TestParamInfo<GarbageCase> &param) { return std::string(param.param.name); });

// One byte above the bound that goes with four candles. Checking the size first spares parsing and
// allocating for a reply that cannot be right.
TEST(PluginWire, AReplyLargerThanAnyValidOneIsRefusedUnread)
{
    EXPECT_FALSE(PluginWire::decodeOutcome(QByteArray(PluginWire::maxOutcomeBytes(4) + 1, '\0'), 4));
}

} // namespace

/*
 * Checks how repeated failures become few log lines. An OutageLog writes the first failed() of an
 * outage, counts the later ones silently, and on succeeded() writes one line with the duration and
 * the count. Both calls return whether they wrote a line. The time comes from a FakeClock and the
 * lines from a LogCapture on the same category name, so the whole text can be compared. The last
 * tests cover the wording of durations and the escaping of control characters.
 */
#include "core/platform/outage_log.h"

#include "core/platform/log.h"
#include "fake_clock.h"
#include "log_capture.h"
#include "qt_printers.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

const QLoggingCategory &outageCategory()
{
    // Static, so the returned reference stays valid for every OutageLog built on it. The name must
    // equal the one given to LogCapture, or the capture sees nothing.
    static const QLoggingCategory category("fennerwhisk.test.outage", QtInfoMsg);
    return category;
}

// A loop offline for an hour, back for two passes, then offline again: one line as each
// outage begins, one as it ends, nothing in between.
TEST(OutageLog, WritesTheFirstFailureAndTheRecoveryOnly)
{
    FakeClock clock;
    OutageLog outage(outageCategory(), QtCriticalMsg, &clock);
    LogCapture log("fennerwhisk.test.outage", LogCapture::PrefixLevel);

    EXPECT_FALSE(outage.succeeded(u"quotes back"_s)) << "no outage to end";
    EXPECT_TRUE(outage.failed(u"quotes unreachable"_s));
    // The failure before the loop is the first attempt, so 179 passes make 180. They take 179 × 20
    // = 3580 s, and the 20 s before the recovery bring the outage to exactly 1 h.
    for (int pass = 1; pass < 180; ++pass) {
        clock.advance(20s);
        EXPECT_FALSE(outage.failed(u"quotes unreachable, pass %1"_s.arg(pass)));
    }
    EXPECT_TRUE(outage.isFailing());
    clock.advance(20s);
    EXPECT_TRUE(outage.succeeded(u"quotes back"_s));
    clock.advance(20s);
    EXPECT_FALSE(outage.succeeded(u"quotes back"_s));
    EXPECT_FALSE(outage.isFailing());

    clock.advance(20s);
    EXPECT_TRUE(outage.failed(u"quotes unreachable again"_s));
    clock.advance(20s);
    // The results are not checked here, as the captured lines below show the same: two attempts,
    // and 20 + 5 = 25 s from the first failure to the recovery.
    outage.failed(u"quotes unreachable again"_s);
    clock.advance(5s);
    outage.succeeded(u"quotes back"_s);

    EXPECT_EQ(
        log.lines(),
        (QStringList{u"error: quotes unreachable"_s, u"info: quotes back after 1 h (180 failed attempts)"_s,
                     u"error: quotes unreachable again"_s, u"info: quotes back after 25 s (2 failed attempts)"_s}));
}

// The level given to OutageLog for failures, and the two lines expected from one failure and one
// recovery.
struct LevelCase
{
    const char *name;
    QtMsgType failure;
    QStringList expected;
};

class OutageLogLevel : public testing::TestWithParam<LevelCase>
{ };

// The end of an outage is good news (info), but never louder than the failures were.
TEST_P(OutageLogLevel, RecoveryIsInfoUnlessFailuresAreDebug)
{
    FakeClock clock;
    OutageLog outage(outageCategory(), GetParam().failure, &clock);
    // The category starts at info level, so without EnableDebug the "debug" case would capture no
    // lines.
    LogCapture log("fennerwhisk.test.outage", LogCapture::EnableDebug | LogCapture::PrefixLevel);
    outage.failed(u"down"_s);
    clock.advance(1s);
    outage.succeeded(u"up"_s);
    EXPECT_EQ(log.lines(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Levels, OutageLogLevel,
    testing::Values(LevelCase{"debug", QtDebugMsg, {u"debug: down"_s, u"debug: up after 1 s (1 failed attempt)"_s}},
                    LevelCase{"info", QtInfoMsg, {u"info: down"_s, u"info: up after 1 s (1 failed attempt)"_s}},
                    LevelCase{
                        "warning", QtWarningMsg, {u"warning: down"_s, u"info: up after 1 s (1 failed attempt)"_s}},
                    LevelCase{"error", QtCriticalMsg, {u"error: down"_s, u"info: up after 1 s (1 failed attempt)"_s}}),
    [](const auto &row) { return std::string(row.param.name); });

struct DurationCase
{
    std::chrono::milliseconds duration;
    const char16_t *text;
};

class OutageDuration : public testing::TestWithParam<DurationCase>
{ };

TEST_P(OutageDuration, ReadsInTheLargestUnits)
{
    EXPECT_EQ(OutageLog::durationText(GetParam().duration), QString::fromUtf16(GetParam().text));
}

// At most two units are shown, and what is left over is cut, not rounded: 999 ms is "0 s", and 52
// h 30 min is 2 d 4 h with the half hour dropped. Seconds appear only below a minute, so 61 s is
// "1 min". A second unit of zero is left out, and a negative duration reads as "0 s".
INSTANTIATE_TEST_SUITE_P(Durations, OutageDuration,
                         testing::Values(DurationCase{0ms, u"0 s"}, DurationCase{999ms, u"0 s"},
                                         DurationCase{59s, u"59 s"}, DurationCase{60s, u"1 min"},
                                         DurationCase{61s, u"1 min"}, DurationCase{3600s, u"1 h"},
                                         DurationCase{3h + 5min + 9s, u"3 h 5 min"}, DurationCase{24h, u"1 d"},
                                         DurationCase{52h + 30min, u"2 d 4 h"}, DurationCase{-5s, u"0 s"}));

// An outage is told in the words of whatever failed (a server's, libcurl's quoting a variable of
// the environment): its control characters are written as escapes, both as it begins and as it
// ends, so that it cannot drive the terminal showing the log nor forge lines of its own.
TEST(OutageLog, EscapesControlCharacters)
{
    FakeClock clock;
    OutageLog outage(outageCategory(), QtInfoMsg, &clock);
    LogCapture log("fennerwhisk.test.outage");

    // The carriage return and line feed would otherwise split the message. Escaped, it stays a
    // single captured line, which the two-entry list below confirms.
    outage.failed(u"proxy 'h\x1b[2J\x07:1' refused\r\nforged line"_s);
    clock.advance(1s);
    outage.succeeded(u"proxy 'h\x1b]0;title\x07' back"_s);

    EXPECT_EQ(log.lines(),
              (QStringList{u"proxy 'h\\x1b[2J\\x07:1' refused\\r\\nforged line"_s,
                           u"proxy 'h\\x1b]0;title\\x07' back after 1 s (1 failed attempt)"_s}));
}

// A text and its printable form. Both are null-terminated, so a NUL character cannot be tested
// through this table.
struct PrintableCase
{
    const char *name;
    const char16_t *text;
    const char16_t *shown;
};

class LogPrintable : public testing::TestWithParam<PrintableCase>
{ };

TEST_P(LogPrintable, EscapesControlCharactersOnly)
{
    EXPECT_EQ(Log::printable(QStringView(GetParam().text)), QString::fromUtf16(GetParam().shown));
}

// Tab, CR and LF get their short escapes, and other controls \x with two hex digits, including DEL
// and the C1 range, where U+009B alone can open a terminal sequence. The \x01 literal is split
// because a hex escape takes every hex digit after it and would swallow the "b". Letters and
// symbols beyond ASCII pass unchanged, and so does a backslash already in the text.
INSTANTIATE_TEST_SUITE_P(Texts, LogPrintable,
                         testing::Values(PrintableCase{"Plain", u"HTTP example.com:443 failed: timeout",
                                                       u"HTTP example.com:443 failed: timeout"},
                                         PrintableCase{"Empty", u"", u""},
                                         PrintableCase{"EscapeAndBell", u"a\x1b[31mb\x07", u"a\\x1b[31mb\\x07"},
                                         PrintableCase{"LineBreaksAndTab", u"a\r\nb\tc", u"a\\r\\nb\\tc"},
                                         PrintableCase{"StartOfHeadingAndDelete",
                                                       u"a\x01"
                                                       u"b\x7f",
                                                       u"a\\x01b\\x7f"},
                                         PrintableCase{"C1Controls", u"a\u009b2Jb\u0085", u"a\\x9b2Jb\\x85"},
                                         PrintableCase{"BeyondAscii", u"Z\u00fcrich \u2191 \U0001F600 \\x1b",
                                                       u"Z\u00fcrich \u2191 \U0001F600 \\x1b"}),
                         [](const auto &row) { return std::string(row.param.name); });

} // namespace

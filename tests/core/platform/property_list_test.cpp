/*
 * Exercises the XML property list reader and writer, separately and as a round trip. Writing is
 * checked against exact fragments of output, and reading against hand-laid documents, a table of
 * malformed ones and texts in several encodings. The two halves are tied together by one rule:
 * what the writer accepts must read back identically, and what could not read back is refused as a
 * whole. Text that XML cannot carry is covered from both ends, by replacement on reading and by
 * removal before writing. Small helpers build the wrapper around a document body or put a single
 * value under the key "v".
 */
#include "core/platform/property_list.h"

#include "qt_printers.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QUrl>

#include <cmath>
#include <limits>
#include <string_view>

using namespace Qt::StringLiterals;

namespace {

// Supplies the declaration, doctype and plist element, so that a case holds just the part under
// test. The closing text is nine bytes long with its newline, which the truncated cases count on
// when they cut bytes from the end.
QByteArray document(const QByteArray &body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n<plist version=\"1.0\">" +
        body + "</plist>\n";
}

// A refused value gives a marker text instead of an empty one, so a failed search for an expected
// element cannot be mistaken for a match.
QString written(const QVariant &value)
{
    const auto bytes = PropertyList::serialize({{u"v"_s, value}});
    return bytes ? QString::fromUtf8(*bytes) : u"<not written>"_s;
}

// Sends one value through the writer and the reader. The two marker texts tell which half failed
// when the comparison in the test does not hold.
QVariant readBack(const QVariant &value)
{
    const auto bytes = PropertyList::serialize({{u"v"_s, value}});
    if (!bytes)
        return u"<not written>"_s;
    const auto parsed = PropertyList::parse(*bytes);
    return parsed.value ? parsed.value->value(u"v"_s) : QVariant(u"<not read>"_s);
}

} // namespace

TEST(PropertyList, WritesAnXmlPropertyListWithAnAppleDoctype)
{
    const auto bytes = PropertyList::serialize({{u"name"_s, u"x"_s}});
    ASSERT_TRUE(bytes);
    EXPECT_TRUE(bytes->startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE plist PUBLIC"));
    EXPECT_TRUE(bytes->contains("<plist version=\"1.0\">"));
    EXPECT_TRUE(bytes->contains("<key>name</key>"));
    EXPECT_TRUE(bytes->contains("<string>x</string>"));
}

TEST(PropertyList, WritesScalarsInThePlatformForms)
{
    EXPECT_TRUE(written(true).contains(u"<true/>"_s));
    EXPECT_TRUE(written(false).contains(u"<false/>"_s));
    EXPECT_TRUE(written(qint64(-42)).contains(u"<integer>-42</integer>"_s));
    // The shortest digits that read back to the same double are expected, so 0.1 is not written as
    // 0.1000000000000000055.
    EXPECT_TRUE(written(0.1).contains(u"<real>0.1</real>"_s));
    EXPECT_TRUE(written(1e-300).contains(u"<real>1e-300</real>"_s));
    EXPECT_TRUE(written(std::nan("")).contains(u"<real>nan</real>"_s));
    EXPECT_TRUE(written(std::numeric_limits<double>::infinity()).contains(u"<real>+infinity</real>"_s));
    EXPECT_TRUE(written(-std::numeric_limits<double>::infinity()).contains(u"<real>-infinity</real>"_s));
    // The length is given because the data starts with a NUL. The three bytes 00 01 02 are 24
    // bits, which make exactly four base64 characters and need no padding.
    EXPECT_TRUE(written(QByteArray("\0\1\2", 3)).contains(u"<data>AAEC</data>"_s));
    const QDateTime whole(QDate(2024, 2, 29), QTime(23, 59, 58), Qt::UTC);
    EXPECT_TRUE(written(whole).contains(u"<date>2024-02-29T23:59:58Z</date>"_s));
    // A fraction appears just when there are milliseconds, and is padded to three digits: 7 ms
    // gives .007, while the whole second above has no fraction.
    EXPECT_TRUE(written(whole.addMSecs(7)).contains(u"<date>2024-02-29T23:59:58.007Z</date>"_s));
    EXPECT_TRUE(written(u"a<b & c>\"d\""_s).contains(u"<string>a&lt;b &amp; c&gt;&quot;d&quot;</string>"_s));
}

TEST(PropertyList, CarriageReturnsSurviveTheXmlLineEndingRule)
{
    // An XML reader turns a raw CR, or CR LF, into a single LF. Writing the CR as a character
    // reference escapes that rule; left raw, "a\rb" would come back as "a\nb".
    EXPECT_TRUE(written(u"a\rb"_s).contains(u"a&#13;b"_s));
    EXPECT_EQ(readBack(u"a\rb\r\nc\n"_s), QVariant(u"a\rb\r\nc\n"_s));
}

TEST(PropertyList, ReadsEveryTypeBackIdentically)
{
    // The values are picked for what a careless round trip loses: both ends of qint64, the sign of
    // -0.0, the smallest subnormal 5e-324, NaN, text holding "]]>", bytes with a NUL and a
    // non-ASCII value, a date in year 1 with one millisecond, empty containers and an empty key.
    const QVariantMap root{
        {u"bool"_s, true},
        {u"min"_s, std::numeric_limits<qint64>::min()},
        {u"max"_s, std::numeric_limits<qint64>::max()},
        {u"reals"_s,
         QVariantList{0.1, 1e-300, -0.0, 5e-324, std::numeric_limits<double>::max(), std::nan(""),
                      -std::numeric_limits<double>::infinity()}},
        {u"text"_s, u"ünïcødé 🎉 <]]> & \t"_s},
        {u"bytes"_s, QByteArray("\0x\xff", 3)},
        {u"date"_s, QDateTime(QDate(1, 1, 1), QTime(0, 0, 0, 1), Qt::UTC)},
        {u"nested"_s, QVariantMap{{u"empty"_s, QVariantMap()}, {u"list"_s, QVariantList{QVariantList()}}}},
        {u""_s, u""_s},
    };
    const auto bytes = PropertyList::serialize(root);
    ASSERT_TRUE(bytes);
    const auto parsed = PropertyList::parse(*bytes);
    ASSERT_TRUE(parsed.value) << parsed.error.toStdString();
    // Ordinary map equality would fail on the NaN and would not notice a lost sign on -0.0.
    EXPECT_TRUE(PropertyList::identical(QVariant(*parsed.value), QVariant(root))) << bytes->toStdString();
}

TEST(PropertyList, ReadsWhatThePlatformWrites)
{
    // This layout differs from what the writer gives, and the reader has to allow for it: blanks
    // and a plus sign around a number, base64 broken over indented lines, a comment between
    // entries, CDATA and an upper-case -INF. The two data lines join to SGVsbG8=, which is
    // "Hello". When a key comes twice, the later value wins.
    const auto parsed = PropertyList::parse(document(R"(
<dict>
	<key>count</key>
	<integer> +12 </integer>
	<key>data</key>
	<data>
	SGVs
	bG8=
	</data>
	<!-- a comment -->
	<key>list</key>
	<array><string><![CDATA[<raw>]]></string><real>2</real><real>-INF</real></array>
	<key>when</key>
	<date>2001-01-01T00:00:00Z</date>
	<key>twice</key><string>first</string>
	<key>twice</key><string>last</string>
</dict>
)"));
    ASSERT_TRUE(parsed.value) << parsed.error.toStdString();
    const QVariantMap &root = *parsed.value;
    EXPECT_EQ(root.value(u"count"_s), QVariant(qint64(12)));
    EXPECT_EQ(root.value(u"data"_s), QVariant(QByteArray("Hello")));
    // The type matters here: <real>2</real> must stay a double and not become the integer 2.
    EXPECT_TRUE(PropertyList::identical(root.value(u"list"_s),
                                        QVariantList{u"<raw>"_s, 2.0, -std::numeric_limits<double>::infinity()}));
    EXPECT_EQ(root.value(u"when"_s), QVariant(QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC)));
    EXPECT_EQ(root.value(u"twice"_s), QVariant(u"last"_s));
}

// One malformed document. The bytes are a QByteArray built with a length where needed, so a case
// can contain NUL bytes.
struct RejectCase
{
    const char *name;
    QByteArray bytes;
};

void PrintTo(const RejectCase &c, std::ostream *os)
{
    *os << c.name;
}

class PropertyListRejects : public testing::TestWithParam<RejectCase>
{ };

TEST_P(PropertyListRejects, WithAReason)
{
    const auto parsed = PropertyList::parse(GetParam().bytes);
    EXPECT_FALSE(parsed.value);
    // A rejection must say why, so a missing value with an empty error text fails too.
    EXPECT_FALSE(parsed.error.isEmpty());
}

// Each row breaks one rule in an otherwise small document. Cutting 24 bytes from "truncated"
// leaves the text ending in "xyz<", inside a tag; cutting 4 from "truncatedAfterRoot" leaves
// "</pli", so a complete dictionary is not enough without its closing plist tag.
// 9223372036854775808 is 2^63, one past the largest qint64. 2023 is not a leap year, so February
// 29 is no day. "tooDeep" has 301 levels, the dictionary and 300 arrays, and depends on maxDepth
// being below that.
INSTANTIATE_TEST_SUITE_P(
    Table, PropertyListRejects,
    testing::Values(
        RejectCase{"empty", ""},
        RejectCase{"truncated", document("<dict><key>a</key><string>xyz</string></dict>").chopped(24)},
        RejectCase{"truncatedAfterRoot", document("<dict/>").chopped(4)},
        RejectCase{"binaryGarbage", QByteArray("bplist00\x00\xd1\x01\x02\xff\xfe", 14)},
        RejectCase{"notXml", "key = value\n"}, RejectCase{"arrayRoot", document("<array/>")},
        RejectCase{"stringRoot", document("<string>x</string>")}, RejectCase{"noValue", document("")},
        RejectCase{"twoValues", document("<dict/><dict/>")}, RejectCase{"otherRootElement", "<dict></dict>"},
        RejectCase{"unknownElement", document("<dict><key>a</key><uid>1</uid></dict>")},
        RejectCase{"keyWithoutValue", document("<dict><key>a</key></dict>")},
        RejectCase{"valueWithoutKey", document("<dict><string>x</string></dict>")},
        RejectCase{"keyOutsideDict", document("<dict><key>a</key><array><key>b</key></array></dict>")},
        RejectCase{"textInDict", document("<dict>stray<key>a</key><true/></dict>")},
        RejectCase{"elementInString", document("<dict><key>a</key><string>x<b/></string></dict>")},
        RejectCase{"textInTrue", document("<dict><key>a</key><true>yes</true></dict>")},
        RejectCase{"integerOverflow", document("<dict><key>a</key><integer>9223372036854775808</integer></dict>")},
        RejectCase{"integerFraction", document("<dict><key>a</key><integer>1.5</integer></dict>")},
        RejectCase{"integerEmpty", document("<dict><key>a</key><integer/></dict>")},
        RejectCase{"integerHexLetters", document("<dict><key>a</key><integer>12ab</integer></dict>")},
        RejectCase{"realWords", document("<dict><key>a</key><real>one</real></dict>")},
        RejectCase{"realTwoSigns", document("<dict><key>a</key><real>+-1</real></dict>")},
        RejectCase{"realOverflow", document("<dict><key>a</key><real>1e999</real></dict>")},
        RejectCase{"realNanPayload", document("<dict><key>a</key><real>nan(0x1)</real></dict>")},
        RejectCase{"dateNotADay", document("<dict><key>a</key><date>2023-02-29T00:00:00Z</date></dict>")},
        RejectCase{"dateNoZone", document("<dict><key>a</key><date>2023-02-28T00:00:00</date></dict>")},
        RejectCase{"dateOffset", document("<dict><key>a</key><date>2023-02-28T00:00:00+01:00</date></dict>")},
        RejectCase{"dateYearNotDigits", document("<dict><key>a</key><date>000(-01-01T00:00:00Z</date></dict>")},
        RejectCase{"dateYearZero", document("<dict><key>a</key><date>0000-01-01T00:00:00Z</date></dict>")},
        RejectCase{"dateHour24", document("<dict><key>a</key><date>2023-02-28T24:00:00Z</date></dict>")},
        RejectCase{"dateTooPrecise", document("<dict><key>a</key><date>2023-02-28T00:00:00.1234Z</date></dict>")},
        RejectCase{"base64Garbage", document("<dict><key>a</key><data>A!B=</data></dict>")},
        RejectCase{"base64NonAscii", document("<dict><key>a</key><data>QUJD\xc3\xa9</data></dict>")},
        RejectCase{"undeclaredEntity", document("<dict><key>a</key><string>&nbsp;</string></dict>")},
        RejectCase{"forbiddenCharacter", document("<dict><key>a</key><string>\x01</string></dict>")},
        RejectCase{"mismatchedTags", document("<dict><key>a</key><string>x</key></dict>")},
        RejectCase{"tooDeep",
                   document("<dict><key>k</key>" + QByteArray("<array>").repeated(300) +
                            QByteArray("</array>").repeated(300) + "</dict>")}),
    [](const auto &param) { return std::string(param.param.name); });

// The same broken text in one particular encoding; the bytes include the declaration or byte order
// mark that tells the reader how to decode them.
struct LoneSurrogateCase
{
    const char *name;
    QByteArray bytes; // a text of "a", half a surrogate pair and "z"
};

void PrintTo(const LoneSurrogateCase &c, std::ostream *os)
{
    *os << c.name;
}

class PropertyListLoneSurrogate : public testing::TestWithParam<LoneSurrogateCase>
{ };

// Encodings that carry a lone surrogate, which XML cannot: what is read is written back.
TEST_P(PropertyListLoneSurrogate, ReadsAsAReplacementCharacterAndWritesBack)
{
    const auto parsed = PropertyList::parse(GetParam().bytes);
    ASSERT_TRUE(parsed.value) << parsed.error.toStdString();
    // Exactly one substitution is counted, so the damage is reported although the parse succeeds.
    EXPECT_EQ(parsed.replaced, 1);
    EXPECT_EQ(parsed.value->value(u"k"_s), QVariant(u"a\uFFFDz"_s));
    const auto bytes = PropertyList::serialize(*parsed.value);
    ASSERT_TRUE(bytes);
    // The output is UTF-8 whatever encoding the input had.
    EXPECT_TRUE(bytes->startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    const auto again = PropertyList::parse(*bytes);
    ASSERT_TRUE(again.value);
    EXPECT_TRUE(PropertyList::identical(QVariant(*again.value), QVariant(*parsed.value)));
    // U+FFFD is an ordinary character by now, so the second reading has nothing left to replace.
    EXPECT_EQ(again.replaced, 0);
}

// In UTF-7, the base64 run 2DQ decodes to the 16 bits D834, a high surrogate, and 3QA to DD00, a
// low one. The CESU-8 bytes ED A0 B4 also spell D834, in the three-byte form that strict UTF-8
// forbids for surrogates. The UTF-16 row holds D800 directly as a code unit.
INSTANTIATE_TEST_SUITE_P(
    Table, PropertyListLoneSurrogate,
    testing::Values(LoneSurrogateCase{"utf7High",
                                      "<?xml version=\"1.0\" encoding=\"UTF-7\"?>"
                                      "<plist><dict><key>k</key><string>a+2DQ-z</string></dict></plist>"},
                    LoneSurrogateCase{"utf7Low",
                                      "<?xml version=\"1.0\" encoding=\"UTF-7\"?>"
                                      "<plist><dict><key>k</key><string>a+3QA-z</string></dict></plist>"},
                    LoneSurrogateCase{"cesu8",
                                      "<?xml version=\"1.0\" encoding=\"CESU-8\"?>"
                                      "<plist><dict><key>k</key><string>a\xed\xa0\xb4z</string></dict></plist>"},
                    LoneSurrogateCase{
                        "utf16",
                        [] {
                            // This is the little-endian byte order mark, so the loop has to append
                            // the low byte first: "<" becomes 3C 00 and the lone surrogate D800
                            // becomes 00 D8. The document has no XML declaration, which leaves the
                            // mark to identify the encoding.
                            QByteArray bytes("\xFF\xFE", 2);
                            for (const char16_t c : std::u16string_view(
                                     u"<plist><dict><key>k</key><string>a\xD800z</string></dict></plist>"))
                                bytes.append(char(c & 0xFF)).append(char(c >> 8));
                            return bytes;
                        }()}),
    [](const auto &param) { return std::string(param.param.name); });

TEST(PropertyList, KeepsSurrogatePairsWhole)
{
    // The run 2D3dAA decodes to D83D DD00, a high and a low surrogate that together make U+1F500.
    // Replacing surrogates one unit at a time would destroy this valid character.
    const auto parsed = PropertyList::parse("<?xml version=\"1.0\" encoding=\"UTF-7\"?>"
                                            "<plist><dict><key>k</key><string>+2D3dAA-</string></dict></plist>");
    ASSERT_TRUE(parsed.value) << parsed.error.toStdString();
    EXPECT_EQ(parsed.replaced, 0);
    EXPECT_EQ(parsed.value->value(u"k"_s), QVariant(u"🔀"_s));
}

// The accepting side of the depth limit, where "tooDeep" above is the refusing side.
TEST(PropertyList, AcceptsNestingUpToTheLimit)
{
    const int arrays = PropertyList::maxDepth - 1; // the root dictionary is the first level
    const auto parsed = PropertyList::parse(document("<dict><key>k</key>" + QByteArray("<array>").repeated(arrays) +
                                                     QByteArray("</array>").repeated(arrays) + "</dict>"));
    EXPECT_TRUE(parsed.value) << parsed.error.toStdString();
}

// One bad value, key or nested element makes serialize return nothing at all, so a caller gets no
// file with entries silently left out.
TEST(PropertyList, DoesNotWriteWhatItCannotReadBack)
{
    EXPECT_FALSE(PropertyList::serialize({{u"v"_s, 42}})); // int rather than qint64: not canonical
    EXPECT_FALSE(PropertyList::serialize({{u"v"_s, QUrl(u"https://example.com"_s)}}));
    EXPECT_FALSE(PropertyList::serialize({{u"v"_s, u"bell\x07"_s}}));
    EXPECT_FALSE(PropertyList::serialize({{u"key\x01"_s, true}}));
    EXPECT_FALSE(PropertyList::serialize({{u"v"_s, QDateTime()}}));
    EXPECT_FALSE(PropertyList::serialize({{u"v"_s, QVariantList{QVariant()}}}));
}

TEST(PropertyList, RepresentableTextFollowsXml)
{
    // The emoji and U+10FFFD each take two UTF-16 units, so the check has to judge surrogates as
    // pairs and not reject them one by one.
    EXPECT_TRUE(PropertyList::isRepresentable(u"tab\t line\n cr\r 🎉 \U0010FFFD"));
    EXPECT_FALSE(PropertyList::isRepresentable(u"nul\0"_s));
    EXPECT_FALSE(PropertyList::isRepresentable(QString(QChar(0xD800))));
    // A low surrogate with no high one before it is as unpaired as a high one with nothing after
    // it.
    EXPECT_FALSE(PropertyList::isRepresentable(QString(QString(QChar(0xDC00)) + u"x"_s)));
    // U+FFFE is a noncharacter that XML excludes, although U+FFFD just below it is allowed.
    EXPECT_FALSE(PropertyList::isRepresentable(QString(QChar(0xFFFE))));
}

// A text and what must be left of it once the characters that XML cannot carry are gone.
struct CleanCase
{
    const char *name;
    QString text;
    QString kept;
};

void PrintTo(const CleanCase &c, std::ostream *os)
{
    *os << c.name;
}

class PropertyListRepresentable : public testing::TestWithParam<CleanCase>
{ };

// What XML cannot carry goes; everything else, in order, stays.
TEST_P(PropertyListRepresentable, DropsOnlyWhatXmlCannotCarry)
{
    const CleanCase &c = GetParam();
    const QString kept = PropertyList::representable(c.text);
    EXPECT_EQ(kept, c.kept);
    // The cleaned text must satisfy both the checker and the writer, which keeps the three
    // functions agreed on what is representable.
    EXPECT_TRUE(PropertyList::isRepresentable(kept));
    EXPECT_TRUE(PropertyList::serialize({{u"v"_s, kept}}));
}

// Removal joins what stood on either side, with no placeholder: "a", D800, "b" gives "ab". In
// "highBeforePair" the units are D800 D83C DF89; the first is followed by another high surrogate
// and goes, while the next two form the emoji and stay. A cleaner that skipped two units at the
// first high surrogate would lose it.
INSTANTIATE_TEST_SUITE_P(
    Table, PropertyListRepresentable,
    testing::Values(CleanCase{"plain", u"BTC"_s, u"BTC"_s}, CleanCase{"empty", QString(), QString()},
                    CleanCase{"xmlBlanksStay", u"a\tb\nc\rd"_s, u"a\tb\nc\rd"_s},
                    CleanCase{"pairStays", u"x🎉\U0010FFFDy"_s, u"x🎉\U0010FFFDy"_s},
                    CleanCase{"nonCharacterFFFF", QString(QChar(0xFFFF)), QString()},
                    CleanCase{"nonCharactersAround", QChar(0xFFFE) + u"BTC"_s + QChar(0xFFFF), u"BTC"_s},
                    CleanCase{"controls", u"nul\0bell\x07 esc\x1b"_s, u"nulbell esc"_s},
                    CleanCase{"loneHigh", u"a"_s + QChar(0xD800) + u"b"_s, u"ab"_s},
                    CleanCase{"loneHighAtEnd", u"a"_s + QChar(0xD800), u"a"_s},
                    CleanCase{"loneLow", QChar(0xDC00) + u"x"_s, u"x"_s},
                    CleanCase{"highBeforePair", QString(QChar(0xD800)) + u"🎉"_s, u"🎉"_s}),
    [](const auto &param) { return std::string(param.param.name); });

// This comparison underlies the round-trip checks, so its own strictness is tested: it is finer
// than operator== for zeros, number types and time offsets, and coarser for NaN.
TEST(PropertyList, IdenticalComparesTypesAndBits)
{
    // NaNs count as the same even with opposite signs, whereas the sign does tell the two zeros
    // below apart.
    EXPECT_TRUE(PropertyList::identical(std::nan(""), -std::nan("")));
    EXPECT_FALSE(PropertyList::identical(0.0, -0.0));
    EXPECT_FALSE(PropertyList::identical(qint64(1), 1.0));
    // The values match and just the keys differ, so comparing values in order would not be enough.
    EXPECT_FALSE(PropertyList::identical(QVariantMap{{u"a"_s, 1.0}}, QVariantMap{{u"b"_s, 1.0}}));
    const QDateTime utc(QDate(2020, 1, 1), QTime(0, 0), Qt::UTC);
    // Both name the same instant and are equal to QDateTime, but one is in UTC and the other at
    // +01:00.
    EXPECT_FALSE(PropertyList::identical(utc, utc.toOffsetFromUtc(3600)));
}

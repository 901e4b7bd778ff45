// The defaults database on disk: round trips through the real file, corrupt files set
// aside, coalesced and atomic writes, the registration domain, shared suites.
#include "core/platform/property_list.h"
#include "core/platform/user_defaults.h"
#include "core/platform/user_defaults_saver.h"

#include "file_bytes.h"
#include "qt_printers.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QUrl>

#include <cmath>
#include <csignal>
#include <limits>
#include <sys/resource.h>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

// A file that can't be parsed yields a marker entry in place of an empty map. A test that expects
// an empty or a particular map then fails on the comparison and does not take a broken file for an
// empty one.
QVariantMap parseFile(const QString &path)
{
    return PropertyList::parse(readFile(path)).value.value_or(QVariantMap{{u"<unreadable>"_s, true}});
}

// Counts the `saved` signals for one file.
int savesOf(const QSignalSpy &spy, const QString &path)
{
    int count = 0;
    // The first argument of the signal is the file's path, compared as plain text, so callers must
    // pass it in the cleaned form that filePath() returns. Saves of other suites are passed over.
    for (const auto &arguments : spy)
        count += arguments.value(0).toString() == path ? 1 : 0;
    return count;
}

// Collects the warnings logged while it lives.
class WarningCapture
{
public:
    WarningCapture() { previous = qInstallMessageHandler(&WarningCapture::handle); }
    ~WarningCapture() { qInstallMessageHandler(previous); }
    // Static, so the messages can still be read after the capture has ended, and because the
    // handler has no object to reach. They pile up from one capture to the next: a test that
    // counts them clears the list first.
    static inline QStringList messages;

private:
    // Qt takes a plain function pointer as the message handler, so this can't be an ordinary
    // member function.
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        // While a capture lives, messages of other levels are dropped and nothing is passed on to
        // the previous handler. The category goes in front so that a test can tell which part of
        // the program gave the warning.
        if (type == QtWarningMsg)
            messages.append(QString::fromUtf8(context.category) + u": "_s + message);
    }
    QtMessageHandler previous = nullptr;
};

struct RoundTripCase
{
    const char *name;
    QVariant value;
};

void PrintTo(const RoundTripCase &c, std::ostream *os)
{
    *os << c.name;
}

class UserDefaultsRoundTrip : public testing::TestWithParam<RoundTripCase>
{ };

// A leap day with a part of a second. Taking off 678 ms, as dateWholeSecond does, gives 13:14:15
// exactly, so dates with and without milliseconds are both covered.
const QDateTime someDate(QDate(2024, 2, 29), QTime(13, 14, 15, 678), Qt::UTC);

} // namespace

// Write, synchronize, drop every handle, reopen from the file, read back the same type.
TEST_P(UserDefaultsRoundTrip, ThroughTheFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"round-trip.plist"_s);
    // The suite stores the normalized form, so that is what must come back: an int goes in and a
    // qint64 is read.
    const QVariant expected = Plist::normalized(GetParam().value);
    // An invalid value would mean that the suite can't hold this case at all, and the comparisons
    // below would have nothing to compare.
    ASSERT_TRUE(expected.isValid());
    {
        // The inner scope drops the one handle to this path. Were it still alive, the next
        // atPath() would share the suite in memory and the file would never be read.
        UserDefaults suite = UserDefaults::atPath(path);
        suite.set(GetParam().value, u"value"_s);
        ASSERT_TRUE(suite.synchronize());
    }
    const UserDefaults reopened = UserDefaults::atPath(path);
    const QVariant read = reopened.object(u"value"_s);
    // Checked apart from the value, because QVariant's own comparison converts between number
    // types and would accept an integer where a real was stored.
    EXPECT_EQ(read.typeId(), expected.typeId());
    // Not ==, under which NaN differs from itself, so that realNan could never pass, and under
    // which -0.0 and 0.0 are the same.
    EXPECT_TRUE(PropertyList::identical(read, expected)) << readFile(path).toStdString();
}

// The cases sit where a text format tends to lose something: the limits of the number types,
// carriage returns, which an XML parser turns into line feeds unless they are escaped, and bytes
// with a NUL, whose length is therefore given. dateOffset is 23:00 one hour behind UTC, which is
// midnight UTC on 1 January 2000.
INSTANTIATE_TEST_SUITE_P(
    Table, UserDefaultsRoundTrip,
    testing::Values(
        RoundTripCase{"boolTrue", true}, RoundTripCase{"boolFalse", false}, RoundTripCase{"intZero", 0},
        RoundTripCase{"intNegative", -17}, RoundTripCase{"int64Max", std::numeric_limits<qint64>::max()},
        RoundTripCase{"int64Min", std::numeric_limits<qint64>::min()}, RoundTripCase{"realTenth", 0.1},
        RoundTripCase{"realTiny", 1e-300}, RoundTripCase{"realMinusZero", -0.0}, RoundTripCase{"realSubnormal", 5e-324},
        RoundTripCase{"realMax", std::numeric_limits<double>::max()}, RoundTripCase{"realWhole", 3.0},
        RoundTripCase{"realNan", std::nan("")}, RoundTripCase{"realInfinity", -std::numeric_limits<double>::infinity()},
        RoundTripCase{"float", 0.1f}, RoundTripCase{"stringEmpty", u""_s},
        RoundTripCase{"stringSpecials", u"<a href=\"x\">&amp;</a> ]]> 'q' ünïcødé 日本 🎉"_s},
        RoundTripCase{"stringWhitespace", u"  lead\ttab\r\ncrlf\rcr\n  "_s},
        RoundTripCase{"bytesWithNul", QByteArray("\0a\0\xff", 4)}, RoundTripCase{"bytesEmpty", QByteArray()},
        RoundTripCase{"dateWithMs", someDate}, RoundTripCase{"dateWholeSecond", someDate.addMSecs(-678)},
        RoundTripCase{"dateOffset", QDateTime(QDate(1999, 12, 31), QTime(23, 0), Qt::OffsetFromUTC, -3600)},
        RoundTripCase{"dateFirstYear", QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC)},
        RoundTripCase{"array", QVariantList{1, u"two"_s, 3.5, true, QVariantList{}, someDate}},
        RoundTripCase{"stringList", QStringList{u"a"_s, u""_s, u"c"_s}},
        RoundTripCase{"nestedDict",
                      QVariantMap{{u"inner"_s, QVariantMap{{u"deeper"_s, QVariantList{QVariantMap{{u"x"_s, 1}}}}}},
                                  {u"empty"_s, QVariantMap{}},
                                  {u"bytes"_s, QByteArray("\0", 1)}}}),
    [](const auto &param) { return std::string(param.param.name); });

TEST(UserDefaultsFile, EveryTypeTogetherInOneFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"all.plist"_s);
    QVariantMap expected;
    {
        UserDefaults suite = UserDefaults::atPath(path);
        const QVariantMap values{{u"b"_s, true},
                                 {u"i"_s, std::numeric_limits<qint64>::min()},
                                 {u"r"_s, -0.0},
                                 {u"s"_s, u"&<>"_s},
                                 {u"d"_s, QByteArray("\0", 1)},
                                 {u"t"_s, someDate},
                                 {u"a"_s, QVariantList{1, 2}},
                                 {u"m"_s, QVariantMap{{u"k"_s, 1}}}};
        for (auto it = values.cbegin(); it != values.cend(); ++it) {
            suite.set(it.value(), it.key());
            // Built beside the suite from the same values, so the domain in memory, the parsed
            // file and the reopened suite are all held against one map.
            expected.insert(it.key(), Plist::normalized(it.value()));
        }
        EXPECT_TRUE(PropertyList::identical(suite.persistentDomain(), expected));
    } // dropping the last handle writes the file
    // Parsed without UserDefaults first, so that a mistake made alike in writing and reading by
    // the suite can't hide.
    EXPECT_TRUE(PropertyList::identical(parseFile(path), expected));
    EXPECT_TRUE(PropertyList::identical(UserDefaults::atPath(path).persistentDomain(), expected));
}

struct RefusedCase
{
    const char *name;
    QString key;
    QVariant value;
};

void PrintTo(const RefusedCase &c, std::ostream *os)
{
    *os << c.name;
}

class UserDefaultsRefusedValue : public testing::TestWithParam<RefusedCase>
{ };

// XML 1.0 has no way to write U+FFFE, U+FFFF or control characters other than tab, line feed and
// carriage return, not even as a character reference.
const QString nonCharacter(QChar(0xFFFF));

// A value no property list can hold is refused: the stored value stays, in memory and in the
// file, and the refusal is told like a failed save.
TEST_P(UserDefaultsRefusedValue, KeepsTheStoredValueAndIsTold)
{
    const RefusedCase &c = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath(u"s.plist"_s);
    UserDefaults suite = UserDefaults::atPath(path);
    const QVariant old = QVariantList{u"BTC"_s, u"ETH"_s};
    // In keyNameLikewise the key itself can't be stored, so there is no earlier value to keep, and
    // object() is expected to return nothing for it.
    if (PropertyList::isRepresentable(c.key))
        suite.set(old, c.key);
    // Shows that a refusal leaves other keys alone, and gives synchronize() something to write in
    // the case where the old value is not set.
    suite.set(u"other"_s, u"neighbour"_s);
    ASSERT_TRUE(suite.synchronize());
    const QByteArray written = readFile(path);

    int notified = 0;
    // Added after the first values are stored, so a notification counted here could come from the
    // refused set() and nothing before it.
    suite.addObserver(c.key, ObserveOption::New, [&](const auto &, const auto &, const auto &) { ++notified; });
    QSignalSpy failures(UserDefaultsSaver::instance(), &UserDefaultsSaver::saveFailed);
    WarningCapture::messages.clear();
    {
        // The capture covers set() alone: the refusal has to be told at once, not at the next
        // save.
        WarningCapture capture;
        suite.set(c.value, c.key);
    }

    EXPECT_EQ(notified, 0);
    EXPECT_EQ(suite.object(c.key), PropertyList::isRepresentable(c.key) ? old : QVariant());
    EXPECT_EQ(suite.object(u"neighbour"_s), QVariant(u"other"_s));
    // The last field names the key. It goes through representable() because in one case the key
    // holds a character that can't be written, and the path is the cleaned one, as in filePath().
    const SettingsTrouble expected{
        SettingsTrouble::Kind::Unstorable, QDir::cleanPath(path), {}, PropertyList::representable(c.key)};
    EXPECT_EQ(suite.saveTrouble(), expected);
    ASSERT_EQ(failures.size(), 1);
    EXPECT_EQ(failures[0][0].toString(), QDir::cleanPath(path));
    EXPECT_EQ(failures[0][1].value<SettingsTrouble>(), expected);
    EXPECT_EQ(WarningCapture::messages.size(), 1) << WarningCapture::messages.join(u'\n').toStdString();

    // A refused value leaves nothing pending, so synchronize() succeeds while saveTrouble() still
    // tells of the refusal, and the file stays the same byte for byte.
    EXPECT_TRUE(suite.synchronize());
    EXPECT_EQ(readFile(path), written);
}

// The forbidden character is tried as a whole text, inside a text, in a list, as a dictionary key
// and in the name of the setting, since a check of top-level strings alone would miss the nested
// ones.
INSTANTIATE_TEST_SUITE_P(Table, UserDefaultsRefusedValue,
                         testing::Values(RefusedCase{"notAPlistType", u"k"_s, QUrl(u"https://example.com"_s)},
                                         RefusedCase{"textWithFFFF", u"k"_s, QString(u"BTC"_s + nonCharacter)},
                                         RefusedCase{"textWithFFFE", u"k"_s, QString(QChar(0xFFFE))},
                                         RefusedCase{"textWithControl", u"k"_s, u"bell\x07"_s},
                                         RefusedCase{"listHoldingSuchText", u"k"_s,
                                                     QVariantList{u"BTC"_s, nonCharacter}},
                                         RefusedCase{"dictionaryKeyLikewise", u"k"_s, QVariantMap{{nonCharacter, 1}}},
                                         RefusedCase{"keyNameLikewise", u"bad\x01key"_s, 1}),
                         [](const auto &param) { return std::string(param.param.name); });

TEST(UserDefaultsFile, NoValueRemovesTheKey)
{
    QTemporaryDir dir;
    UserDefaults suite = UserDefaults::atPath(dir.filePath(u"s.plist"_s));
    suite.set(1, u"k"_s);
    // An invalid QVariant asks for removal, unlike a valid one of a type that can't be stored, so
    // no trouble is reported.
    suite.set(QVariant(), u"k"_s);
    EXPECT_TRUE(suite.persistentDomain().isEmpty());
    EXPECT_FALSE(suite.saveTrouble());
    EXPECT_TRUE(suite.synchronize());
}

TEST(UserDefaultsFile, MissingFileIsAnEmptySuiteAndIsNotCreatedByReading)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"nested/folder/s.plist"_s);
    {
        UserDefaults suite = UserDefaults::atPath(path);
        EXPECT_TRUE(suite.persistentDomain().isEmpty());
        EXPECT_FALSE(suite.object(u"k"_s).isValid());
        // With nothing pending, synchronize() succeeds without writing, so neither the file nor
        // its folders come into being.
        EXPECT_TRUE(suite.synchronize());
    }
    EXPECT_FALSE(QFile::exists(path));
    UserDefaults suite = UserDefaults::atPath(path);
    suite.set(u"v"_s, u"k"_s);
    EXPECT_TRUE(suite.synchronize()); // creates the folders
    EXPECT_EQ(parseFile(path), (QVariantMap{{u"k"_s, u"v"_s}}));
}

struct CorruptCase
{
    const char *name;
    QByteArray bytes;
};

void PrintTo(const CorruptCase &c, std::ostream *os)
{
    *os << c.name;
}

class UserDefaultsCorruptFile : public testing::TestWithParam<CorruptCase>
{ };

TEST_P(UserDefaultsCorruptFile, IsSetAsideAndTheSuiteStartsEmpty)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"suite.plist"_s);
    writeFile(path, GetParam().bytes);

    WarningCapture::messages.clear();
    // An optional lets the suite be opened inside the scope of the capture and outlive it. The
    // file is read while the handle is being made, so the warning falls into that scope.
    std::optional<UserDefaults> suite;
    {
        WarningCapture capture;
        suite.emplace(UserDefaults::atPath(path));
    }
    EXPECT_FALSE(QFile::exists(path));
    const QStringList aside = QDir(dir.path()).entryList({u"suite.plist.corrupt-*"_s}, QDir::Files);
    ASSERT_EQ(aside.size(), 1);
    // The stamp is eight digits for the date, a T, six for the time and a Z, as in
    // suite.plist.corrupt-20261213T101500Z.
    EXPECT_TRUE(QRegularExpression(u"^suite\\.plist\\.corrupt-\\d{8}T\\d{6}Z$"_s).match(aside[0]).hasMatch())
        << aside[0].toStdString();
    // The file is moved as it was, so whatever can still be rescued from it remains.
    EXPECT_EQ(readFile(dir.filePath(aside[0])), GetParam().bytes);
    ASSERT_EQ(WarningCapture::messages.size(), 1);
    EXPECT_TRUE(WarningCapture::messages[0].startsWith(u"com.caldrumwerk.fennerwhisk.prefs: "_s))
        << WarningCapture::messages[0].toStdString();

    const auto trouble = suite->loadTrouble();
    ASSERT_TRUE(trouble);
    EXPECT_EQ(trouble->kind, SettingsTrouble::Kind::Corrupt);
    EXPECT_EQ(trouble->filePath, QDir::cleanPath(path));
    EXPECT_EQ(trouble->setAsidePath, QDir::cleanPath(dir.filePath(aside[0])));

    // A damaged file leaves a working suite: nothing is stored, and registered defaults answer as
    // usual.
    EXPECT_TRUE(suite->persistentDomain().isEmpty());
    suite->registerDefaults({{u"fallback"_s, 7}});
    EXPECT_EQ(suite->object(u"fallback"_s), QVariant(qint64(7)));

    // New writes go to a fresh file; the one set aside stays as it was.
    suite->set(true, u"fresh"_s);
    ASSERT_TRUE(suite->synchronize());
    EXPECT_EQ(parseFile(path), (QVariantMap{{u"fresh"_s, true}}));
    EXPECT_EQ(readFile(dir.filePath(aside[0])), GetParam().bytes);
    // Trouble with loading is kept apart from trouble with saving, and the write above went well.
    EXPECT_FALSE(suite->saveTrouble());
}

// Well-formed XML is not enough: the root must be a dictionary, and one bad integer condemns the
// whole file. A file of no bytes counts as corrupt too, while a missing one is simply an empty
// suite. The garbage holds a NUL, so its length is given.
INSTANTIATE_TEST_SUITE_P(
    Table, UserDefaultsCorruptFile,
    testing::Values(
        CorruptCase{"truncatedXml", "<?xml version=\"1.0\"?>\n<plist version=\"1.0\">\n<dict>\n<key>a</key>\n<str"},
        CorruptCase{"binaryGarbage", QByteArray("bplist00\xd4\x01\x02\x03\x04\x05\x06\x00\xff\xfe\x80", 19)},
        CorruptCase{"arrayRoot", "<plist><array/></plist>"},
        CorruptCase{"stringRoot", "<plist version=\"1.0\"><string>x</string></plist>"}, CorruptCase{"empty", ""},
        CorruptCase{"badInteger", "<plist><dict><key>a</key><integer>1x</integer></dict></plist>"}),
    [](const auto &param) { return std::string(param.param.name); });

// A settings file in an encoding of its own: "count", "list" and one text under `key`, the
// markup and the text as `encoding` writes them (every ASCII-based one writes the markup alike).
QByteArray declaredAs(const char *encoding, const QByteArray &text, const QByteArray &key = "name")
{
    // The key and the text go in as raw bytes, with no escaping or conversion, so the caller must
    // supply them already encoded and free of markup. The line break right after the declaration
    // is where undeclared() cuts.
    return "<?xml version=\"1.0\" encoding=\"" + QByteArray(encoding) +
        "\"?>\n<plist version=\"1.0\"><dict><key>count</key><integer>3</integer>"
        "<key>list</key><array><string>a</string><true/></array><key>" +
        key + "</key><string>" + text + "</string></dict></plist>\n";
}

// The same file in UTF-16 with a byte order mark, unit by unit, so that a lone surrogate stays.
QByteArray utf16(const QString &text, QSysInfo::Endian order)
{
    // The at sign holds the place of the text, which is put in only once the document is a
    // QString, as a lone surrogate would not survive a conversion to bytes and back. It occurs
    // nowhere else in the document, so the replacement hits nothing more.
    const QString document = u"\uFEFF"_s + QString::fromLatin1(declaredAs("UTF-16", "@")).replace(u'@', text);
    QByteArray bytes;
    for (const QChar c : document) {
        // For é, U+00E9, the high byte is 00 and the low one E9: big-endian order writes 00 E9,
        // little-endian E9 00. The byte order mark goes through the same loop and so comes out in
        // the right order by itself.
        const char high = char(c.unicode() >> 8), low = char(c.unicode() & 0xFF);
        bytes.append(order == QSysInfo::BigEndian ? high : low).append(order == QSysInfo::BigEndian ? low : high);
    }
    return bytes;
}

// The file without its XML declaration.
QByteArray undeclared(const QByteArray &file)
{
    return file.sliced(file.indexOf('\n') + 1);
}

struct EncodingCase
{
    const char *name;
    QByteArray bytes;
    QString key;
    QString text; // as read
};

void PrintTo(const EncodingCase &c, std::ostream *os)
{
    *os << c.name;
}

class UserDefaultsDeclaredEncoding : public testing::TestWithParam<EncodingCase>
{ };

// Whatever encoding a file was written in, the suite keeps every value and writes the file back
// as the program writes every file; a code unit no settings file can carry reads as U+FFFD.
TEST_P(UserDefaultsDeclaredEncoding, IsWrittenBackInUtf8WithEveryValue)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"suite.plist"_s);
    writeFile(path, GetParam().bytes);
    const QVariantMap read{
        {u"count"_s, qint64(3)}, {u"list"_s, QVariantList{u"a"_s, true}}, {GetParam().key, GetParam().text}};
    // A replacement character in the expected result means that something was lost in reading,
    // which must be told in one warning. The other cases must load in silence.
    const bool replaced =
        GetParam().text.contains(QChar::ReplacementCharacter) || GetParam().key.contains(QChar::ReplacementCharacter);

    WarningCapture::messages.clear();
    {
        std::optional<UserDefaults> suite;
        {
            WarningCapture capture;
            suite.emplace(UserDefaults::atPath(path));
        }
        // A replaced character is worth a warning but is not load trouble: the file is neither set
        // aside nor reported as damaged.
        EXPECT_FALSE(suite->loadTrouble());
        EXPECT_EQ(WarningCapture::messages.size(), replaced ? 1 : 0)
            << WarningCapture::messages.join(u'\n').toStdString();
        EXPECT_EQ(suite->persistentDomain(), read);

        // Changing count from 3 to 4 makes the suite write the whole file again, so the values
        // nobody touched must come through the change of encoding as well.
        suite->set(4, u"count"_s);
        EXPECT_TRUE(suite->synchronize());
        EXPECT_FALSE(suite->saveTrouble());
    }
    QVariantMap changed = read;
    changed.insert(u"count"_s, qint64(4));
    const QByteArray bytes = readFile(path);
    EXPECT_TRUE(bytes.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE plist PUBLIC"))
        << bytes.toStdString();
    // The decoded text is thrown away, since the decoder is there for its error state: it notes
    // any byte sequence that is not valid UTF-8, which a comparison of parsed values might not
    // show.
    QStringDecoder utf8(QStringDecoder::Utf8);
    (void)utf8.decode(bytes);
    EXPECT_FALSE(utf8.hasError());
    EXPECT_EQ(parseFile(path), changed);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{u"suite.plist"_s}); // nothing set aside
    EXPECT_EQ(UserDefaults::atPath(path).persistentDomain(), changed);
}

// The texts are chosen so that a wrong guess at the encoding shows. Byte 0x80 is the euro sign in
// windows-1252 but a control character in ISO-8859-1, and in UTF-7 a plus sign is written +-, so
// a+-b must read as a+b.
INSTANTIATE_TEST_SUITE_P(
    Table, UserDefaultsDeclaredEncoding,
    testing::Values(EncodingCase{"utf7", declaredAs("UTF-7", "caf+AOk- +2D3dAA- a+-b"), u"name"_s, u"café 🔀 a+b"_s},
                    // UTF-7 and UTF-16 can encode half a surrogate pair; XML, and so UTF-8, cannot carry it.
                    EncodingCase{"utf7LoneSurrogate", declaredAs("UTF-7", "x+2DQ-y"), u"name"_s, u"x\uFFFDy"_s},
                    EncodingCase{"utf7LoneSurrogateInKey", declaredAs("UTF-7", "v", "k+3QA-"), u"k\uFFFD"_s, u"v"_s},
                    EncodingCase{"utf16LittleEndian", utf16(u"café 🔀"_s, QSysInfo::LittleEndian), u"name"_s,
                                 u"café 🔀"_s},
                    EncodingCase{"utf16BigEndian", utf16(u"café"_s, QSysInfo::BigEndian), u"name"_s, u"café"_s},
                    EncodingCase{"utf16LoneSurrogate", utf16(u"a"_s + QChar(0xDC00) + u"z"_s, QSysInfo::LittleEndian),
                                 u"name"_s, u"a\uFFFDz"_s},
                    EncodingCase{"latin1", declaredAs("ISO-8859-1", "caf\xe9 \xbd"), u"name"_s, u"café ½"_s},
                    EncodingCase{"windows1252", declaredAs("windows-1252", "\x80 \x93q\x94"), u"name"_s, u"€ “q”"_s},
                    EncodingCase{"ascii", declaredAs("US-ASCII", "plain"), u"name"_s, u"plain"_s},
                    EncodingCase{"shiftJis", declaredAs("Shift_JIS", "\x93\xfa\x96\x7b"), u"name"_s, u"日本"_s},
                    // The program's own files, and one without a declaration, stay as they are read.
                    EncodingCase{"utf8", declaredAs("UTF-8", "caf\xc3\xa9"), u"name"_s, u"café"_s},
                    EncodingCase{"undeclared", undeclared(declaredAs("UTF-8", "caf\xc3\xa9")), u"name"_s, u"café"_s}),
    [](const auto &param) { return std::string(param.param.name); });

TEST(UserDefaultsFile, SecondCorruptionInTheSameSecondKeepsBothCopies)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"suite.plist"_s);
    WarningCapture capture;
    for (const QByteArray &bytes : {QByteArray("first"), QByteArray("second")}) {
        // The handle made from this file is dropped at once, so the second round opens the path
        // afresh and reads the new bytes. The stamp in a copy's name counts whole seconds, and two
        // rounds this close usually share one, so the stamp alone can't keep the names apart.
        writeFile(path, bytes);
        (void)UserDefaults::atPath(path);
    }
    const QStringList aside = QDir(dir.path()).entryList({u"suite.plist.corrupt-*"_s}, QDir::Files);
    EXPECT_EQ(aside.size(), 2);
}

TEST(UserDefaultsFile, RegistrationDomainIsNeverWritten)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"s.plist"_s);
    {
        UserDefaults suite = UserDefaults::atPath(path);
        suite.registerDefaults({{u"a"_s, 1}, {u"b"_s, u"default"_s}});
        // Registered values don't count as changes, so nothing is pending and no file appears.
        EXPECT_TRUE(suite.synchronize());
        EXPECT_FALSE(QFile::exists(path));

        suite.set(u"stored"_s, u"b"_s);
        suite.set(2.5, u"c"_s);
        EXPECT_EQ(suite.persistentDomain(), (QVariantMap{{u"b"_s, u"stored"_s}, {u"c"_s, 2.5}}));
        // This view lays the stored values over the registered ones: a comes from the defaults,
        // while the stored b hides its default.
        EXPECT_EQ(suite.dictionaryRepresentation(),
                  (QVariantMap{{u"a"_s, qint64(1)}, {u"b"_s, u"stored"_s}, {u"c"_s, 2.5}}));
        suite.removeObject(u"b"_s);
        // Removing the stored value uncovers the registered one again; the key does not become
        // empty.
        EXPECT_EQ(suite.object(u"b"_s), QVariant(u"default"_s));
    }
    // Key b was removed before the handle went away, and a was registered but never set, so c is
    // all that reaches the file.
    EXPECT_EQ(parseFile(path), (QVariantMap{{u"c"_s, 2.5}}));
    EXPECT_FALSE(UserDefaults::atPath(path).object(u"a"_s).isValid());
}

TEST(UserDefaultsFile, HandlesOfOnePathShareOneSuite)
{
    QTemporaryDir dir;
    const UserDefaults a = UserDefaults::atPath(dir.filePath(u"s.plist"_s));
    // The folder sub does not exist, so the two spellings can be matched by cleaning the text of
    // the path but not by asking the file system.
    UserDefaults b = UserDefaults::atPath(dir.path() + u"/./sub/../s.plist"_s);
    EXPECT_TRUE(a == b);
    // Equal handles must have equal hashes, or they could not serve as keys of a QHash or QSet.
    EXPECT_EQ(qHash(a), qHash(b));
    b.set(1, u"k"_s);
    EXPECT_EQ(a.object(u"k"_s), QVariant(qint64(1)));
    EXPECT_EQ(a.filePath(), QDir::cleanPath(dir.filePath(u"s.plist"_s)));
    EXPECT_EQ(a.suiteName(), u"s"_s);
    EXPECT_FALSE(a == UserDefaults::atPath(dir.filePath(u"t.plist"_s)));
}

TEST(UserDefaultsFile, NamedSuitesLiveInTheConfigFolder)
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    // Nothing is set through this handle or the standard one, so the test leaves no file in the
    // config folder.
    const UserDefaults named(u"com.example.platform-test"_s);
    EXPECT_EQ(named.suiteName(), u"com.example.platform-test"_s);
    EXPECT_EQ(named.filePath(), QDir::cleanPath(folder + u"/fennerwhisk/com.example.platform-test.plist"_s));

    const UserDefaults standard = UserDefaults::standard();
    EXPECT_EQ(standard.suiteName(), u"com.caldrumwerk.fennerwhisk"_s);
    EXPECT_EQ(standard.filePath(), QDir::cleanPath(folder + u"/fennerwhisk/com.caldrumwerk.fennerwhisk.plist"_s));
    EXPECT_TRUE(standard == UserDefaults::standard());
    // The standard suite is an ordinary named one: opening it by its name gives the same suite,
    // not a second one that would write to the same file.
    EXPECT_TRUE(standard == UserDefaults(u"com.caldrumwerk.fennerwhisk"_s));
}

TEST(UserDefaultsFile, LastHandleGoneFlushesAndReopeningReadsTheFileAgain)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"s.plist"_s);
    // Declared outside the scope so that it outlives the handle. It must not keep the suite alive,
    // or the flush on the last drop would not happen.
    WeakUserDefaults weak;
    {
        UserDefaults suite = UserDefaults::atPath(path);
        weak = suite.toWeak();
        ASSERT_TRUE(weak.lock());
        suite.set(u"unsynchronized"_s, u"k"_s);
        EXPECT_FALSE(QFile::exists(path)); // no event loop ran: nothing written yet
    }
    EXPECT_TRUE(weak.expired());
    EXPECT_FALSE(weak.lock());
    EXPECT_EQ(parseFile(path), (QVariantMap{{u"k"_s, u"unsynchronized"_s}}));

    // Edited while no handle is open. The next atPath() must take its values from the file and not
    // from anything remembered of the earlier suite.
    writeFile(path, *PropertyList::serialize({{u"k"_s, u"edited outside"_s}}));
    EXPECT_EQ(UserDefaults::atPath(path).object(u"k"_s), QVariant(u"edited outside"_s));
}

TEST(UserDefaultsFile, BurstOfChangesIsWrittenOnce)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"s.plist"_s);
    UserDefaults suite = UserDefaults::atPath(path);
    ASSERT_TRUE(UserDefaultsSaver::instance());
    QSignalSpy spy(UserDefaultsSaver::instance(), &UserDefaultsSaver::saved);

    for (int i = 0; i < 100; ++i)
        suite.set(i, u"k%1"_s.arg(i));
    for (int i = 0; i < 50; ++i)
        suite.removeObject(u"k%1"_s.arg(i));
    // All 150 changes are made before the event loop runs, so the write is still waiting for its
    // timer.
    EXPECT_FALSE(QFile::exists(path));

    // Waiting runs the event loop, which lets the timer fire.
    ASSERT_TRUE(spy.wait(5000));
    EXPECT_EQ(savesOf(spy, path), 1);
    EXPECT_EQ(parseFile(path), suite.persistentDomain());
    // One hundred keys were set and the first fifty removed, which leaves k50 to k99.
    EXPECT_EQ(suite.persistentDomain().size(), 50);

    // A later burst is another write.
    suite.set(true, u"again"_s);
    suite.set(false, u"again"_s);
    ASSERT_TRUE(spy.wait(5000));
    // The spy is never cleared, so this counts from the start of the test: one save for the first
    // burst and one for the second.
    EXPECT_EQ(savesOf(spy, suite.filePath()), 2);
    EXPECT_EQ(parseFile(path).value(u"again"_s), QVariant(false));
}

TEST(UserDefaultsFile, SynchronizeWritesAtOnceAndTheTimerThenHasNothingToWrite)
{
    QTemporaryDir dir;
    UserDefaults first = UserDefaults::atPath(dir.filePath(u"first.plist"_s));
    UserDefaults second = UserDefaults::atPath(dir.filePath(u"second.plist"_s));
    QSignalSpy spy(UserDefaultsSaver::instance(), &UserDefaultsSaver::saved);

    first.set(1, u"k"_s);
    second.set(2, u"k"_s); // flushed by the same timer tick, after the first suite
    ASSERT_TRUE(first.synchronize());
    EXPECT_EQ(savesOf(spy, first.filePath()), 1);
    EXPECT_TRUE(first.synchronize()); // nothing pending: no write
    EXPECT_EQ(savesOf(spy, first.filePath()), 1);

    // The save awaited here is that of the second suite. A needless write of the first one in the
    // same tick would have come before it and would show in the last count.
    ASSERT_TRUE(spy.wait(5000));
    EXPECT_EQ(savesOf(spy, second.filePath()), 1);
    EXPECT_EQ(savesOf(spy, first.filePath()), 1);
}

TEST(UserDefaultsFile, WritesFromAnotherThreadAreCoalescedOnTheApplicationThread)
{
    QTemporaryDir dir;
    UserDefaults suite = UserDefaults::atPath(dir.filePath(u"s.plist"_s));
    QSignalSpy spy(UserDefaultsSaver::instance(), &UserDefaultsSaver::saved);
    // The thread gets a handle of its own to the shared suite; the lambda is mutable because set()
    // is not const.
    std::thread writer([suite]() mutable {
        for (int i = 0; i < 20; ++i)
            suite.set(i, u"k"_s);
    });
    // Joined before the event loop gets to run, so all twenty changes are pending by then: one
    // save is expected, holding the last value, 19.
    writer.join();
    ASSERT_TRUE(spy.wait(5000));
    EXPECT_EQ(savesOf(spy, suite.filePath()), 1);
    EXPECT_EQ(parseFile(suite.filePath()), (QVariantMap{{u"k"_s, qint64(19)}}));
}

TEST(UserDefaultsFile, FailedWriteKeepsTheValuesInMemory)
{
    QTemporaryDir dir;
    // With a file in the place of the folder, neither the folder nor the settings file can be
    // created, whatever rights the user has.
    writeFile(dir.filePath(u"blocker"_s), "a file where a folder should be");
    const QString path = dir.filePath(u"blocker/s.plist"_s);
    UserDefaults suite = UserDefaults::atPath(path);
    suite.set(u"kept"_s, u"k"_s);
    {
        WarningCapture capture;
        WarningCapture::messages.clear();
        EXPECT_FALSE(suite.synchronize());
        EXPECT_FALSE(WarningCapture::messages.isEmpty());
    }
    EXPECT_EQ(suite.object(u"k"_s), QVariant(u"kept"_s));

    // Once the way is clear, the pending values are written.
    ASSERT_TRUE(QFile::remove(dir.filePath(u"blocker"_s)));
    // No value is set in between, so the suite must have kept the change marked as pending through
    // the failure.
    EXPECT_TRUE(suite.synchronize());
    EXPECT_EQ(parseFile(path), (QVariantMap{{u"k"_s, u"kept"_s}}));
}

// A file-size limit makes the new file's write fail, even for root.
TEST(UserDefaultsFile, FailedWriteLeavesTheOldFileIntact)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"s.plist"_s);
    UserDefaults suite = UserDefaults::atPath(path);
    suite.set(u"old"_s, u"k"_s);
    ASSERT_TRUE(suite.synchronize());
    const QByteArray before = readFile(path);

    rlimit previous{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
    rlimit limited = previous;
    // Lowers the soft limit alone. The hard limit stays as it was, which is what allows an
    // unprivileged process to raise the soft one again afterwards.
    limited.rlim_cur = 4096;
    // By default SIGXFSZ ends the process. Once ignored, a write past the limit fails with an
    // error that the code can handle, so this must come before the limit is set.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    // The text alone takes 8192 bytes in UTF-8, twice the limit, before any markup is counted.
    suite.set(QString(8192, u'x'), u"k"_s); // more than the limit
    {
        WarningCapture capture;
        EXPECT_FALSE(suite.synchronize());
    }
    // The limit holds for the whole process, the test's own output files included, so it is lifted
    // as soon as the failed save is over, and the signal handler comes back after it.
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);

    // The old content is still there in full, so the new one can't have been written over it in
    // place.
    EXPECT_EQ(readFile(path), before);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{u"s.plist"_s}); // no temporary file left
    const QString big(8192, u'x');
    EXPECT_TRUE(suite.object(u"k"_s) == big); // not EXPECT_EQ: a failure would print 8 KiB
    EXPECT_TRUE(suite.synchronize()); // still pending, written once possible
    EXPECT_TRUE(parseFile(path).value(u"k"_s) == big);
}

TEST(UserDefaultsFile, HandlesOpenedAndDroppedAcrossThreadsLoseNothing)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"s.plist"_s);
    constexpr int threads = 4, rounds = 40;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        // The loop variable t is copied because it changes while the threads run. The rest may be
        // taken by reference, as the threads are joined before any of it goes out of scope.
        workers.emplace_back([&, t] {
            for (int i = 1; i <= rounds; ++i) {
                UserDefaults suite = UserDefaults::atPath(path); // often the last handle: flush and reopen
                // Each thread writes a key of its own, so no thread overwrites another's value. A
                // flush that missed a change, or a reopening that read the file too early, would
                // leave a key absent or below its last round.
                suite.set(i, u"thread%1"_s.arg(t));
            }
        });
    }
    for (auto &worker : workers)
        worker.join();
    // The workers' handles are all gone by now, so this one reads the file, where each of the four
    // keys must stand at 40.
    const UserDefaults suite = UserDefaults::atPath(path);
    for (int t = 0; t < threads; ++t)
        EXPECT_EQ(suite.object(u"thread%1"_s.arg(t)), QVariant(qint64(rounds)));
}

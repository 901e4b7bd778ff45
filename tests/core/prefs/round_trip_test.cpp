// Every kind of value goes to a real suite file and comes back with the same type and value.
#include "core/prefs/any_serializable.h"
#include "core/prefs/key.h"

#include "qt_printers.h"
#include "temp_suite.h"
#include "test_types.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace Prefs;

namespace {

// Declared without a definition, so a type listed in Types but lacking a SAMPLE line fails to
// compile.
template<class T>
struct Sample;

// value() is what gets written, other() is the key's default, and stored() is the raw object
// expected in the suite. Macro arguments split at commas outside parentheses, so map types need an
// alias such as StringInts, and braced ranges are wrapped in parentheses.
#define SAMPLE(Type, sampleValue, fallback, storedForm)                                                                \
    template<>                                                                                                         \
    struct Sample<Type>                                                                                                \
    {                                                                                                                  \
        static Type value() { return sampleValue; }                                                                    \
        static Type other() { return fallback; }                                                                       \
        static QVariant stored() { return storedForm; }                                                                \
    };

// The 123 milliseconds would expose a stored form that keeps whole seconds.
const QDateTime sampleDate = QDateTime::fromMSecsSinceEpoch(1'700'000'000'123, Qt::UTC);
const QUuid sampleUuid = QUuid::fromString(u"0f8fad5b-d9cb-469f-a165-70867728950e"_s);
const Channel sampleChannel{u"BBC"_s, u"https://feeds.bbci.co.uk/news/rss.xml"_s, true, 0.5};
// The exact text sampleChannel must encode to, with its keys in sorted order. The list and map
// samples reuse it, since their channels are stored as text one by one.
const QString sampleChannelText =
    uR"({"isBreakingSource":true,"name":"BBC","url":"https://feeds.bbci.co.uk/news/rss.xml","weight":0.5})"_s;

using StringInts = QMap<QString, qint64>;
using IntInts = QMap<int, qint64>;
using ChannelMap = QMap<QString, Channel>;

// Each fallback differs from its sample, so a value that was lost and read as the default cannot
// pass. An int is stored as qint64. The byte array passes its length, 8, because it starts with a
// zero byte that would end a C string. The set has one element because QSet has no fixed order
// while its stored list does. Text forms differ by type: QUrl and Flank are quoted JSON, whereas
// QUuid, in upper case, and Shade are bare text.
SAMPLE(bool, true, false, true)
SAMPLE(int, -42, 7, QVariant::fromValue(qint64(-42)))
SAMPLE(qint64, std::numeric_limits<qint64>::min(), 1, QVariant::fromValue(std::numeric_limits<qint64>::min()))
SAMPLE(double, 0.1, 2.5, 0.1)
SAMPLE(QString, u"<Zürich & \"Łódź\">"_s, u"x"_s, u"<Zürich & \"Łódź\">"_s)
SAMPLE(QByteArray, QByteArray("\0\1\2bytes", 8), "x", QByteArray("\0\1\2bytes", 8))
SAMPLE(QDateTime, sampleDate, QDateTime::fromSecsSinceEpoch(0, Qt::UTC), sampleDate)
SAMPLE(QStringList, QStringList({u"a"_s, u"b"_s}), QStringList(), QVariantList({u"a"_s, u"b"_s}))
SAMPLE(StringInts, StringInts({{u"a"_s, 1}, {u"b"_s, 2}}), StringInts(),
       QVariantMap({{u"a"_s, QVariant::fromValue(qint64(1))}, {u"b"_s, QVariant::fromValue(qint64(2))}}))
SAMPLE(IntInts, IntInts({{3, 9}}), IntInts(), QVariantMap({{u"3"_s, QVariant::fromValue(qint64(9))}}))
SAMPLE(std::optional<qint64>, 5, std::nullopt, QVariant::fromValue(qint64(5)))
SAMPLE(QSet<QString>, QSet<QString>({u"only"_s}), QSet<QString>(), QVariantList({u"only"_s}))
SAMPLE(Range<qint64>, (Range<qint64>{2, 9}), (Range<qint64>{0, 1}),
       QVariantList({QVariant::fromValue(qint64(2)), QVariant::fromValue(qint64(9))}))
SAMPLE(ClosedRange<double>, (ClosedRange<double>{0.5, 1.5}), (ClosedRange<double>{0, 0}), QVariantList({0.5, 1.5}))
SAMPLE(QUrl, QUrl(u"https://example.com/a?b=1"_s), QUrl(u"https://x"_s), uR"("https://example.com/a?b=1")"_s)
SAMPLE(QUuid, sampleUuid, QUuid(), u"0F8FAD5B-D9CB-469F-A165-70867728950E"_s)
SAMPLE(Flank, Flank::Right, Flank::Left, uR"("right")"_s)
SAMPLE(Shade, Shade::Dark, Shade::Light, u"dark"_s)
SAMPLE(Channel, sampleChannel, Channel(), sampleChannelText)
SAMPLE(QList<Channel>, QList<Channel>({sampleChannel, sampleChannel}), QList<Channel>(),
       QVariantList({sampleChannelText, sampleChannelText}))
SAMPLE(ChannelMap, ChannelMap({{u"display-1"_s, sampleChannel}}), ChannelMap(),
       QVariantMap({{u"display-1"_s, sampleChannelText}}))
SAMPLE(QList<Flank>, QList<Flank>({Flank::Centre}), QList<Flank>(), QVariantList({uR"("centre")"_s}))
SAMPLE(AnySerializable, AnySerializable(QVariantMap({{u"n"_s, 1.5}, {u"t"_s, u"x"_s}})), AnySerializable(),
       QVariantMap({{u"n"_s, 1.5}, {u"t"_s, u"x"_s}}))

#undef SAMPLE

template<class T>
class RoundTripTest : public testing::Test
{
protected:
    // A fresh suite per type and test, so the shared name "value" cannot clash between types.
    TempSuite temp;
};

using Types = testing::Types<bool, int, qint64, double, QString, QByteArray, QDateTime, QStringList, StringInts,
                             IntInts, std::optional<qint64>, QSet<QString>, Range<qint64>, ClosedRange<double>, QUrl,
                             QUuid, Flank, Shade, Channel, QList<Channel>, ChannelMap, QList<Flank>, AnySerializable>;
// Instantiates the tests below once for each entry in Types.
TYPED_TEST_SUITE(RoundTripTest, Types);

TYPED_TEST(RoundTripTest, StoredFormAndValueSurviveTheFile)
{
    using T = TypeParam;
    const QString name = u"value"_s;
    {
        // The fixture is a dependent base class here, so its members must be reached through
        // this->. The key lives in an inner scope and is gone before the suite is reopened.
        const Key<T> key(name, Sample<T>::other(), this->temp.suite());
        key.setValue(Sample<T>::value());
        // Checked before and after reopening: a mismatch here points to the encoding, while one
        // that appears later points to the file.
        EXPECT_EQ(this->temp.suite().object(name), Sample<T>::stored());
    }
    UserDefaults &reopened = this->temp.reopen();
    EXPECT_EQ(reopened.object(name), Sample<T>::stored());
    // A new key on the reopened suite has to decode what the file held, with nothing carried over
    // from the key that wrote it.
    const Key<T> key(name, Sample<T>::other(), reopened);
    EXPECT_EQ(key.value(), Sample<T>::value());
}

} // namespace

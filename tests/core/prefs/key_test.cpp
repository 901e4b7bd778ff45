/*
 * Typed keys are exercised against a temporary suite that the fixture creates afresh for each
 * test. Constructing a key with a fixed default registers that default in the suite, setValue
 * writes to the persistent domain, and reset clears the written value so that the default shows
 * again. Tests that call suite().set directly bypass the key's encoding, which shows how value()
 * copes with objects the key did not write. A stored object that cannot be decoded reads as the
 * default.
 */
#include "core/prefs/any_serializable.h"
#include "core/prefs/key.h"

#include "qt_printers.h"
#include "temp_suite.h"
#include "test_types.h"

#include <gtest/gtest.h>

#include <QSet>

using namespace Qt::StringLiterals;
using namespace Prefs;

namespace {

class KeyTest : public testing::Test
{
protected:
    UserDefaults &suite() { return temp.suite(); }
    TempSuite temp;
};

TEST_F(KeyTest, FixedDefaultIsRegisteredAndRead)
{
    const Key<qint64> key(u"count"_s, 3, suite());
    // object() sees registered defaults as well as stored values, while persistentDomain() holds
    // just the stored ones. Checking both tells the two layers apart.
    EXPECT_EQ(suite().object(u"count"_s), QVariant::fromValue(qint64(3)));
    EXPECT_TRUE(suite().persistentDomain().isEmpty()); // registered, not stored
    EXPECT_EQ(key.value(), 3);
    key.setValue(8);
    EXPECT_EQ(key.value(), 8);
    EXPECT_FALSE(key.isDefaultValue());
    key.reset();
    EXPECT_EQ(key.value(), 3);
    EXPECT_TRUE(key.isDefaultValue());
}

TEST_F(KeyTest, NilDefaultRegistersNothingAndNilWriteRemoves)
{
    // A default of nullopt has no stored form, so nothing is registered and object() stays
    // invalid. Writing nullopt later removes the entry instead of storing a null marker.
    const Key<std::optional<QString>> key(u"maybe"_s, suite());
    EXPECT_FALSE(suite().object(u"maybe"_s).isValid());
    EXPECT_EQ(key.value(), std::nullopt);
    key.setValue(u"x"_s);
    EXPECT_EQ(key.value(), u"x"_s);
    key.setValue(std::nullopt);
    EXPECT_FALSE(suite().persistentDomain().contains(u"maybe"_s));
    EXPECT_EQ(key.value(), std::nullopt);
}

TEST_F(KeyTest, ClosureDefaultIsEvaluatedOnEveryReadAndNeverRegistered)
{
    int calls = 0;
    // The counter shows when the closure runs: the first read gives 1 and the second 2. If
    // construction had evaluated it to register a default, the first read would already give 2.
    const Key<qint64> key(u"computed"_s, suite(), false, [&calls] { return qint64(++calls); });
    EXPECT_FALSE(suite().object(u"computed"_s).isValid());
    EXPECT_EQ(key.value(), 1);
    EXPECT_EQ(key.value(), 2);
}

TEST_F(KeyTest, ForeignStoredObjectReadsAsDefaultAndStaysInPlace)
{
    // The text is stored before the key exists, so this also shows that registering the default 3
    // leaves a stored object alone.
    suite().set(u"not a number"_s, u"count"_s);
    const Key<qint64> key(u"count"_s, 3, suite());
    EXPECT_EQ(key.value(), 3);
    EXPECT_EQ(suite().persistentDomain().value(u"count"_s), u"not a number"_s);
}

TEST_F(KeyTest, IntegerKeyReadsJsonTextThroughItsBridge)
{
    // Text is not an integer object, but "5" parses as JSON and yields 5. Text that does not parse
    // falls back to the default.
    suite().set(u"5"_s, u"count"_s);
    const Key<qint64> key(u"count"_s, 3, suite());
    EXPECT_EQ(key.value(), 5);
}

TEST_F(KeyTest, BooleanAndIntegerCastOnlyExactly)
{
    const Key<bool> flag(u"flag"_s, false, suite());
    // 1 converts to true, but 2 is no exact boolean and gives the default, false. Likewise 4.0
    // becomes 4, while 4.5 gives the default 0 and is not truncated to 4.
    suite().set(QVariant::fromValue(qint64(1)), u"flag"_s);
    EXPECT_TRUE(flag.value());
    suite().set(QVariant::fromValue(qint64(2)), u"flag"_s);
    EXPECT_FALSE(flag.value());
    const Key<qint64> number(u"number"_s, 0, suite());
    suite().set(4.0, u"number"_s);
    EXPECT_EQ(number.value(), 4);
    suite().set(4.5, u"number"_s);
    EXPECT_EQ(number.value(), 0);
}

TEST_F(KeyTest, UnencodableValueRemovesTheStoredObject)
{
    const Key<Channel> key(u"channel"_s, Channel{u"a"_s, u"u"_s, false, 1}, suite());
    // A valid value is stored first so that the failing write has something to remove.
    key.setValue(Channel{u"b"_s, u"u"_s, false, 2});
    testing::internal::CaptureStdout();
    // JSON has no NaN, so encoding fails. The failure prints exactly one line, the previous value
    // "b" is removed rather than kept, and the next read returns the default "a".
    key.setValue(Channel{u"c"_s, u"u"_s, false, std::numeric_limits<double>::quiet_NaN()});
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1);
    EXPECT_FALSE(suite().persistentDomain().contains(u"channel"_s));
    EXPECT_EQ(key.value().name, u"a"_s);
}

TEST_F(KeyTest, ArrayDropsTheElementThatFailsAndKeepsOrder)
{
    const Key<QList<Channel>> key(u"channels"_s, {}, suite());
    const QString first = uR"({"isBreakingSource":false,"name":"A","url":"a","weight":1})"_s;
    const QString third = uR"({"isBreakingSource":false,"name":"C","url":"c","weight":1})"_s;
    // The broken element sits in the middle, so the result must close the gap: A moves to index 0
    // and C to index 1.
    suite().set(QVariantList{first, u"{not json"_s, third}, u"channels"_s);
    const auto channels = key.value();
    ASSERT_EQ(channels.size(), 2);
    EXPECT_EQ(channels.at(0).name, u"A"_s);
    EXPECT_EQ(channels.at(1).name, u"C"_s);
    EXPECT_EQ(suite().persistentDomain().value(u"channels"_s).toList().size(), 3); // nothing erased
}

TEST_F(KeyTest, WritingAnArrayDropsOnlyTheUnencodableElement)
{
    const Key<QList<Channel>> key(u"channels"_s, {}, suite());
    testing::internal::CaptureStdout();
    // Infinity cannot be written as JSON, so B is dropped with a message on stdout and A is stored
    // alone.
    key.setValue({Channel{u"A"_s, u"a"_s, false, 1}, Channel{u"B"_s, u"b"_s, false, INFINITY}});
    EXPECT_FALSE(testing::internal::GetCapturedStdout().empty());
    EXPECT_EQ(suite().object(u"channels"_s).toList().size(), 1);
}

TEST_F(KeyTest, EmptyArrayIsStoredAsEmptyArray)
{
    // The default holds one channel, so an empty list that was treated as a removal would read
    // back with one element instead of none.
    const Key<QList<Channel>> key(u"channels"_s, {Channel{}}, suite());
    key.setValue({});
    EXPECT_EQ(suite().object(u"channels"_s), QVariant(QVariantList()));
    EXPECT_TRUE(key.value().isEmpty());
}

TEST_F(KeyTest, BareEnumTextIsNotJsonAndReadsAsDefault)
{
    const Key<Flank> key(u"flank"_s, Flank::Left, suite());
    // Enum text must be a quoted JSON string. Bare right does not parse, "right" in quotes does,
    // and "sideways" in quotes parses but names no enumerator, so it reads as the default Left.
    suite().set(u"right"_s, u"flank"_s);
    EXPECT_EQ(key.value(), Flank::Left);
    suite().set(uR"("right")"_s, u"flank"_s);
    EXPECT_EQ(key.value(), Flank::Right);
    suite().set(uR"("sideways")"_s, u"flank"_s);
    EXPECT_EQ(key.value(), Flank::Left);
}

TEST_F(KeyTest, RecordTextHasSortedKeys)
{
    const Key<Channel> key(u"channel"_s, Channel{}, suite());
    key.setValue(Channel{u"N"_s, u"U"_s, true, 2});
    // The whole text is compared, so the key order and the number format are part of the stored
    // form: the double 2 is written as 2, not 2.0.
    EXPECT_EQ(suite().object(u"channel"_s),
              QVariant(uR"({"isBreakingSource":true,"name":"N","url":"U","weight":2})"_s));
}

TEST_F(KeyTest, DictionaryEntryWithUnconvertibleKeyIsLeftOut)
{
    const Key<QMap<int, qint64>> key(u"map"_s, {}, suite());
    // Just the first entry survives: "one" is not an int key, and "x" is not an integer value. A
    // bad entry costs itself, not the whole map.
    suite().set(QVariantMap{{u"1"_s, QVariant::fromValue(qint64(10))},
                            {u"one"_s, QVariant::fromValue(qint64(11))},
                            {u"2"_s, u"x"_s}},
                u"map"_s);
    EXPECT_EQ(key.value(), (QMap<int, qint64>{{1, 10}}));
}

// A row of raw stored bounds and the range they decode to; nullopt means the key's fallback is
// expected.
struct RangeCase
{
    QVariantList stored;
    std::optional<Range<qint64>> expected;
};

class RangeStoredFormTest : public testing::TestWithParam<RangeCase>
{
protected:
    TempSuite temp;
};

TEST_P(RangeStoredFormTest, ReadsOnlyTheFirstTwoBounds)
{
    // No row stores this range, so a result of {-1, -1} can come from the default alone.
    const Range<qint64> fallback{-1, -1};
    const Key<Range<qint64>> key(u"range"_s, fallback, temp.suite());
    temp.suite().set(GetParam().stored, u"range"_s);
    EXPECT_EQ(key.value(), GetParam().expected.value_or(fallback));
}

// One bound is too few, and a non-numeric bound rejects the range. A third element is ignored even
// when it is text, and the bounds are not ordered: 9 and 2 stay {9, 2}.
INSTANTIATE_TEST_SUITE_P(
    Table, RangeStoredFormTest,
    testing::Values(RangeCase{{QVariant::fromValue(qint64(1))}, std::nullopt},
                    RangeCase{{QVariant::fromValue(qint64(1)), QVariant::fromValue(qint64(5))}, Range<qint64>{1, 5}},
                    RangeCase{{QVariant::fromValue(qint64(9)), QVariant::fromValue(qint64(2)), u"x"_s},
                              Range<qint64>{9, 2}},
                    RangeCase{{u"a"_s, QVariant::fromValue(qint64(2))}, std::nullopt}));

TEST_F(KeyTest, ResetClearsEachKeyInItsOwnSuite)
{
    TempSuite other;
    const Key<qint64> here(u"a"_s, 1, suite());
    const Key<qint64> there(u"b"_s, 2, other.suite());
    here.setValue(10);
    there.setValue(20);
    Prefs::reset(here, there);
    EXPECT_EQ(here.value(), 1);
    EXPECT_EQ(there.value(), 2);
}

TEST_F(KeyTest, RemoveAllRemovesUndeclaredKeysButKeepsRegisteredDefaults)
{
    const Key<qint64> key(u"declared"_s, 4, suite());
    key.setValue(40);
    // Written without a Key object, so removeAll must work on the stored entries, not on known
    // keys.
    suite().set(u"loose"_s, u"undeclared"_s);
    Prefs::removeAll(suite());
    EXPECT_TRUE(suite().persistentDomain().isEmpty());
    EXPECT_EQ(key.value(), 4);
}

TEST_F(KeyTest, KeysWithTheSameNameAndSuiteAreEqualWhateverTheirTypes)
{
    const Key<qint64> a(u"same"_s, 1, suite());
    const Key<QString> b(u"same"_s, u"x"_s, suite());
    TempSuite other;
    const Key<qint64> c(u"same"_s, 1, other.suite());
    // The casts to AnyKey allow a comparison across value types. Equal keys must also hash alike,
    // or hash containers would treat them as different.
    EXPECT_TRUE(static_cast<const AnyKey &>(a) == static_cast<const AnyKey &>(b));
    EXPECT_EQ(qHash(static_cast<const AnyKey &>(a)), qHash(static_cast<const AnyKey &>(b)));
    EXPECT_FALSE(static_cast<const AnyKey &>(a) == static_cast<const AnyKey &>(c));
}

TEST_F(KeyTest, TheLastCreatedKeyOfANameRegistersItsDefault)
{
    const Key<qint64> first(u"shared"_s, 1, suite());
    // Both keys share one registered entry, so this replaces the default 1 with 2, and the first
    // key then reads 2 although it was created with 1.
    const Key<qint64> second(u"shared"_s, 2, suite());
    EXPECT_EQ(first.value(), 2);
    second.setValue(7);
    EXPECT_EQ(first.value(), 7);
}

TEST_F(KeyTest, ModifyReadsChangesAndWritesBack)
{
    const Key<QStringList> key(u"list"_s, {u"a"_s}, suite());
    // The callback changes the list in place, starting from the default {"a"}; the write back
    // stores {"a", "b"}.
    Prefs::modify(key, [](QStringList &list) { list.append(u"b"_s); });
    EXPECT_EQ(key.value(), QStringList({u"a"_s, u"b"_s}));
}

} // namespace

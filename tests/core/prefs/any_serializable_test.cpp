#include "core/prefs/any_serializable.h"
#include "core/prefs/key.h"

#include "qt_printers.h"
#include "temp_suite.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace Prefs;

namespace {

struct EqualityCase
{
    const char *name;
    AnySerializable a;
    AnySerializable b;
    bool equal;
};

void PrintTo(const EqualityCase &c, std::ostream *os)
{
    *os << c.name;
}

class AnyEqualityTest : public testing::TestWithParam<EqualityCase>
{ };

TEST_P(AnyEqualityTest, ComparesByKindThenValue)
{
    const auto &c = GetParam();
    EXPECT_EQ(c.a == c.b, c.equal);
    if (c.equal) {
        EXPECT_EQ(qHash(c.a), qHash(c.b));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, AnyEqualityTest,
    testing::Values(EqualityCase{"nil never equals nil", AnySerializable(), AnySerializable(), false},
                    EqualityCase{"integer is not real", AnySerializable(1), AnySerializable(1.0), false},
                    EqualityCase{"signed zeros", AnySerializable(-0.0), AnySerializable(0.0), true},
                    EqualityCase{"texts", AnySerializable(u"a"_s), AnySerializable(u"a"), true},
                    EqualityCase{"arrays", AnySerializable(QVariantList{1, u"x"_s}),
                                 AnySerializable(QVariantList{1, u"x"_s}), true},
                    EqualityCase{"array lengths", AnySerializable(QVariantList{1}), AnySerializable(QVariantList{1, 1}),
                                 false},
                    EqualityCase{"dictionaries", AnySerializable(QVariantMap{{u"k"_s, 2.5}}),
                                 AnySerializable(QVariantMap{{u"k"_s, 2.5}}), true},
                    EqualityCase{"bool is not integer", AnySerializable(true), AnySerializable(1), false}));

TEST(AnySerializable, HoldsStoredFormsAndRestoresTypes)
{
    const auto uuid = QUuid::createUuid();
    const auto value = AnySerializable::of(uuid);
    EXPECT_EQ(value.stored().typeId(), QMetaType::QString);
    EXPECT_EQ(value.get<QUuid>(), uuid);
    EXPECT_EQ(value.get<qint64>(), std::nullopt);
    EXPECT_TRUE(AnySerializable::of(std::optional<QUrl>()).isNil());
}

TEST(AnySerializable, NilWriteRemovesAndMixedValuesRoundTrip)
{
    TempSuite temp;
    const Key<AnySerializable> key(u"any"_s, AnySerializable(), temp.suite());
    key.setValue(AnySerializable(
        QVariantMap{{u"when"_s, QDateTime::fromSecsSinceEpoch(5, Qt::UTC)}, {u"n"_s, 3}, {u"s"_s, u"t"_s}}));
    // Entries that are not integers are left out, as a dictionary read always does.
    const QMap<QString, qint64> integers{{u"n"_s, 3}};
    const auto restored = key.value().get<QMap<QString, qint64>>();
    EXPECT_EQ(restored, integers);
    EXPECT_EQ(key.value().stored().toMap().value(u"n"_s), QVariant::fromValue(qint64(3)));
    key.setValue(AnySerializable());
    EXPECT_FALSE(temp.suite().persistentDomain().contains(u"any"_s));
    EXPECT_TRUE(key.value().isNil());
}

} // namespace

// The plug-in manifest: its strict decoding and its encoded form.
#include "core/indicators/plugins/plugin_manifest.h"

#include "qt_printers.h"

#include <QSet>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The unknown "author" key must be ignored, not make the decoding fail. Whole numbers in the JSON
// arrive as doubles, so "min":2 is compared with 2.0.
TEST(PluginManifest, DecodesEveryField)
{
    const auto manifest = PluginManifest::decode(R"({"id":"vwap","name":"VWAP","kind":"subpane","entry":"main.js",
        "params":[{"key":"period","label":"Period","min":2,"max":50,"step":1,"default":14},{"key":"k"}],
        "author":"someone"})");
    // Stops the test here when decoding fails, since the lines below dereference the optional.
    ASSERT_TRUE(manifest);
    EXPECT_EQ(manifest->id, u"vwap"_s);
    EXPECT_EQ(manifest->name, u"VWAP"_s);
    EXPECT_EQ(manifest->kind, u"subpane"_s);
    EXPECT_EQ(manifest->entry, u"main.js"_s);
    ASSERT_TRUE(manifest->params);
    ASSERT_EQ(manifest->params->size(), 2);
    EXPECT_EQ(manifest->params->at(0), (PluginManifest::Param{u"period"_s, u"Period"_s, 2.0, 50.0, 1.0, 14.0}));
    // A parameter needs only its key; the other five members stay empty.
    EXPECT_EQ(manifest->params->at(1), (PluginManifest::Param{u"k"_s, {}, {}, {}, {}, {}}));
}

TEST(PluginManifest, NullOptionalsAreAbsentAndTheEntryDefaults)
{
    const auto manifest =
        PluginManifest::decode(R"({"id":"a","name":"A","kind":"whatever","entry":null,"params":null})");
    ASSERT_TRUE(manifest);
    // The member itself stays empty and entryName() supplies the default, so a caller can still
    // tell an omitted entry from one written out.
    EXPECT_FALSE(manifest->entry);
    EXPECT_FALSE(manifest->params);
    EXPECT_EQ(manifest->entryName(), u"indicator.js"_s);
    EXPECT_EQ(manifest->kind, u"whatever"_s); // kept as written; it draws as an overlay
}

TEST(PluginManifest, EncodesSortedWithoutAbsentFieldsAndRoundTrips)
{
    const PluginManifest bare{u"a"_s, u"A"_s, u"overlay"_s, {}, {}};
    // Keys come out in alphabetical order whatever the order of the members, and absent fields are
    // left out instead of written as null.
    EXPECT_EQ(bare.encode(), R"({"id":"a","kind":"overlay","name":"A"})");

    // The parameter sets only its key, a minimum of 1.0 and a default of 3.5. The minimum is
    // written as 1, and label, max and step do not appear.
    const PluginManifest full{u"b"_s, u"B"_s, u"subpane"_s, u"x.js"_s,
                              QList<PluginManifest::Param>{{u"p"_s, {}, 1.0, {}, {}, 3.5}}};
    EXPECT_EQ(full.encode(),
              R"({"entry":"x.js","id":"b","kind":"subpane","name":"B","params":[{"default":3.5,"key":"p","min":1}]})");
    EXPECT_EQ(PluginManifest::decode(full.encode()), full);
}

TEST(PluginManifest, EqualityAndHashingTakeEveryField)
{
    const PluginManifest a{
        u"a"_s, u"A"_s, u"overlay"_s, {}, QList<PluginManifest::Param>{{u"p"_s, {}, {}, {}, {}, 1.0}}};
    PluginManifest b = a;
    // Equal values must hash alike, or a QSet could keep both.
    EXPECT_EQ(qHash(a), qHash(b));
    (*b.params)[0].defaultValue.reset();
    EXPECT_NE(a, b);
    PluginManifest c = a;
    // Drops the whole list, whereas b lost one value inside it, so the comparison has to look at
    // both levels.
    c.params.reset();
    EXPECT_NE(a, c);
    // Four values go in and a is among them twice, so three remain.
    EXPECT_EQ(QSet<PluginManifest>({a, b, c, a}).size(), 3);
}

class PluginManifestUndecodable : public testing::TestWithParam<const char *>
{ };

TEST_P(PluginManifestUndecodable, GivesNothing)
{
    EXPECT_FALSE(PluginManifest::decode(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(
    Table, PluginManifestUndecodable,
    testing::Values(R"({"id":"a","name":"A"})", // no kind
                    R"({"name":"A","kind":"overlay"})", // no id
                    R"({"id":"a","kind":"overlay"})", // no name
                    R"({"id":null,"name":"A","kind":"overlay"})", // a required null
                    R"({"id":7,"name":"A","kind":"overlay"})", // wrong type
                    R"({"id":"a","name":"A","kind":"overlay","entry":5})", // entry not a string
                    R"({"id":"a","name":"A","kind":"overlay","params":{}})", // params not a list
                    R"({"id":"a","name":"A","kind":"overlay","params":[7]})", // element not an object
                    R"({"id":"a","name":"A","kind":"overlay","params":[{"label":"x"}]})", // no key
                    R"({"id":"a","name":"A","kind":"overlay","params":[{"key":"k","min":"2"}]})", // string number
                    R"({"id":"a","name":"A","kind":"overlay","params":[{"key":"k","default":true}]})",
                    R"({"id":"a","name":"A","kind":"overlay","params":[{"key":"k","max":1e999}]})", // not finite
                    R"({"id":"\ud800","name":"A","kind":"overlay"})", // half a pair
                    R"({"id":"a","name":"A","kind":"overlay"} trailing)", // not JSON
                    R"(["id","a"])", // not an object
                    "", "\xff\xfe{}"));

} // namespace

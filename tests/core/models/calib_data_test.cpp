// Per-display calibration values: their stored form, alone and in the per-display dictionary.
#include "core/models/calib_data.h"

#include "core/prefs/key.h"

#include "qt_printers.h"
#include "temp_suite.h"

#include <gtest/gtest.h>

#include <limits>

using namespace Qt::StringLiterals;

namespace {

// Each expected text is compared whole, so the key order, the lack of spaces and the plain integer
// form are all part of the stored format. Zero members are written out too, since decoding refuses
// a text that lacks one of the keys.
TEST(CalibDataJson, WritesThreeIntegerKeysSorted)
{
    EXPECT_EQ(Prefs::Json::encodeText(CalibData{3, -2, 0}), uR"({"heightPx":3,"offsetXPx":-2,"offsetYPx":0})"_s);
    // The largest qint64, 9223372036854775807, has no exact double; the nearest one is
    // 9223372036854775808. The round trip therefore holds only if the number is never passed
    // through a double.
    const CalibData extreme{std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::min(), 1};
    EXPECT_EQ(Prefs::Json::decodeText<CalibData>(*Prefs::Json::encodeText(extreme)), extreme);
}

struct CalibText
{
    const char16_t *json;
    std::optional<CalibData> data;
};

class CalibDataDecode : public testing::TestWithParam<CalibText>
{ };

TEST_P(CalibDataDecode, NeedsAllThreeIntegers)
{
    EXPECT_EQ(Prefs::Json::decodeText<CalibData>(QString::fromUtf16(GetParam().json)), GetParam().data);
}

// A whole number written as 4.0 is accepted and an unknown key is ignored. Text, true, null and
// 4.5 are refused, not converted, and 1e19 is whole but above the qint64 limit of about 9.22e18.
INSTANTIATE_TEST_SUITE_P(
    Table, CalibDataDecode,
    testing::Values(CalibText{uR"({"heightPx":4,"offsetXPx":3,"offsetYPx":-1})", CalibData{4, 3, -1}},
                    CalibText{uR"({"heightPx":4.0,"offsetXPx":3,"offsetYPx":-1,"scale":2})", CalibData{4, 3, -1}},
                    CalibText{uR"({"heightPx":4,"offsetXPx":3})", std::nullopt},
                    CalibText{uR"({"heightPx":4,"offsetXPx":3,"offsetYPx":null})", std::nullopt},
                    CalibText{uR"({"heightPx":4.5,"offsetXPx":3,"offsetYPx":0})", std::nullopt},
                    CalibText{uR"({"heightPx":"4","offsetXPx":3,"offsetYPx":0})", std::nullopt},
                    CalibText{uR"({"heightPx":1e19,"offsetXPx":3,"offsetYPx":0})", std::nullopt},
                    CalibText{uR"({"heightPx":true,"offsetXPx":3,"offsetYPx":0})", std::nullopt},
                    CalibText{uR"([4,3,0])", std::nullopt}));

TEST(CalibDataStore, DictionaryByDisplayKeepsItsReadableEntries)
{
    TempSuite temp;
    const Prefs::Key<QMap<QString, CalibData>> key(u"fennerwhiskCalibByDisplay"_s, {}, temp.suite());
    const QMap<QString, CalibData> calibrations{{u"37D8832A-2D66-02CA-B9F7-8F30A301B230"_s, {2, 0, -1}},
                                                {u"9B2C4E10-0000-4000-8000-00000000A1B2"_s, {0, 5, 0}}};
    key.setValue(calibrations);
    // The raw setting is a map from display to JSON text, not a map of nested maps.
    EXPECT_EQ(temp.reopen().object(u"fennerwhiskCalibByDisplay"_s),
              QVariant(QVariantMap{
                  {u"37D8832A-2D66-02CA-B9F7-8F30A301B230"_s, uR"({"heightPx":2,"offsetXPx":0,"offsetYPx":-1})"_s},
                  {u"9B2C4E10-0000-4000-8000-00000000A1B2"_s, uR"({"heightPx":0,"offsetXPx":5,"offsetYPx":0})"_s}}));
    EXPECT_EQ(Prefs::value(temp.suite(), key), calibrations);

    // A damaged entry is left out of the read; the others survive and nothing stored is erased.
    temp.suite().set(QVariantMap{{u"A"_s, uR"({"heightPx":1,"offsetXPx":0,"offsetYPx":0})"_s},
                                 {u"B"_s, uR"({"heightPx":1,"offsetXPx":0})"_s}},
                     u"fennerwhiskCalibByDisplay"_s);
    EXPECT_EQ(Prefs::value(temp.reopen(), key), (QMap<QString, CalibData>{{u"A"_s, {1, 0, 0}}}));
    // Counted on the raw map, because the typed read leaves B out and could not show that it is
    // still stored.
    EXPECT_EQ(temp.suite().object(u"fennerwhiskCalibByDisplay"_s).toMap().size(), 2);
}

} // namespace

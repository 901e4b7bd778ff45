// Per-display calibration: storing and removing records, the strip height, the limits applied
// to damaged records, and the one-time move of the earlier single calibration.
#include "core/models/display_calibration.h"

#include "core/models/settings_keys.h"

#include "qt_printers.h"

#include <gtest/gtest.h>

#include <limits>

using namespace Qt::StringLiterals;

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();
constexpr qint64 maxPixels = std::numeric_limits<qint64>::max();

// These match the stableKey of the two sample screens, and calibrations are stored under that key,
// not under the screen id.
const QString laptopKey = u"5A595444-F8BA-5C72-B4C2-1AF90F0B5DAF"_s;
const QString monitorKey = u"D922A50D-D88E-5FB3-9611-DD8B1F15568A"_s;

// A 1512 × 982 laptop panel at 2× with a 32-point camera housing.
ScreenInfo notchedLaptop()
{
    // Frame sizes are in points while calibration is in device pixels, so at 2× one calibrated
    // pixel moves things by half a point. The areas beside the housing take 540 points each, which
    // leaves 1512 - 1080 = 432 points for the housing itself.
    return ScreenInfo{.id = u"eDP-1"_s,
                      .frame = QRectF(0, 0, 1512, 982),
                      .availableFrame = QRectF(0, 37, 1512, 945),
                      .devicePixelRatio = 2,
                      .safeAreaTop = 32,
                      .auxiliaryTopLeft = QSizeF(540, 32),
                      .auxiliaryTopRight = QSizeF(540, 32),
                      .stableKey = laptopKey};
}

// Has no safe area and no auxiliary areas set, which makes it the screen without a notch. At 1×,
// points and device pixels are the same.
ScreenInfo plainMonitor()
{
    return ScreenInfo{.id = u"DP-1"_s,
                      .frame = QRectF(1512, 0, 1920, 1080),
                      .availableFrame = QRectF(1512, 0, 1920, 1080),
                      .devicePixelRatio = 1,
                      .stableKey = monitorKey};
}

// Works on its own copy, so the screen passed in keeps its key.
ScreenInfo withoutKey(ScreenInfo screen)
{
    screen.stableKey.clear();
    return screen;
}

// This typed read leaves out entries it can't decode. Tests about damaged entries compare the raw
// object instead.
QMap<QString, CalibData> stored()
{
    return Prefs::value(SettingsKeys::fennerwhiskCalibByDisplay());
}

// The tests work on the standard defaults, which outlive a single test, so everything is removed
// both before and after. A leftover dictionary would, for one, keep the migration from running.
class Calibration : public testing::Test
{
protected:
    void SetUp() override { Prefs::removeAll(UserDefaults::standard()); }
    void TearDown() override
    {
        // The observer's callback holds a pointer to this fixture, so it must be gone before the
        // fixture is destroyed.
        if (m_observer)
            UserDefaults::standard().removeObserver(*m_observer);
        Prefs::removeAll(UserDefaults::standard());
    }

    // Counts the writes of the dictionary from now on.
    int &countWrites()
    {
        // Call it once per test, since only one observer id is kept for removal. Bind the result
        // to a reference: the count goes on in m_writes, and a copied int would stay at its first
        // value.
        m_observer = UserDefaults::standard().addObserver(SettingsKeys::fennerwhiskCalibByDisplay().name(), {},
                                                          [this](auto &, auto &, auto &) { ++m_writes; });
        return m_writes;
    }

    // Takes x, y, height, whereas CalibData puts the height first: legacy(1.5, 0, 2) becomes {4,
    // 3, 0} on a 2× screen.
    static void legacy(double x, double y, double h)
    {
        Prefs::setValue(SettingsKeys::fennerwhiskCalibOffsetX(), x);
        Prefs::setValue(SettingsKeys::fennerwhiskCalibOffsetY(), y);
        Prefs::setValue(SettingsKeys::fennerwhiskCalibHeight(), h);
    }
    static QList<double> legacyValues()
    {
        using namespace SettingsKeys;
        return {Prefs::value(fennerwhiskCalibOffsetX()), Prefs::value(fennerwhiskCalibOffsetY()),
                Prefs::value(fennerwhiskCalibHeight())};
    }

private:
    std::optional<UserDefaults::ObserverId> m_observer;
    int m_writes = 0;
};

// Setting a display again replaces its record. Setting all zeros removes the record, so a display
// without one and a display set to zero read the same.
TEST_F(Calibration, StoresPerDisplayAndRemovesAllZero)
{
    EXPECT_EQ(NotchCalibration::data(notchedLaptop()), CalibData{});

    NotchCalibration::setData({3, -2, 1}, notchedLaptop());
    NotchCalibration::setData({0, 5, 0}, plainMonitor());
    EXPECT_EQ(NotchCalibration::data(notchedLaptop()), (CalibData{3, -2, 1}));
    EXPECT_EQ(NotchCalibration::data(plainMonitor()), (CalibData{0, 5, 0}));
    EXPECT_EQ(stored().size(), 2);

    NotchCalibration::setData({1, 1, 1}, notchedLaptop());
    EXPECT_EQ(stored().value(laptopKey), (CalibData{1, 1, 1}));

    NotchCalibration::setData({}, notchedLaptop());
    EXPECT_EQ(stored(), (QMap<QString, CalibData>{{monitorKey, {0, 5, 0}}}));
    EXPECT_EQ(NotchCalibration::data(notchedLaptop()), CalibData{});
}

TEST_F(Calibration, ZeroOnAnUncalibratedDisplayStillWrites)
{
    NotchCalibration::setData({0, 5, 0}, plainMonitor());
    // Counting starts after the monitor's record is stored, so the single write comes from the
    // zero record alone, even though the dictionary ends up unchanged.
    const int &writes = countWrites();
    NotchCalibration::setData({}, notchedLaptop());
    EXPECT_EQ(writes, 1); // the panels relayout from the write
    EXPECT_EQ(stored(), (QMap<QString, CalibData>{{monitorKey, {0, 5, 0}}}));
}

// Without a key there is nothing to store under, so the call writes nothing at all. Reading gives
// zeros even though the same monitor has a record under its key.
TEST_F(Calibration, DisplayWithoutKeyHasNone)
{
    NotchCalibration::setData({0, 5, 0}, plainMonitor());
    const int &writes = countWrites();
    NotchCalibration::setData({4, 4, 4}, withoutKey(notchedLaptop()));
    EXPECT_EQ(writes, 0);
    EXPECT_EQ(stored().size(), 1);
    EXPECT_EQ(NotchCalibration::data(withoutKey(plainMonitor())), CalibData{});
}

TEST_F(Calibration, KeepsOtherDisplaysEntriesItCannotRead)
{
    // One entry lacks offsetYPx and the other is a number instead of text, so neither can be
    // decoded. An update has to edit the raw map: reading the typed dictionary, changing it and
    // writing it back would lose both.
    const QVariantMap damaged{{u"9B2C4E10-0000-4000-8000-00000000A1B2"_s, uR"({"heightPx":1,"offsetXPx":0})"_s},
                              {u"0E5B1C22-0000-4000-8000-000000000001"_s, qint64(42)}};
    UserDefaults::standard().set(damaged, SettingsKeys::fennerwhiskCalibByDisplay().name());
    EXPECT_EQ(NotchCalibration::data(notchedLaptop()), CalibData{});

    NotchCalibration::setData({2, 0, 0}, notchedLaptop());
    QVariantMap expected = damaged;
    expected.insert(laptopKey, uR"({"heightPx":2,"offsetXPx":0,"offsetYPx":0})"_s);
    EXPECT_EQ(UserDefaults::standard().object(SettingsKeys::fennerwhiskCalibByDisplay().name()), QVariant(expected));

    // Removing the laptop's record must bring back exactly the damaged map, with nothing else
    // touched.
    NotchCalibration::setData({}, notchedLaptop());
    EXPECT_EQ(UserDefaults::standard().object(SettingsKeys::fennerwhiskCalibByDisplay().name()), QVariant(damaged));
}

TEST_F(Calibration, UnreadableSettingReadsAsNoCalibration)
{
    UserDefaults::standard().set(u"not a dictionary"_s, SettingsKeys::fennerwhiskCalibByDisplay().name());
    EXPECT_EQ(NotchCalibration::data(notchedLaptop()), CalibData{});
    EXPECT_EQ(NotchCalibration::islandHeightPt(notchedLaptop()), 32.5);
    // A setting that is not a dictionary holds no entries to keep, so the first record stored
    // replaces it with a proper one.
    NotchCalibration::setData({2, 0, 0}, notchedLaptop());
    EXPECT_EQ(stored(), (QMap<QString, CalibData>{{laptopKey, {2, 0, 0}}}));
}

struct HeightCase
{
    const char *name;
    ScreenInfo screen;
    bool islands;
    CalibData calibration;
    double height;
};

// Makes a failing case print its name; without it the test library would fall back to dumping the
// bytes of the struct.
void PrintTo(const HeightCase &c, std::ostream *os)
{
    *os << c.name;
}

// Takes the parameter through WithParamInterface because Calibration already derives from
// testing::Test; TestWithParam would bring in that base a second time.
class IslandHeight : public Calibration, public testing::WithParamInterface<HeightCase>
{ };

TEST_P(IslandHeight, BaseAndCalibratedPixels)
{
    const HeightCase &c = GetParam();
    Prefs::setValue(SettingsKeys::fennerwhiskFullNotchEnabled(), c.islands);
    NotchCalibration::setData(c.calibration, c.screen);
    EXPECT_DOUBLE_EQ(NotchCalibration::islandHeightPt(c.screen), c.height);
}

// The height is the base plus heightPx in device pixels, divided by the pixel ratio. The notched
// base is 65 pixels, so 0 gives 32.5, 3 gives 68 / 2 = 34 and -5 gives 60 / 2 = 30. With islands
// on, the monitor starts from 32 pixels and 2 more make 34; with islands off it starts from 1, and
// 24 more make 25.
INSTANTIATE_TEST_SUITE_P(
    Table, IslandHeight,
    testing::Values(HeightCase{"NotchedUncalibrated", notchedLaptop(), true, {}, 32.5},
                    HeightCase{"NotchedThreePixelsTaller", notchedLaptop(), true, {3, 0, 0}, 34},
                    HeightCase{"NotchedRaised", notchedLaptop(), true, {-5, 0, 0}, 30},
                    HeightCase{"OffsetsLeaveTheHeight", notchedLaptop(), true, {0, 9, 9}, 32.5},
                    HeightCase{"SimulatedIsland", plainMonitor(), true, {2, 0, 0}, 34},
                    HeightCase{"PlainScreenOnePixel", plainMonitor(), false, {}, 1},
                    HeightCase{"PlainScreenCalibrated", plainMonitor(), false, {24, 0, 0}, 25},
                    HeightCase{"NoKeyNoCalibration", withoutKey(notchedLaptop()), true, {3, 0, 0}, 32.5}));

struct LimitCase
{
    const char *name;
    CalibData stored;
    CalibData read;
};

void PrintTo(const LimitCase &c, std::ostream *os)
{
    *os << c.name;
}

class DamagedRecord : public Calibration, public testing::WithParamInterface<LimitCase>
{ };

// The notched laptop: base 65 device pixels, 3024 × 1964 device pixels in all.
TEST_P(DamagedRecord, IsLimitedOnRead)
{
    const LimitCase &c = GetParam();
    // Written straight to the setting and not through setData, so the record is stored as it
    // stands and only the read can limit it.
    Prefs::setValue(SettingsKeys::fennerwhiskCalibByDisplay(), {{laptopKey, c.stored}});
    EXPECT_EQ(NotchCalibration::data(notchedLaptop()), c.read);
    EXPECT_EQ(stored().value(laptopKey), c.stored); // nothing stored is rewritten
    EXPECT_DOUBLE_EQ(NotchCalibration::islandHeightPt(notchedLaptop()), 32.5 + c.read.heightPx / 2.0);
}

// The height may go from -64, which leaves 65 - 64 = 1 pixel, up to 982, half of the screen's
// 1964. Offsets may reach the full screen size either way, 3024 across and 1964 down. The limit
// has to come before the base is added, since the largest qint64 plus 65 would overflow.
INSTANTIATE_TEST_SUITE_P(Table, DamagedRecord,
                         testing::Values(LimitCase{"Ordinary", {6, -40, 12}, {6, -40, 12}},
                                         LimitCase{"AtTheLimits", {982, 3024, -1964}, {982, 3024, -1964}},
                                         LimitCase{"HugeHeight", {maxPixels, 0, 0}, {982, 0, 0}},
                                         LimitCase{"StripKeepsOnePixel", {-1000, 0, 0}, {-64, 0, 0}},
                                         LimitCase{"HugeOffsets", {0, -maxPixels, maxPixels}, {0, -3024, 1964}},
                                         LimitCase{"JustPastTheLimits", {983, 3025, -1965}, {982, 3024, -1964}}));

struct LegacyCase
{
    const char *name;
    double x, y, h, scale;
    CalibData pixels;
};

void PrintTo(const LegacyCase &c, std::ostream *os)
{
    *os << c.name;
}

class LegacyPixels : public testing::TestWithParam<LegacyCase>
{ };

TEST_P(LegacyPixels, RoundedOrZero)
{
    const LegacyCase &c = GetParam();
    EXPECT_EQ(NotchCalibration::fromLegacy(c.x, c.y, c.h, c.scale), c.pixels);
}

// Each value is multiplied by the scale and rounded on its own: 1.25 × 2 = 2.5 gives 3 and -0.25 ×
// 2 = -0.5 gives -1. One that is not finite or doesn't fit becomes 0 without harming the others.
// 5e18 × 2 = 1e19 is past the qint64 range and gives 0, not the nearest limit, while 4e18 × 2 =
// 8e18 still fits.
INSTANTIATE_TEST_SUITE_P(
    Table, LegacyPixels,
    testing::Values(LegacyCase{"Example", 1.5, 0, 2, 2, {4, 3, 0}},
                    LegacyCase{"HalvesAwayFromZero", 0.25, -0.25, 1.25, 2, {3, 1, -1}},
                    LegacyCase{"NotANumber", nan, 1, 2, 2, {4, 0, 2}},
                    LegacyCase{"Infinite", 1, -infinity, infinity, 2, {0, 2, 0}},
                    LegacyCase{"TooManyPixels", 5e18, -5e18, 1, 2, {2, 0, 0}},
                    LegacyCase{"LargestThatFits", 4e18, -4.5e18, 0, 2, {0, qint64(8e18), qint64(-9e18)}}));

// The notched laptop is chosen although it comes second in the list and the monitor is passed as
// the main screen. Its scale of 2 turns 1.5 points into 3 pixels and 2 points into 4.
TEST_F(Calibration, MigratesToTheNotchedScreenOnce)
{
    legacy(1.5, 0, 2);
    NotchCalibration::migrateLegacyIfNeeded({plainMonitor(), notchedLaptop()}, plainMonitor());
    EXPECT_EQ(stored(), (QMap<QString, CalibData>{{laptopKey, {4, 3, 0}}}));
    EXPECT_EQ(legacyValues(), (QList<double>{0, 0, 0}));

    // The dictionary is no longer empty: a second launch leaves everything alone.
    legacy(7, 7, 7);
    NotchCalibration::migrateLegacyIfNeeded({notchedLaptop()}, notchedLaptop());
    EXPECT_EQ(stored(), (QMap<QString, CalibData>{{laptopKey, {4, 3, 0}}}));
    EXPECT_EQ(legacyValues(), (QList<double>{7, 7, 7}));
}

// The other screen comes first in the list, so the test tells the main screen from merely the
// first one.
TEST_F(Calibration, MigratesToTheMainScreenWithoutNotch)
{
    legacy(0, -1, 0);
    ScreenInfo other = plainMonitor();
    other.stableKey = u"039907DD-FE69-5AE9-A9FE-B4BAE8ADEA5E"_s;
    NotchCalibration::migrateLegacyIfNeeded({other, plainMonitor()}, plainMonitor());
    EXPECT_EQ(stored(), (QMap<QString, CalibData>{{monitorKey, {0, 0, -1}}}));
    EXPECT_EQ(legacyValues(), (QList<double>{0, 0, 0}));
}

// The whole stored domain must stay empty, so not even zeros may be written to the legacy
// settings.
TEST_F(Calibration, AllZeroLegacyWritesNothing)
{
    const int &writes = countWrites();
    NotchCalibration::migrateLegacyIfNeeded({notchedLaptop()}, notchedLaptop());
    EXPECT_EQ(writes, 0);
    EXPECT_TRUE(UserDefaults::standard().persistentDomain().isEmpty());
}

// With no screen there is no scale and no key to move the values to. They stay in place, and as
// the dictionary is still empty a later call can move them.
TEST_F(Calibration, NoScreenKeepsTheLegacyValues)
{
    legacy(1, 2, 3);
    NotchCalibration::migrateLegacyIfNeeded({}, std::nullopt);
    EXPECT_TRUE(stored().isEmpty());
    EXPECT_EQ(legacyValues(), (QList<double>{1, 2, 3}));
}

// The notched screen is still the one chosen, with no fallback to the main screen, which does have
// a key. The values are given up, not moved.
TEST_F(Calibration, ScreenWithoutKeyStillClearsTheLegacyValues)
{
    legacy(1, 2, 3);
    NotchCalibration::migrateLegacyIfNeeded({withoutKey(notchedLaptop())}, plainMonitor());
    EXPECT_TRUE(stored().isEmpty());
    EXPECT_EQ(legacyValues(), (QList<double>{0, 0, 0}));
}

// A damaged legacy value used to stop the launch; it now moves as 0, and the legacy settings
// are cleared so the migration does not come back.
TEST_F(Calibration, DamagedLegacyValuesMoveAsZero)
{
    legacy(nan, 1e300, 2);
    NotchCalibration::migrateLegacyIfNeeded({notchedLaptop()}, notchedLaptop());
    EXPECT_EQ(stored(), (QMap<QString, CalibData>{{laptopKey, {4, 0, 0}}}));
    EXPECT_EQ(legacyValues(), (QList<double>{0, 0, 0}));

    // Starts afresh, because the record just stored would stop a second migration.
    Prefs::removeAll(UserDefaults::standard());
    // Here all three values convert to 0, so there is no record to store. The legacy values
    // themselves are not zero, though, and unless they were cleared each launch would find them
    // again.
    legacy(nan, -infinity, 0);
    NotchCalibration::migrateLegacyIfNeeded({notchedLaptop()}, notchedLaptop());
    EXPECT_TRUE(stored().isEmpty());
    EXPECT_EQ(legacyValues(), (QList<double>{0, 0, 0}));
    const int &writes = countWrites();
    NotchCalibration::migrateLegacyIfNeeded({notchedLaptop()}, notchedLaptop());
    EXPECT_EQ(writes, 0);
}

} // namespace

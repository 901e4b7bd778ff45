// Unpinning rewrites the stored pins, case-insensitively, and always writes.
#include "core/menubar/pin_store.h"

#include "core/models/settings_keys.h"
#include "core/prefs/key.h"
#include "core/prefs/observation.h"

#include "qt_printers.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Gives each test an emptied settings store and counts the writes made to the pins. The store is
// shared by the whole process, so it is cleared before and after each test. The observer is a
// member and is therefore already registered when the constructor body clears the store, so tests
// set the counter to zero right before the call they measure.
class PinStoreTest : public testing::Test
{
protected:
    PinStoreTest() { Prefs::removeAll(UserDefaults::standard()); }
    ~PinStoreTest() override { Prefs::removeAll(UserDefaults::standard()); }

    static QStringList pins() { return Prefs::value(SettingsKeys::fennerwhiskPinnedSlots()); }
    static void setPins(const QStringList &list) { Prefs::setValue(SettingsKeys::fennerwhiskPinnedSlots(), list); }

    // Counts the writes of the pins from here on.
    int writes = 0;
    // Declared after the counter, so that the counter is initialised before the callback can run.
    std::shared_ptr<Prefs::SingleObservation> observation = Prefs::observe(
        SettingsKeys::fennerwhiskPinnedSlots(), {}, [this](const Prefs::KeyChange<QStringList> &) { ++writes; });
};

TEST_F(PinStoreTest, RemovesEveryCaseVariantOfTheKey)
{
    setPins({u"btc"_s, u"ETH"_s, u"BTC"_s, u"sys|cpuRam"_s});
    writes = 0;
    PinStore::unpin(u"Btc"_s);
    EXPECT_EQ(pins(), (QStringList{u"ETH"_s, u"sys|cpuRam"_s}));
    EXPECT_EQ(writes, 1);
}

TEST_F(PinStoreTest, FoldsWithFullCaseMapping)
{
    setPins({u"straße"_s, u"ETH"_s});
    PinStore::unpin(u"STRASSE"_s);
    EXPECT_EQ(pins(), QStringList{u"ETH"_s});
}

TEST_F(PinStoreTest, WritesEvenWhenNothingMatched)
{
    setPins({u"ETH"_s});
    writes = 0;
    PinStore::unpin(u"DOGE"_s);
    EXPECT_EQ(pins(), QStringList{u"ETH"_s});
    EXPECT_EQ(writes, 1);

    // Now the key is not stored at all, and unpinning must still write exactly once.
    Prefs::removeAll(UserDefaults::standard());
    writes = 0;
    PinStore::unpin(u"DOGE"_s);
    EXPECT_EQ(pins(), QStringList());
    EXPECT_EQ(writes, 1);
}

} // namespace

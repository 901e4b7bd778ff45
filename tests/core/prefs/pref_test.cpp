/*
 * A Pref wraps a key for a view: it reads and writes the value and exposes an observable that
 * emits willChange when the key is written. The signal arrives through the event loop after the
 * write has returned, so tests wait on a spy.
 */
#include "core/prefs/pref.h"

#include "qt_printers.h"
#include "temp_suite.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

using namespace Qt::StringLiterals;
using namespace Prefs;

namespace {

class PrefTest : public testing::Test
{
protected:
    TempSuite temp;
    Key<bool> flag{u"flag"_s, true, temp.suite()};
};

TEST_F(PrefTest, OutsideWriteSignalsOnceAndStartSignalsNothing)
{
    Pref<bool> pref(flag);
    QSignalSpy spy(pref.observable(), &ObservableBase::willChange);
    EXPECT_FALSE(spy.wait(20));
    flag.setValue(false); // from outside the view
    ASSERT_TRUE(spy.wait(1000));
    EXPECT_EQ(spy.count(), 1);
    EXPECT_FALSE(pref.value());
}

TEST_F(PrefTest, ResetShowsTheDefaultAndIsDefault)
{
    Pref<bool> pref(flag);
    pref.setValue(false);
    EXPECT_FALSE(pref.isDefaultValue());
    pref.reset();
    EXPECT_TRUE(pref.value());
    EXPECT_TRUE(pref.isDefaultValue());
    // Storing the default explicitly still counts as default, because the value decides, not the
    // absence of an entry.
    pref.setValue(true);
    EXPECT_TRUE(pref.isDefaultValue());
}

TEST_F(PrefTest, UpdateWithAnotherKeyResubscribes)
{
    Pref<bool> pref(flag);
    auto *observable = pref.observable();
    QSignalSpy spy(observable, &ObservableBase::willChange);
    const Key<bool> other(u"other"_s, false, temp.suite());
    // The same observable object stays in use, so the spy remains attached. The write to the old
    // key adds no signal, hence a count of 1.
    pref.update(other);
    flag.setValue(false);
    other.setValue(true);
    ASSERT_TRUE(spy.wait(1000));
    EXPECT_EQ(spy.count(), 1);
    EXPECT_TRUE(pref.value());
}

TEST_F(PrefTest, InvertedBindingShowsAndStoresTheNegation)
{
    Pref<bool> pref(flag);
    const auto inverted = pref.binding().toggled();
    EXPECT_FALSE(inverted.value());
    inverted.setValue(true);
    EXPECT_FALSE(flag.value());
}

TEST_F(PrefTest, ReleasedObservableStopsListening)
{
    auto pref = std::make_unique<Pref<bool>>(flag);
    QSignalSpy spy(pref->observable(), &ObservableBase::willChange);
    // This destroys the Pref through its unique_ptr; it does not reset the stored preference.
    pref.reset();
    flag.setValue(false);
    EXPECT_FALSE(spy.wait(20));
}

} // namespace

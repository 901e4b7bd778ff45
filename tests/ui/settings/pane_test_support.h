#pragma once

#include "core/platform/user_defaults.h"
#include "core/prefs/key.h"

#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

// The base of the settings panes' tests: every test starts and ends with no stored settings,
// so defaults show and nothing leaks into the next test.
class PaneTest : public testing::Test
{
protected:
    void SetUp() override { Prefs::removeAll(UserDefaults::standard()); }
    void TearDown() override { Prefs::removeAll(UserDefaults::standard()); }
};

// The named child of `parent`; a test failure (and null) when there is none.
template<class T>
T *child(const QWidget &parent, const QString &name)
{
    auto *found = parent.findChild<T *>(name);
    EXPECT_NE(found, nullptr) << "no child named " << name.toStdString();
    return found;
}

template<class T>
T *child(const QWidget &parent, const char *name)
{
    return child<T>(parent, QString::fromUtf8(name));
}

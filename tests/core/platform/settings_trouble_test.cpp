// What the user is told about trouble with a settings file.
#include "core/platform/settings_trouble.h"

#include "qt_printers.h"

#include <gtest/gtest.h>

#include <QDir>

using namespace Qt::StringLiterals;

namespace {

using Kind = SettingsTrouble::Kind;

// Taken from the running user's environment, so the table holds on any machine. QDir::homePath()
// gives the folder without a trailing slash, hence the slash at the start of what is appended.
const QString home = QDir::homePath();
const QString settingsFile = home + u"/.config/fennerwhisk/com.caldrumwerk.fennerwhisk.plist"_s;
const QString copy = settingsFile + u".corrupt-20261213T101500Z"_s;
// Written out by hand and not made with displayPath(), so that the body is compared with a text
// the code under test had no part in.
const QString shownFile = u"~/.config/fennerwhisk/com.caldrumwerk.fennerwhisk.plist"_s;

struct TextCase
{
    // Becomes the last part of the test's name, so it must be unique in the table and hold nothing
    // but letters, digits and underscores.
    const char *name;
    SettingsTrouble trouble;
    QString title;
    QStringList says; // fragments the body holds
    bool inMemoryOnly; // the body says that changes last only until the program quits
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// TextCase. Without it a failure would print the raw bytes of the struct.
void PrintTo(const TextCase &c, std::ostream *os)
{
    *os << c.name;
}

class SettingsTroubleTexts : public testing::TestWithParam<TextCase>
{ };

TEST_P(SettingsTroubleTexts, NameTheFileTheCopyAndWhatFollows)
{
    const TextCase &c = GetParam();
    EXPECT_EQ(SettingsTroubleText::title(c.trouble), c.title);
    const QString body = SettingsTroubleText::body(c.trouble);
    EXPECT_TRUE(body.contains(shownFile)) << body.toStdString();
    // Covers the path of the copy as well as that of the file: no path may keep the full home
    // folder.
    EXPECT_FALSE(body.contains(home + u'/')) << body.toStdString();
    for (const QString &fragment : c.says)
        EXPECT_TRUE(body.contains(fragment)) << body.toStdString() << "\nlacks: " << fragment.toStdString();
    // Checked both ways, so a body that says this without cause fails too. The whole phrase
    // counts: tooLargeToSave lists the shorter "last only until Fennerwhisk quits" among its
    // fragments and still expects false here.
    EXPECT_EQ(body.contains(u"changes made now last only until Fennerwhisk quits"_s), c.inMemoryOnly)
        << body.toStdString();
    // None of the values put into the bodies has a percent sign, so one found here would be a
    // placeholder such as %1 that was never filled.
    EXPECT_FALSE(body.contains(u'%')) << body.toStdString();
}

// Corrupt and TooLarge come twice, as the path of the copy decides the outcome. With a copy, the
// title says the settings were reset and new changes can be saved; with an empty path, the file is
// left untouched and changes live in memory alone.
INSTANTIATE_TEST_SUITE_P(
    Table, SettingsTroubleTexts,
    testing::Values(TextCase{"corruptSetAside",
                             {Kind::Corrupt, settingsFile, copy, u"unexpected end of document"_s},
                             u"Fennerwhisk's settings were reset"_s,
                             {u"it is damaged"_s, u"kept as " + shownFile + u".corrupt-20261213T101500Z"_s,
                              u"the defaults are in use"_s},
                             false},
                    TextCase{"corruptKeptInPlace",
                             {Kind::Corrupt, settingsFile, {}, {}},
                             u"Fennerwhisk can't read its settings"_s,
                             {u"left untouched"_s},
                             true},
                    TextCase{"tooLargeSetAside",
                             {Kind::TooLarge, settingsFile, copy, {}},
                             u"Fennerwhisk's settings were reset"_s,
                             {u"larger than 8 MiB"_s, u"kept as " + shownFile + u".corrupt-"_s},
                             false},
                    TextCase{"tooLargeKeptInPlace",
                             {Kind::TooLarge, settingsFile, {}, {}},
                             u"Fennerwhisk can't read its settings"_s,
                             {u"larger than 8 MiB"_s, u"left untouched"_s},
                             true},
                    TextCase{"unopenable",
                             {Kind::Unopenable, settingsFile, {}, u"Permission denied"_s},
                             u"Fennerwhisk can't open its settings"_s,
                             {u"(Permission denied)"_s, u"left untouched"_s,
                              u"restart Fennerwhisk to get your settings back"_s},
                             true},
                    TextCase{"notSaved",
                             {Kind::NotSaved, settingsFile, {}, u"No space left on device"_s},
                             u"Fennerwhisk can't save its settings"_s,
                             {u"(No space left on device)"_s, u"if Fennerwhisk quits first, they are lost"_s,
                              u"this computer's disk"_s},
                             false},
                    TextCase{"tooLargeToSave",
                             {Kind::TooLargeToSave, settingsFile, {}, {}},
                             u"Fennerwhisk can't save its settings"_s,
                             {u"larger than 8 MiB"_s, u"the file keeps the settings saved before"_s,
                              u"last only until Fennerwhisk quits"_s},
                             false},
                    TextCase{"unstorable",
                             {Kind::Unstorable, settingsFile, {}, u"fennerwhiskWatchlist"_s},
                             u"Fennerwhisk can't save a setting"_s,
                             {u"(fennerwhiskWatchlist)"_s, u"keeps its earlier value"_s},
                             false}),
    [](const auto &param) { return std::string(param.param.name); });

TEST(SettingsTroubleText, HomeFolderIsWrittenAsTilde)
{
    EXPECT_EQ(SettingsTroubleText::displayPath(home + u"/a/b.plist"_s), u"~/a/b.plist"_s);
    // The home folder has to match as a whole folder, not as a mere prefix: with a home of
    // /home/a, the path /home/ax/b.plist stays as it is.
    EXPECT_EQ(SettingsTroubleText::displayPath(home + u"x/b.plist"_s), home + u"x/b.plist"_s); // a neighbour
    EXPECT_EQ(SettingsTroubleText::displayPath(u"/etc/b.plist"_s), u"/etc/b.plist"_s);
    EXPECT_EQ(SettingsTroubleText::displayPath(QString()), QString());
}

} // namespace

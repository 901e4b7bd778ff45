// The login item: the autostart entry it writes, how it reads entries it finds (its own,
// switched off, another program's, garbage), what sync() does for each against the setting,
// failures that leave the setting alone; and the updater's signing-key check.
#include "core/services/login_item.h"
#include "core/services/updater_hook.h"

#include "core/models/settings_keys.h"

#include "file_modes_obeyed.h"
#include "log_capture.h"
#include "qt_printers.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <optional>
#include <utility>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

// Names each case of a table after its `name`.
struct CaseName
{
    // A template, so one functor serves every table whose case type has a `name`. GoogleTest
    // requires these names to be unique within a table and made of letters, digits or underscores.
    template<class Case>
    std::string operator()(const testing::TestParamInfo<Case> &tested) const
    {
        return tested.param.name;
    }
};

// No test creates this file, so entries are matched to it by path alone. It is absolute because
// sync() refuses to register a relative one.
const QString program = u"/opt/fennerwhisk/bin/fennerwhisk"_s;

// Built by the code under test, so the other tests follow any change of format; the exact text is
// pinned once, in the first test below. It reads `program`, which must stay defined above the
// constants initialised from this function.
QByteArray ourEntry()
{
    return LoginItem::desktopEntry(program);
}

// Returns nothing when the file cannot be opened, which keeps a missing entry distinct from an
// empty one.
std::optional<QByteArray> readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

// Returns void because the ASSERT macros need it. A failure here ends only this helper, and the
// calling test runs on. Existing content is replaced, but the parent folder is not created, so
// callers make it first.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << file.errorString().toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// ---- The entry's text ----

TEST(LoginItemEntry, IsAnApplicationStartingThisProgramAtLogin)
{
    // The path contains a space, so the expected text also shows the quotes around the program in
    // Exec.
    EXPECT_EQ(LoginItem::desktopEntry(u"/opt/My Apps/fennerwhisk"_s),
              QByteArray("[Desktop Entry]\n"
                         "Type=Application\n"
                         "Name=Fennerwhisk\n"
                         "Exec=\"/opt/My Apps/fennerwhisk\"\n"
                         "X-GNOME-Autostart-enabled=true\n"));
}

TEST(LoginItemEntry, LivesInTheAutostartFolderOfTheConfigHome)
{
    // The expected path is taken from the environment, so XDG_CONFIG_HOME has to be set when this
    // test runs.
    EXPECT_EQ(LoginItem().entryPath(),
              qEnvironmentVariable("XDG_CONFIG_HOME") + u"/autostart/com.caldrumwerk.fennerwhisk.desktop"_s);
}

struct QuotingCase
{
    const char *name;
    const char16_t *path;
    const char16_t *exec; // as written in the file
};

void PrintTo(const QuotingCase &c, std::ostream *os)
{
    *os << c.name;
}

class ExecQuoting : public testing::TestWithParam<QuotingCase>
{ };

// Checks both directions: the written form must match the row exactly, and reading it back must
// give the original path.
TEST_P(ExecQuoting, QuotesThePathAndReadsItBack)
{
    const QString path = QString::fromUtf16(GetParam().path);
    const QString exec = LoginItem::execValue(path);
    EXPECT_EQ(exec, QString::fromUtf16(GetParam().exec));
    EXPECT_EQ(LoginItem::execProgram(exec), path);
}

// Two layers of escaping add up. The Exec quoting puts a backslash before a double quote, dollar,
// backtick or backslash, and the file's string escaping then doubles each backslash. So a"b is
// quoted as a\"b and written as a\\"b, and a single backslash ends up as four. A percent sign is
// doubled because it would otherwise start a field code. Tab and newline need only the second
// layer, and the other shell characters stay as they are inside the quotes.
INSTANTIATE_TEST_SUITE_P(Table, ExecQuoting,
                         testing::Values(QuotingCase{"Plain", u"/usr/bin/fennerwhisk", uR"("/usr/bin/fennerwhisk")"},
                                         QuotingCase{"Space", u"/opt/My Apps/fw", uR"("/opt/My Apps/fw")"},
                                         QuotingCase{"DoubleQuote", u"/home/a\"b/fw", uR"("/home/a\\"b/fw")"},
                                         QuotingCase{"Dollar", u"/x/$HOME/fw", uR"("/x/\\$HOME/fw")"},
                                         QuotingCase{"Backtick", u"/x/`id`/fw", uR"("/x/\\`id\\`/fw")"},
                                         QuotingCase{"Backslash", u"/x/back\\slash", uR"("/x/back\\\\slash")"},
                                         QuotingCase{"Percent", u"/x/100%/fw", uR"("/x/100%%/fw")"},
                                         QuotingCase{"Tab", u"/x/a\tb", uR"("/x/a\tb")"},
                                         QuotingCase{"Newline", u"/x/a\nb", uR"("/x/a\nb")"},
                                         QuotingCase{"ShellCharacters", u"/x/a;b|c&d<e>f*g?h#i(j)k~l'm",
                                                     uR"("/x/a;b|c&d<e>f*g?h#i(j)k~l'm")"}),
                         CaseName());

struct ProgramCase
{
    const char *name;
    const char16_t *exec;
    // Nothing means that no program can be read from the value.
    std::optional<QString> program;
};

void PrintTo(const ProgramCase &c, std::ostream *os)
{
    *os << c.name;
}

class ExecProgram : public testing::TestWithParam<ProgramCase>
{ };

TEST_P(ExecProgram, IsTheFirstArgument)
{
    EXPECT_EQ(LoginItem::execProgram(QString::fromUtf16(GetParam().exec)), GetParam().program);
}

// String escapes are undone before the value is split into arguments. Inside quotes, \s becomes a
// space within one argument, giving /opt/a b/fw; outside them the same space splits the value and
// leaves /opt/a. An open quote, text glued to a closing quote and an empty first argument all
// yield no program, whereas a lone backslash at the end is kept.
INSTANTIATE_TEST_SUITE_P(
    Table, ExecProgram,
    testing::Values(ProgramCase{"BareNameWithArguments", u"fennerwhisk --hidden", u"fennerwhisk"_s},
                    ProgramCase{"QuotedWithFieldCode", uR"("/usr/bin/fw" %U)", u"/usr/bin/fw"_s},
                    ProgramCase{"LeadingSpaces", u"   /usr/bin/fw", u"/usr/bin/fw"_s},
                    ProgramCase{"EscapedSpaceInQuotes", uR"("/opt/a\sb/fw" -x)", u"/opt/a b/fw"_s},
                    ProgramCase{"EscapedSpaceOutsideQuotesSplits", uR"(/opt/a\sb/fw)", u"/opt/a"_s},
                    ProgramCase{"UnterminatedQuote", uR"("/usr/bin/fw)", std::nullopt},
                    ProgramCase{"TextAfterClosingQuote", uR"("/usr/bin/fw"x)", std::nullopt},
                    ProgramCase{"Empty", u"", std::nullopt}, ProgramCase{"EmptyQuotes", uR"("" --x)", std::nullopt},
                    ProgramCase{"TrailingBackslash", uR"(/usr/bin/fw\)", u"/usr/bin/fw\\"_s}),
    CaseName());

// ---- Reading an entry found in the folder ----

struct StatusCase
{
    const char *name;
    // Raw bytes rather than text, because an entry found in the folder may hold anything.
    QByteArray content;
    LoginItem::Status status;
};

void PrintTo(const StatusCase &c, std::ostream *os)
{
    *os << c.name;
}

class LoginItemStatus : public testing::TestWithParam<StatusCase>
{ };

TEST_P(LoginItemStatus, FromTheEntryFound)
{
    // A fresh folder for each row, deleted when the test ends, so no entry carries over to the
    // next.
    const QTemporaryDir folder;
    const LoginItem item(folder.path(), program);
    writeFile(item.entryPath(), GetParam().content);
    // Compared through statusText() so that a failure shows words instead of bare enum values.
    EXPECT_EQ(LoginItem::statusText(item.status()), LoginItem::statusText(GetParam().status));
}

using enum LoginItem::Status;
// Only keys in the [Desktop Entry] group count: Hidden=true under another group leaves the entry
// Enabled, and an Exec found only elsewhere makes it Stale. Disabled needs an entry that starts
// this program but is switched off by either key. Arguments, comments, spaces around the equals
// sign and CRLF line ends do not matter. The garbage row passes its length, 12, because its first
// byte is zero and would otherwise end the string.
INSTANTIATE_TEST_SUITE_P(
    Table, LoginItemStatus,
    testing::Values(
        StatusCase{"Ours", ourEntry(), Enabled},
        StatusCase{"HiddenInTheEntryGroup", ourEntry() + "Hidden=true\n", Disabled},
        StatusCase{"AutostartSwitchedOff",
                   "[Desktop Entry]\nX-GNOME-Autostart-enabled=false\nExec=/opt/fennerwhisk/bin/fennerwhisk\n",
                   Disabled},
        StatusCase{"HiddenFalse", ourEntry() + "Hidden=false\n", Enabled},
        StatusCase{"HiddenOnlyInAnotherGroup", ourEntry() + "[Desktop Action quit]\nHidden=true\n", Enabled},
        StatusCase{"ThisProgramWithArguments",
                   "# written by hand\n[Desktop Entry]\nExec = \"/opt/fennerwhisk/bin/fennerwhisk\" --quiet\n",
                   Enabled},
        StatusCase{"WindowsLineEnds", "[Desktop Entry]\r\nExec=/opt/fennerwhisk/bin/fennerwhisk\r\n", Enabled},
        StatusCase{"AnotherProgram", "[Desktop Entry]\nType=Application\nExec=/usr/bin/other-agent\n", Stale},
        StatusCase{"BareProgramName", "[Desktop Entry]\nExec=fennerwhisk\n", Stale},
        StatusCase{"NoExec", "[Desktop Entry]\nType=Application\nName=Fennerwhisk\n", Stale},
        StatusCase{"ExecOnlyInAnotherGroup", "[Other]\nExec=/opt/fennerwhisk/bin/fennerwhisk\n", Stale},
        StatusCase{"MalformedExec", "[Desktop Entry]\nExec=\"/opt/fennerwhisk/bin/fennerwhisk\n", Stale},
        StatusCase{"Garbage", QByteArray("\x00\xff\xfe[Desk\x01top", 12), Stale}, StatusCase{"Empty", "", Stale}),
    CaseName());

TEST(LoginItemStatusFile, NoEntryIsNotRegistered)
{
    const QTemporaryDir folder;
    EXPECT_EQ(LoginItem(folder.path(), program).status(), NotRegistered);
    // A missing folder gives the same answer as an existing folder without the entry.
    EXPECT_EQ(LoginItem(folder.filePath(u"missing"_s), program).status(), NotRegistered);
}

TEST(LoginItemStatusFile, AnEntryNamingALinkToThisProgramIsEnabled)
{
    const QTemporaryDir folder;
    const QString real = folder.filePath(u"fennerwhisk"_s);
    const QString link = folder.filePath(u"fw-link"_s);
    writeFile(real, "#!/bin/sh\n");
    // The first argument is the target and the second the new link.
    ASSERT_TRUE(QFile::link(real, link));
    const LoginItem item(folder.path(), real);
    // The entry names the link while the item was built with the real path. The two differ as
    // text, so a match requires resolving the link.
    writeFile(item.entryPath(), LoginItem::desktopEntry(link));
    EXPECT_EQ(item.status(), Enabled);
}

TEST(LoginItemStatusFile, ABareNameIsNotThisProgramEvenFromItsOwnFolder)
{
    const QTemporaryDir folder;
    const QString real = folder.filePath(u"fennerwhisk"_s);
    writeFile(real, "#!/bin/sh\n");
    const LoginItem item(folder.path(), real);
    writeFile(item.entryPath(), "[Desktop Entry]\nExec=fennerwhisk\n");
    const QString previous = QDir::currentPath();
    // With this as the current folder, the relative name in the entry would resolve to the real
    // file. The entry must still be Stale, which shows that a bare name is not looked up against
    // the current folder.
    ASSERT_TRUE(QDir::setCurrent(folder.path()));
    const LoginItem::Status status = item.status();
    // The current folder belongs to the whole process, so it is put back before the expectation
    // and before the temporary folder goes away.
    QDir::setCurrent(previous);
    EXPECT_EQ(status, Stale);
}

TEST(LoginItemStatusFile, APipeInPlaceOfTheEntryIsNeverOpened)
{
    const QTemporaryDir folder;
    const LoginItem item(folder.path(), program);
    // Opening a pipe for reading normally blocks until a writer appears, so a status() that opened
    // it would hang this test instead of failing it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(item.entryPath()).constData(), 0600), 0);
    EXPECT_EQ(item.status(), Stale);
}

// ---- sync() against the setting ----

class LoginItemSync : public testing::Test
{
protected:
    // Settings live in a store shared by the whole process. They are cleared before and after a
    // test so that no stored value leaks in either direction, and a test that stores nothing sees
    // the defaults.
    void SetUp() override { Prefs::removeAll(UserDefaults::standard()); }
    void TearDown() override { Prefs::removeAll(UserDefaults::standard()); }

    // The declaration order matters: `folder` is built from `home` and `item` from `folder`, and
    // members are initialised in the order they are declared.
    QTemporaryDir home;
    // Only the path is set here. The folder itself does not exist until a test or sync() creates
    // it.
    const QString folder = home.filePath(u"autostart"_s);
    const LoginItem item{folder, program};
};

struct SyncCase
{
    const char *name;
    bool want;
    std::optional<QByteArray> before; // nothing: no entry
    std::optional<QByteArray> after; // nothing: no entry
    // The full list of lines sync() may log, in order; an empty list demands silence.
    QStringList log;
};

void PrintTo(const SyncCase &c, std::ostream *os)
{
    *os << c.name;
}

class LoginItemSyncTable : public LoginItemSync, public testing::WithParamInterface<SyncCase>
{ };

TEST_P(LoginItemSyncTable, BringsTheEntryInLineWithTheSetting)
{
    const SyncCase &c = GetParam();
    SettingsKeys::fennerwhiskLaunchAtLogin().setValue(c.want);
    // The folder is made only for rows that start with an entry, so the row that registers without
    // one also proves that sync() creates the folder.
    if (c.before) {
        ASSERT_TRUE(QDir().mkpath(folder));
        writeFile(item.entryPath(), *c.before);
    }
    // Starts after the preparation, so it holds only what sync() logs.
    const LogCapture log("com.caldrumwerk.fennerwhisk.launch-at-login", LogCapture::PrefixLevel);
    item.sync();
    // Compares bytes, so even a rewrite with equal meaning would show as a change.
    EXPECT_EQ(readFile(item.entryPath()), c.after);
    EXPECT_EQ(log.lines(), c.log);
    // No temporary file is left beside the entry.
    const QStringList left = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    // Hidden and system files are listed too, so a leftover with a leading dot would be seen. A
    // folder that was never created lists as empty.
    EXPECT_EQ(left, c.after ? QStringList{u"com.caldrumwerk.fennerwhisk.desktop"_s} : QStringList{});
}

const QString registered = u"info: registered login item (status now enabled)"_s;
const QString unregistered = u"info: unregistered login item"_s;
// Enabled, but one line longer than what sync() would write, so a needless rewrite would lose the
// comment and be noticed.
const QByteArray byHand = ourEntry() + "Comment=mine\n";
// Still names this program, and the added line falls into the [Desktop Entry] group, so it reads
// as Disabled.
const QByteArray switchedOff = ourEntry() + "Hidden=true\n";
// As a desktop's startup settings leave it: its own spelling, a comment, a key in another group.
const QByteArray gnomeSwitchedOff = "[Desktop Entry]\n# switched off in Startup Applications\nType=Application\n"
                                    "Exec=/opt/fennerwhisk/bin/fennerwhisk\nX-GNOME-Autostart-enabled=false\n"
                                    "[Desktop Action quit]\nExec=true\n";
// Ends in the same file name but in another folder. The whole path decides, so it counts as
// another program's entry.
const QByteArray otherProgram = "[Desktop Entry]\nType=Application\nExec=/usr/local/old/fennerwhisk\n";

// With the setting on, a missing or foreign entry is written afresh and an enabled one is left
// alone. With it off, an enabled or foreign entry is deleted. A switched-off entry survives both
// ways byte for byte, because the user's choice in the desktop's own settings outranks this one.
INSTANTIATE_TEST_SUITE_P(
    Table, LoginItemSyncTable,
    testing::Values(SyncCase{"OnWithoutEntryRegisters", true, std::nullopt, ourEntry(), {registered}},
                    SyncCase{"OnAndEnabledTouchesNothing", true, byHand, byHand, {}},
                    SyncCase{"OnAndHiddenLeavesIt", true, switchedOff, switchedOff, {}},
                    SyncCase{"OnAndAutostartSwitchedOffLeavesIt", true, gnomeSwitchedOff, gnomeSwitchedOff, {}},
                    SyncCase{"OnAndAnotherProgramRewrites", true, otherProgram, ourEntry(), {registered}},
                    SyncCase{"OffAndEnabledDeletes", false, byHand, std::nullopt, {unregistered}},
                    SyncCase{"OffAndAnotherProgramDeletes", false, otherProgram, std::nullopt, {unregistered}},
                    SyncCase{"OffAndHiddenLeavesIt", false, switchedOff, switchedOff, {}},
                    SyncCase{"OffAndAutostartSwitchedOffLeavesIt", false, gnomeSwitchedOff, gnomeSwitchedOff, {}},
                    SyncCase{"OffWithoutEntryDoesNothing", false, std::nullopt, std::nullopt, {}}),
    CaseName());

TEST_F(LoginItemSync, RoundTripThroughTheFolder)
{
    // Nothing stored: the setting's default is on.
    item.sync();
    EXPECT_EQ(item.status(), Enabled);
    EXPECT_EQ(readFile(item.entryPath()), ourEntry());

    // The same item is used throughout, so sync() has to read the setting anew at each call rather
    // than keep the value it first saw.
    SettingsKeys::fennerwhiskLaunchAtLogin().setValue(false);
    item.sync();
    EXPECT_EQ(item.status(), NotRegistered);
    EXPECT_FALSE(QFile::exists(item.entryPath()));

    SettingsKeys::fennerwhiskLaunchAtLogin().setValue(true);
    item.sync();
    EXPECT_EQ(item.status(), Enabled);
}

struct BlockedCase
{
    const char *name;
    bool want;
    std::optional<QByteArray> entry; // nothing: no entry
    // The answer expected both before and after syncing.
    bool blocked;
};

void PrintTo(const BlockedCase &c, std::ostream *os)
{
    *os << c.name;
}

class LoginItemBlocked : public LoginItemSync, public testing::WithParamInterface<BlockedCase>
{ };

TEST_P(LoginItemBlocked, OnlyWhenTheWantedEntryIsSwitchedOff)
{
    const BlockedCase &c = GetParam();
    SettingsKeys::fennerwhiskLaunchAtLogin().setValue(c.want);
    if (c.entry) {
        ASSERT_TRUE(QDir().mkpath(folder));
        writeFile(item.entryPath(), *c.entry);
    }
    // Asked before the first sync(), while the entry is still as the row describes it.
    EXPECT_EQ(item.isBlocked(), c.blocked);
    // Every launch syncs; the answer holds across them.
    item.sync();
    item.sync();
    EXPECT_EQ(item.isBlocked(), c.blocked);
}

// Blocked needs both halves: the setting on and the entry switched off. The rows without an entry
// or with another program's start unblocked, and sync() then writes an enabled entry, so they stay
// unblocked for a different reason. With the setting off, a switched-off entry blocks nothing,
// since no start at login is wanted.
INSTANTIATE_TEST_SUITE_P(Table, LoginItemBlocked,
                         testing::Values(BlockedCase{"OnAndHidden", true, switchedOff, true},
                                         BlockedCase{"OnAndAutostartSwitchedOff", true, gnomeSwitchedOff, true},
                                         BlockedCase{"OnAndEnabled", true, byHand, false},
                                         BlockedCase{"OnWithoutEntry", true, std::nullopt, false},
                                         BlockedCase{"OnAndAnotherProgram", true, otherProgram, false},
                                         BlockedCase{"OffAndHidden", false, switchedOff, false},
                                         BlockedCase{"OffAndAutostartSwitchedOff", false, gnomeSwitchedOff, false}),
                         CaseName());

// An entry behind a folder this process may not search is none it could have made: it counts as
// no entry, as one that is not there, so sync() never takes it for another program's to be
// removed or replaced, and it stays as it was.
struct UnreachableCase
{
    const char *name;
    bool want;
    // Only the beginnings are compared, because the reason for the failure follows them.
    QStringList logStarts; // how each line logged by sync() begins
};

void PrintTo(const UnreachableCase &c, std::ostream *os)
{
    *os << c.name;
}

class LoginItemUnreachable : public LoginItemSync, public testing::WithParamInterface<UnreachableCase>
{
protected:
    // Runs even when the test body leaves early through an ASSERT or a skip. The folder must be
    // searchable again before `home` is destroyed, or its contents could not be deleted.
    void TearDown() override
    {
        ::chmod(QFile::encodeName(locked).constData(), 0700);
        LoginItemSync::TearDown();
    }

    const QString locked = home.filePath(u"locked"_s);
};

TEST_P(LoginItemUnreachable, CountsAsNoEntry)
{
    const UnreachableCase &c = GetParam();
    SettingsKeys::fennerwhiskLaunchAtLogin().setValue(c.want);
    // A separate item, since the fixture's own points at a folder that is not locked.
    const LoginItem hidden(locked + u"/autostart"_s, program);
    ASSERT_TRUE(QDir().mkpath(locked + u"/autostart"_s));
    writeFile(hidden.entryPath(), byHand);
    // Mode 0600 lacks the search bit, so the owner can list the folder but cannot reach anything
    // beneath it by path.
    ASSERT_EQ(::chmod(QFile::encodeName(locked).constData(), 0600), 0);
    {
        const FileModesObeyed modes;
        // A privileged process such as root is not held back by file modes. If the entry can still
        // be reached, the conditions for this test are missing and it is skipped.
        if (const std::string why = modes.whyReachable(QFile::encodeName(hidden.entryPath()).constData()); !why.empty())
            GTEST_SKIP() << why;
        EXPECT_EQ(LoginItem::statusText(hidden.status()), LoginItem::statusText(NotRegistered));
        EXPECT_FALSE(hidden.isBlocked());
        const LogCapture log("com.caldrumwerk.fennerwhisk.launch-at-login", LogCapture::PrefixLevel);
        hidden.sync();
        const QStringList lines = log.lines();
        // Has to be an ASSERT: the loop below indexes logStarts by the number of lines logged.
        ASSERT_EQ(lines.size(), c.logStarts.size()) << lines.join(u'\n').toStdString();
        for (qsizetype i = 0; i < lines.size(); ++i)
            EXPECT_TRUE(lines[i].startsWith(c.logStarts[i])) << lines[i].toStdString();
    }
    // Access must be restored before the entry can be read back and compared with what was
    // written.
    ASSERT_EQ(::chmod(QFile::encodeName(locked).constData(), 0700), 0);
    EXPECT_EQ(readFile(hidden.entryPath()), byHand);
}

INSTANTIATE_TEST_SUITE_P(
    Table, LoginItemUnreachable,
    testing::Values(UnreachableCase{"OffLeavesIt", false, {}},
                    // As for no entry: the folder is made, or the failure is logged and tried next launch.
                    UnreachableCase{"OnTriesToRegister", true, {u"error: login-item register failed: "_s}}),
    CaseName());

TEST_F(LoginItemSync, AFailedRegistrationIsLoggedAndTriedAgainNextTime)
{
    writeFile(folder, "not a folder"); // the autostart folder cannot be created
    const LogCapture log("com.caldrumwerk.fennerwhisk.launch-at-login", LogCapture::PrefixLevel);
    // Nothing is stored, so the setting has its default, on, and sync() tries to register.
    item.sync();
    ASSERT_EQ(log.lines().size(), 1);
    EXPECT_TRUE(log.lines().at(0).startsWith(u"error: login-item register failed: "_s))
        << log.lines().at(0).toStdString();
    EXPECT_EQ(item.status(), NotRegistered);
    // The failure leaves the setting on, which is what makes the next sync() try again.
    EXPECT_TRUE(SettingsKeys::fennerwhiskLaunchAtLogin().value());

    // Removes the obstacle, so the same call can now create the folder and the entry.
    ASSERT_TRUE(QFile::remove(folder));
    item.sync();
    EXPECT_EQ(item.status(), Enabled);
    EXPECT_EQ(log.lines().size(), 2);
    // The log has kept the earlier failure as its first line, so the success is the second.
    EXPECT_EQ(log.lines().at(1), registered);
}

TEST_F(LoginItemSync, AFailedUnregistrationIsLogged)
{
    // Something that cannot be removed as a file sits under the entry's name.
    ASSERT_TRUE(QDir().mkpath(item.entryPath() + u"/inside"_s));
    // The setting is turned off so that sync() tries to delete what it finds under the entry's
    // name. That is a folder with a child, which neither a file removal nor the removal of an
    // empty folder can delete.
    SettingsKeys::fennerwhiskLaunchAtLogin().setValue(false);
    const LogCapture log("com.caldrumwerk.fennerwhisk.launch-at-login", LogCapture::PrefixLevel);
    item.sync();
    ASSERT_EQ(log.lines().size(), 1);
    EXPECT_TRUE(log.lines().at(0).startsWith(u"error: login-item unregister failed: "_s))
        << log.lines().at(0).toStdString();
    // Still off after the failure, so the next launch will try the removal again.
    EXPECT_FALSE(SettingsKeys::fennerwhiskLaunchAtLogin().value());
}

TEST_F(LoginItemSync, WithoutAnAbsoluteProgramPathNothingIsWritten)
{
    // A relative name gives the entry no fixed program to start, so sync() logs a failed
    // registration instead of writing the file.
    const LoginItem nowhere(folder, u"fennerwhisk"_s);
    const LogCapture log("com.caldrumwerk.fennerwhisk.launch-at-login", LogCapture::PrefixLevel);
    nowhere.sync();
    EXPECT_FALSE(QFile::exists(nowhere.entryPath()));
    ASSERT_EQ(log.lines().size(), 1);
    EXPECT_TRUE(log.lines().at(0).startsWith(u"error: login-item register failed: "_s));
}

// ---- The updater's signing-key check ----

struct KeyCase
{
    const char *name;
    // Entries by name, as handed to isPhaseA(); the values are variants, so a key may arrive with
    // the wrong type.
    QVariantMap info;
    // True means no usable key was found, so no updater may run.
    bool phaseA;
};

void PrintTo(const KeyCase &c, std::ostream *os)
{
    *os << c.name;
}

class UpdaterKey : public testing::TestWithParam<KeyCase>
{ };

TEST_P(UpdaterKey, OnlyARealKeyLetsAnUpdaterRun)
{
    EXPECT_EQ(UpdaterHook::isPhaseA(GetParam().info), GetParam().phaseA);
}

// The constant is turned into a QString because QVariantMap is keyed by QString.
const QString keyEntry = QLatin1StringView(UpdaterHook::publicKeyEntry);
// A missing, empty or non-text key keeps phase A, and so does a byte array, even though it holds
// readable characters. The placeholder is searched for anywhere in the text, so abcREPLACE_WITHdef
// is refused as well. Other entries have no influence. Only the last row, a text value without the
// placeholder, ends phase A.
INSTANTIATE_TEST_SUITE_P(
    Table, UpdaterKey,
    testing::Values(KeyCase{"Missing", {}, true}, KeyCase{"Empty", {{keyEntry, u""_s}}, true},
                    KeyCase{"NotText", {{keyEntry, 42}}, true},
                    KeyCase{"Bytes", {{keyEntry, QByteArray("pfIShU4dEXqPd5ObYNfDBiQW")}}, true},
                    KeyCase{"Placeholder", {{keyEntry, u"REPLACE_WITH_YOUR_KEY"_s}}, true},
                    KeyCase{"PlaceholderInside", {{keyEntry, u"abcREPLACE_WITHdef"_s}}, true},
                    KeyCase{"OtherEntriesOnly", {{u"SUFeedURL"_s, u"https://example.org/appcast.xml"_s}}, true},
                    KeyCase{"RealKey", {{keyEntry, u"pfIShU4dEXqPd5ObYNfDBiQWcXozk7estwzTnF9BamQ="_s}}, false}),
    CaseName());

TEST(UpdaterHook, NoUpdaterRunsOnThisPlatform)
{
    // The overload without arguments takes no entries from the caller and must report phase A
    // here.
    EXPECT_TRUE(UpdaterHook::isPhaseA());
}

} // namespace

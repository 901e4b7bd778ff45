// The four-finger tap where no touchpad can be read. Reading a real touchpad needs one in
// /dev/input; what it reads is tested through the frames and the recogniser.
#include "ui/input/four_finger_tap.h"

#include "fake_input.h"
#include "file_bytes.h"
#include "log_capture.h"
#include "qt_printers.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The logging category the capture listens to. It has to match the one the tap logs under, or no
// line is caught and the count below stays at zero.
constexpr char tapCategory[] = "com.caldrumwerk.fennerwhisk.fourfinger";
// Matched against whole log lines, so any change of wording, down to the dash, has to be made here
// too.
const QString aborted = u"4-finger start aborted — no readable touchpad yet."_s;

struct FolderCase
{
    const char *name;
    // Prepares the folder before the tap is built. The folder already exists when this runs, so a
    // case that needs it missing has to remove it.
    std::function<void(const QTemporaryDir &)> fill;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// FolderCase. Without it a failing row is printed as raw bytes.
void PrintTo(const FolderCase &row, std::ostream *os)
{
    *os << row.name;
}

class NoTouchpad : public testing::TestWithParam<FolderCase>
{ };

// Started again on the next activation, it looks again.
TEST_P(NoTouchpad, StaysStoppedSaysSoAndRetries)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    GetParam().fill(folder);
    LogCapture log(tapCategory);
    // The tap searches this folder for its devices, which keeps the result independent of the
    // touchpads of the machine running the test.
    EvdevFourFingerTap tap(folder.path());
    QSignalSpy running(&tap, &FourFingerTap::runningChanged);

    tap.start();
    EXPECT_FALSE(tap.running());
    tap.start();
    EXPECT_FALSE(tap.running());
    // Two starts give two lines: a failed start is reported every time and leaves nothing behind
    // that would make the next one return early.
    EXPECT_EQ(log.lines().count(aborted), 2) << log.lines().join(u'\n').toStdString();
    // The state went from stopped to stopped, so there is no change to announce.
    EXPECT_EQ(running.size(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Folders, NoTouchpad,
    testing::Values(FolderCase{"EmptyFolder", [](const QTemporaryDir &) {}},
                    FolderCase{"NoSuchFolder", [](const QTemporaryDir &dir) { QDir(dir.path()).removeRecursively(); }},
                    // Files that are no event devices, as a hostile or broken folder might hold.
                    FolderCase{"FilesThatAreNoDevices",
                               [](const QTemporaryDir &dir) {
                                   // An empty file, a file of 4096 bytes of 0xff, a link to a
                                   // device that is no input device, and a directory. All four
                                   // carry event names, so the name alone must not be enough to
                                   // count as a touchpad.
                                   writeFile(dir.filePath(u"event0"_s), {});
                                   writeFile(dir.filePath(u"event1"_s), QByteArray(4096, '\xff'));
                                   QFile::link(u"/dev/null"_s, dir.filePath(u"event2"_s));
                                   QDir(dir.path()).mkdir(u"event3"_s);
                               }},
                    FolderCase{"OnlyOtherNodes",
                               [](const QTemporaryDir &dir) { writeFile(dir.filePath(u"mouse0"_s), {}); }}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(EvdevFourFingerTap, StoppingWhenNotRunningDoesNothing)
{
    QTemporaryDir folder;
    EvdevFourFingerTap tap(folder.path());
    QSignalSpy running(&tap, &FourFingerTap::runningChanged);
    tap.stop();
    EXPECT_FALSE(tap.running());
    // Stopping a stopped tap must not announce a change, since callers may stop it without asking
    // first.
    EXPECT_EQ(running.size(), 0);
}

TEST(FakeFourFingerTap, TapsReachOnToggleOnlyWhileRunning)
{
    int toggles = 0;
    FakeFourFingerTap tap;
    // The handler holds a reference to the counter, which is declared before the tap and so
    // outlives it.
    tap.setOnToggle([&] { ++toggles; });
    tap.touchpadReadable = false;
    tap.start();
    // Dropped: start() left the tap stopped because the touchpad was not readable.
    tap.tap();
    EXPECT_FALSE(tap.running());

    tap.touchpadReadable = true;
    tap.start();
    EXPECT_TRUE(tap.running());
    tap.tap();
    // The toggle is delivered on a later turn of the event loop, so the test has to run the loop
    // before it can count.
    EXPECT_TRUE(QTest::qWaitFor([&] { return toggles == 1; }));
    tap.stop();
    EXPECT_FALSE(tap.running());
}

} // namespace

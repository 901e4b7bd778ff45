// The first-run welcome window: its texts, the seen flag that "Get started" sets, the launch
// rule that opens it a moment after start-up, and the window the controller builds.
#include "ui/app/window_placement.h"
#include "ui/settings/welcome/welcome_sheet.h"

#include "core/data/endpoints.h"
#include "core/models/settings_keys.h"
#include "core/platform/user_defaults.h"
#include "core/prefs/observation.h"
#include "ui/app/window_controllers.h"
#include "ui/settings/welcome/welcome_model.h"

#include "fake_clock.h"
#include "qt_printers.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using SettingsKeys::fennerwhiskHasSeenWelcome;

namespace {

// Tests the welcome flow in layers: the model's flag and texts, the delayed launch rule on a fake
// clock, the sheet by itself, and finally the window from the shared controller. The stored seen
// flag links them: getStarted() sets it before it dismisses, the launch rule presents only while
// it is unset, and merely closing the window leaves it unset. The settings store and the
// controller outlive a single test, so the fixture wipes the settings before and after and closes
// a window left open. Windows are deleted through posted events, which must be flushed before a
// test can see them gone.
class WelcomeTest : public testing::Test
{
protected:
    void SetUp() override { Prefs::removeAll(UserDefaults::standard()); }
    void TearDown() override
    {
        // The controller is shared by the whole process, so a test that stopped early could
        // otherwise hand its open window to the next one.
        if (QWidget *window = WelcomeWindowController::shared().window())
            window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Prefs::removeAll(UserDefaults::standard());
    }

    // How often the seen flag is written while the test runs.
    int writesOfTheFlag()
    {
        // The first call only starts the observation and returns 0, so a test calls this once
        // before the action and again afterwards to read the count.
        if (!m_observation)
            m_observation =
                Prefs::observe(fennerwhiskHasSeenWelcome(), {}, [this](const Prefs::KeyChange<bool> &) { ++m_writes; });
        return m_writes;
    }

    static QPushButton *getStarted(const QWidget &root)
    {
        for (auto *button : root.findChildren<QPushButton *>()) {
            // Matched by accessible name, so a button without that name counts as missing and
            // gives null.
            if (button->accessibleName() == u"Get started")
                return button;
        }
        return nullptr;
    }

private:
    // Kept as a member so that the observation lasts from the first writesOfTheFlag() call to the
    // end of the test.
    std::shared_ptr<Prefs::SingleObservation> m_observation;
    int m_writes = 0;
};

// ---- the model

TEST_F(WelcomeTest, NotSeenOnAFreshSettingsFile)
{
    EXPECT_FALSE(fennerwhiskHasSeenWelcome().value());
    // A new model is enough for each question, because the answer comes from the stored flag and
    // not from the object.
    EXPECT_FALSE(WelcomeModel().hasBeenSeen());
}

TEST_F(WelcomeTest, GetStartedSetsTheFlagOnceAndThenDismisses)
{
    // Starts counting; the returned 0 is of no interest here.
    writesOfTheFlag();
    bool seenWhenDismissed = false;
    int dismissals = 0;
    WelcomeModel().getStarted([&] {
        // Read inside the callback to record the order: a flag stored only after the dismissal
        // would leave this false, though the checks after the call would still pass.
        seenWhenDismissed = fennerwhiskHasSeenWelcome().value();
        ++dismissals;
    });
    EXPECT_TRUE(seenWhenDismissed) << "the flag is stored before the window goes";
    EXPECT_EQ(dismissals, 1);
    EXPECT_EQ(writesOfTheFlag(), 1);
    EXPECT_TRUE(WelcomeModel().hasBeenSeen());
}

TEST_F(WelcomeTest, GetStartedWithNobodyToDismissStillSetsTheFlag)
{
    // An empty callback: there is nothing to call, and the flag has to be stored all the same.
    WelcomeModel().getStarted({});
    EXPECT_TRUE(fennerwhiskHasSeenWelcome().value());
}

TEST_F(WelcomeTest, ASettingsResetKeepsTheFlag)
{
    fennerwhiskHasSeenWelcome().setValue(true);
    // The flag must stay out of resetKeys(). Otherwise resetting the settings would bring the
    // welcome window back at the next launch.
    Prefs::reset(SettingsKeys::resetKeys());
    EXPECT_TRUE(fennerwhiskHasSeenWelcome().value());
}

TEST_F(WelcomeTest, Texts)
{
    // The wording is spelled out again here, so a change to a text in the model needs the same
    // change in this test.
    EXPECT_EQ(WelcomeModel::title(), u"Welcome to Fennerwhisk"_s);
    EXPECT_EQ(WelcomeModel::tagline(), u"Live market tickers + news at the top of your screen."_s);
    EXPECT_EQ(WelcomeModel::dataTitle(), u"Market data"_s);
    EXPECT_EQ(WelcomeModel::dataText(),
              u"Prices and headlines arrive through Fennerwhisk's built-in data engine — nothing extra to install."_s);
    EXPECT_EQ(WelcomeModel::tip(),
              u"Right-click either strip to open Settings or quit. There is no taskbar entry — that's by design."_s);
    EXPECT_EQ(WelcomeModel::usageNotice(),
              u"Fennerwhisk sends anonymous usage counts (no watchlist, no location, no account). "
              "Turn it off in Settings → About."_s);
    EXPECT_EQ(WelcomeModel::getStartedTitle(), u"Get started"_s);
}

// An address can be absent in two ways, as an empty optional or as an empty QUrl, and the table
// has a row for each.
struct LegalCase
{
    std::optional<QUrl> terms;
    std::optional<QUrl> privacy;
    QString text;
};

class WelcomeLegal : public testing::TestWithParam<LegalCase>
{ };

TEST_P(WelcomeLegal, LinksOnlyWhereThereIsAnAddress)
{
    EXPECT_EQ(WelcomeModel::legalText(GetParam().terms, GetParam().privacy), GetParam().text);
}

// The sentence names both documents or stays empty. In the last row the quote and the angle
// brackets of the query come out percent-encoded, as %22, %3E and %3C, and the ampersand becomes
// an HTML entity.
INSTANTIATE_TEST_SUITE_P(
    Table, WelcomeLegal,
    testing::Values(
        LegalCase{std::nullopt, std::nullopt, {}},
        LegalCase{QUrl(u"https://example.org/terms/"_s), QUrl(u"https://example.org/privacy/"_s),
                  u"By continuing, you agree to the <a href=\"https://example.org/terms/\">Terms of Use</a> and "
                  "<a href=\"https://example.org/privacy/\">Privacy Notice</a>."_s},
        // one document without an address: neither is named
        LegalCase{std::nullopt, QUrl(u"https://example.org/p"_s), {}},
        LegalCase{QUrl(u"https://example.org/t"_s), QUrl(), {}},
        // An address cannot break out of its attribute.
        LegalCase{QUrl(u"https://example.org/t?a=\"><b>x</b>&b=1"_s), QUrl(u"https://example.org/p"_s),
                  u"By continuing, you agree to the <a href=\"https://example.org/t?a=%22%3E%3Cb%3Ex%3C/b%3E&amp;b=1\">"
                  "Terms of Use</a> and <a href=\"https://example.org/p\">Privacy Notice</a>."_s}));

// ---- the launch rule

TEST_F(WelcomeTest, OpensAMomentAfterLaunchWhenNotSeen)
{
    FakeClock clock;
    QObject context;
    int presented = 0;
    WelcomeModel::presentAfterLaunch(clock, &context, [&] { ++presented; });
    EXPECT_EQ(presented, 0) << "never inside the launch itself";
    // 399 ms plus 1 ms puts the check on both sides of the 400 ms wait. The ten seconds that
    // follow show that the timer does not repeat.
    clock.advance(399ms);
    EXPECT_EQ(presented, 0);
    clock.advance(1ms);
    EXPECT_EQ(presented, 1);
    clock.advance(10s);
    EXPECT_EQ(presented, 1) << "once per launch";
}

struct SeenCase
{
    const char *name;
    bool seenBeforeLaunch;
    bool seenDuringTheWait;
    bool contextGone;
    int presented;
};

class WelcomeLaunch : public WelcomeTest, public testing::WithParamInterface<SeenCase>
{ };

TEST_P(WelcomeLaunch, StaysClosedOnceSeen)
{
    const SeenCase &c = GetParam();
    fennerwhiskHasSeenWelcome().setValue(c.seenBeforeLaunch);
    FakeClock clock;
    // Held by a pointer so that a row can destroy the context in the middle of the wait.
    auto context = std::make_unique<QObject>();
    int presented = 0;
    WelcomeModel::presentAfterLaunch(clock, context.get(), [&] { ++presented; });
    // Half of the 400 ms wait, so what the next lines change happens after the launch call and
    // before the window is due.
    clock.advance(200ms);
    if (c.seenDuringTheWait)
        fennerwhiskHasSeenWelcome().setValue(true);
    if (c.contextGone)
        context.reset();
    // Brings the total to 1200 ms, well past the due time. In SeenDuringTheWait the flag is unset
    // at launch and set at 200 ms, and 0 is expected, so the flag has to be read when the wait
    // ends.
    clock.advance(1s);
    EXPECT_EQ(presented, c.presented);
}

// The generator turns the name field into the test's name, so names must be unique and hold only
// letters, digits and underscores. In LaunchAbandoned the flag stays unset, and only the lost
// context prevents the call.
INSTANTIATE_TEST_SUITE_P(Table, WelcomeLaunch,
                         testing::Values(SeenCase{"NotSeen", false, false, false, 1},
                                         SeenCase{"SeenAtAnEarlierLaunch", true, false, false, 0},
                                         SeenCase{"SeenDuringTheWait", false, true, false, 0},
                                         SeenCase{"LaunchAbandoned", false, false, true, 0}),
                         [](const auto &row) { return std::string(row.param.name); });

// ---- the sheet and its window

TEST_F(WelcomeTest, TheSheetShowsItsTexts)
{
    WelcomeSheet sheet({});
    auto text = [&sheet](const QString &name) {
        auto *label = sheet.findChild<QLabel *>(name);
        // A marker in place of null lets one helper check both a label's text and the absence of a
        // label.
        return label ? label->text() : u"<missing>"_s;
    };
    EXPECT_EQ(text(u"welcomeTitle"_s), WelcomeModel::title());
    EXPECT_EQ(text(u"welcomeTagline"_s), WelcomeModel::tagline());
    EXPECT_EQ(text(u"marketDataText"_s), WelcomeModel::dataText());
    EXPECT_EQ(text(u"welcomeTip"_s), WelcomeModel::tip());
    // No report address in this build: no word about sending usage counts.
    EXPECT_EQ(text(u"welcomeUsageNotice"_s), u"<missing>"_s);
    // This build has no addresses for the terms or the privacy notice: no agreement to them.
    EXPECT_EQ(text(u"welcomeLegal"_s), u"<missing>"_s);
    EXPECT_EQ(sheet.width(), 580);
}

TEST_F(WelcomeTest, WithAReportAddressTheSheetSaysUsageCountsAreSent)
{
    Endpoints::current().usageReport = QUrl(u"http://127.0.0.1:9/"_s);
    WelcomeSheet sheet({});
    // The endpoints are shared by the process, so the address is set only while the sheet is
    // constructed. It is cleared before the ASSERT, which could leave the test early and pass the
    // address on to later tests.
    Endpoints::current().usageReport = QUrl();
    auto *notice = sheet.findChild<QLabel *>(u"welcomeUsageNotice"_s);
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->text(), WelcomeModel::usageNotice());
}

TEST_F(WelcomeTest, ClickingGetStartedInTheSheet)
{
    int dismissals = 0;
    // This callback only counts. The sheet reports the dismissal, and closing a window is left to
    // whoever supplied the callback.
    WelcomeSheet sheet([&] { ++dismissals; });
    sheet.show();
    QPushButton *button = getStarted(sheet);
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(fennerwhiskHasSeenWelcome().value());
    EXPECT_EQ(dismissals, 1);
}

TEST_F(WelcomeTest, TheControllerBuildsOneWindowAndGetStartedClosesIt)
{
    WelcomeWindowController &controller = WelcomeWindowController::shared();
    // The count covers the whole process, so the test compares against this starting value and not
    // against zero.
    const int openBefore = AuxWindowActivation::count();
    controller.present();
    // A QPointer turns null when its widget is destroyed, which lets the test check the deletion
    // further down without touching a dead window.
    QPointer<QWidget> window = controller.window();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), u"Welcome to Fennerwhisk"_s);
    // As large as the screen allows, up to the sheet's own size.
    EXPECT_EQ(window->size(), WindowPlacement::centred(WindowPlacement::areaUnderPointer(), QSize(580, 640)).size());
    // Equal minimum and maximum sizes leave the user no room to resize.
    EXPECT_EQ(window->minimumSize(), window->size()) << "not resizable";
    EXPECT_EQ(window->maximumSize(), window->size()) << "not resizable";
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(AuxWindowActivation::count(), openBefore + 1);

    controller.present(); // already open: raised, not built again
    EXPECT_EQ(controller.window(), window.data());
    EXPECT_EQ(AuxWindowActivation::count(), openBefore + 1);

    // Observation starts after both present() calls, so the count of 1 below belongs to the click
    // alone.
    writesOfTheFlag();
    QPushButton *button = getStarted(*window);
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(fennerwhiskHasSeenWelcome().value());
    EXPECT_EQ(writesOfTheFlag(), 1);
    // The click closes the window, but its deletion is only posted. Without this flush the null
    // checks below would come too early.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(window, nullptr) << "the window is gone";
    EXPECT_EQ(controller.window(), nullptr);
    EXPECT_EQ(AuxWindowActivation::count(), openBefore);
}

TEST_F(WelcomeTest, ReturnPressesGetStarted)
{
    WelcomeWindowController::shared().present();
    QPointer<QWidget> window = WelcomeWindowController::shared().window();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    // The key goes to the window and not to the button, so the stored flag shows that Return was
    // passed on to "Get started". The window is made active first because shortcuts and focus
    // depend on it.
    QTest::keyClick(window, Qt::Key_Return);
    EXPECT_TRUE(fennerwhiskHasSeenWelcome().value());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(window, nullptr);
}

TEST_F(WelcomeTest, ClosingTheWindowLeavesTheFlagUnset)
{
    WelcomeWindowController &controller = WelcomeWindowController::shared();
    controller.present();
    ASSERT_NE(controller.window(), nullptr);
    // Closed directly, without the button, so nothing on this path may store the flag.
    controller.window()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(controller.window(), nullptr);
    EXPECT_FALSE(fennerwhiskHasSeenWelcome().value()) << "shown again at the next launch";

    // Works only if the controller has let go of the deleted window; a stale pointer would look
    // like one that is still open.
    controller.present(); // a fresh window
    ASSERT_NE(controller.window(), nullptr);
    EXPECT_NE(getStarted(*controller.window()), nullptr);
}

TEST_F(WelcomeTest, EveryTextFitsTheWindow)
{
    WelcomeWindowController::shared().present();
    QWidget *window = WelcomeWindowController::shared().window();
    ASSERT_NE(window, nullptr);
    auto *sheet = window->findChild<WelcomeSheet *>();
    ASSERT_NE(sheet, nullptr);
    EXPECT_LE(sheet->height(), window->height());
    EXPECT_GE(sheet->geometry().top(), 0);
    for (const QLabel *label : sheet->findChildren<QLabel *>()) {
        // The height of a wrapping label depends on the width it was given, so it is asked for
        // that width. A single-line label needs just its size hint.
        const int needed = label->wordWrap() ? label->heightForWidth(label->width()) : label->sizeHint().height();
        EXPECT_GE(label->height(), needed) << label->objectName().toStdString();
        // Width matters only for labels that do not wrap; for the others the bound of 0 always
        // holds.
        EXPECT_GE(label->width(), label->wordWrap() ? 0 : label->sizeHint().width())
            << label->objectName().toStdString();
        // A label's geometry is relative to its parent, so it is shifted by the parent's position
        // in the sheet. A label at (10, 5) in a parent at (20, 100) is tested at (30, 105).
        EXPECT_TRUE(sheet->rect().contains(label->geometry().translated(label->parentWidget()->mapTo(sheet, QPoint()))))
            << label->objectName().toStdString();
    }
}

} // namespace

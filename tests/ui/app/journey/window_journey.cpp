// The program's ordinary windows as the window manager sees them: their titles exactly as
// written, a settings window that keeps its size, minimized windows that "Open Settings…" brings
// back, and a modal box that keeps the keyboard.
#include "journey.h"

#include "stand_in_window_manager.h"
#include "ui/app/window_controllers.h"
#include "ui/chart/chart_window.h"
#include "ui/x11/x11_connection.h"
#include "xdotool.h"

#include <QAbstractNativeEventFilter>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QWindow>

#include <xcb/xinput.h>

#include <memory>
#include <optional>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

// What the X server holds for a window of ours.
struct ServerSide
{
    QString title; // _NET_WM_NAME
    QList<quint32> sizeHints; // WM_NORMAL_HINTS: flags, x, y, width, height, min and max sizes…
};

ServerSide serverSide(const QWidget *window)
{
    const std::optional<X11::Connection> x11 = X11::qtConnection();
    if (!x11)
        return {};
    const QList<xcb_atom_t> atoms = X11::internAtoms(x11->connection, {"_NET_WM_NAME"});
    const auto id = xcb_window_t(window->winId());
    const auto titleCookie = X11::requestProperty(x11->connection, id, atoms.value(0));
    const auto hintsCookie = X11::requestProperty(x11->connection, id, XCB_ATOM_WM_NORMAL_HINTS);
    const X11::Reply<xcb_get_property_reply_t> title = X11::propertyReply(x11->connection, titleCookie);
    const X11::Reply<xcb_get_property_reply_t> hints = X11::propertyReply(x11->connection, hintsCookie);
    ServerSide side;
    if (title && title->format == 8) {
        side.title = QString::fromUtf8(static_cast<const char *>(xcb_get_property_value(title.get())),
                                       xcb_get_property_value_length(title.get()));
    }
    side.sizeHints = X11::values32(hints.get());
    return side;
}

// The window's own title: nothing appended, such as the program's name.
bool titled(const QWidget *window, const QString &title)
{
    return QTest::qWaitFor([&] { return serverSide(window).title == title; }, 5000);
}

// The time of the first button press on `window` that reaches the program, as the X server
// stamped it.
class PressTime : public QAbstractNativeEventFilter
{
public:
    explicit PressTime(xcb_window_t window) : m_window(window) { qApp->installNativeEventFilter(this); }
    ~PressTime() override { qApp->removeNativeEventFilter(this); }
    Q_DISABLE_COPY_MOVE(PressTime)

    std::optional<xcb_timestamp_t> time() const { return m_time; }

    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        // Qt reads the mouse through XInput 2 where the server has it, else as core events.
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        const uint8_t kind = event->response_type & 0x7f;
        if (kind == XCB_BUTTON_PRESS) {
            const auto *pressed = reinterpret_cast<const xcb_button_press_event_t *>(event);
            take(pressed->event, pressed->time);
        } else if (kind == XCB_GE_GENERIC &&
                   reinterpret_cast<const xcb_ge_generic_event_t *>(event)->event_type == XCB_INPUT_BUTTON_PRESS) {
            const auto *pressed = reinterpret_cast<const xcb_input_button_press_event_t *>(event);
            take(pressed->event, pressed->time);
        }
        return false;
    }

private:
    void take(xcb_window_t window, xcb_timestamp_t time)
    {
        if (window == m_window && !m_time)
            m_time = time;
    }

    xcb_window_t m_window;
    std::optional<xcb_timestamp_t> m_time;
};

} // namespace

TEST_F(Journey, WindowsKeepTheirTitlesAndTheSettingsWindowItsSize)
{
    seedReturningUser();
    launch();
    ASSERT_TRUE(waitForPrice(u"BTC"_s, 61'200, 20s));

    QWidget *settings = openSettings(SettingsTab::Tickers);
    ASSERT_TRUE(settings);
    EXPECT_TRUE(titled(settings, u"Fennerwhisk Settings"_s)) << serverSide(settings).title.toStdString();
    // Not resizable: the window manager is told the least and the largest size are the same.
    constexpr quint32 minSize = 1 << 4;
    constexpr quint32 maxSize = 1 << 5;
    const QList<quint32> hints = serverSide(settings).sizeHints;
    ASSERT_GE(hints.size(), 9);
    EXPECT_EQ(hints[0] & (minSize | maxSize), minSize | maxSize);
    EXPECT_EQ(QSize(int(hints[5]), int(hints[6])), settings->size()) << "least size";
    EXPECT_EQ(QSize(int(hints[7]), int(hints[8])), settings->size()) << "largest size";

    ChartWindowRegistry::shared().present(u"BTC"_s);
    QWidget *chart = ChartWindowRegistry::shared().controller(u"BTC"_s)->window();
    ASSERT_TRUE(chart);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(chart));
    EXPECT_TRUE(titled(chart, u"BTC"_s)) << serverSide(chart).title.toStdString();
}

namespace {

// Minimizes the window as its title bar's button does, through the window manager, and waits
// until it is an icon.
bool iconify(StandInWindowManager &manager, QWidget *window)
{
    window->showMinimized();
    const auto id = xcb_window_t(window->winId());
    return QTest::qWaitFor(
        [&] {
            return manager.state(id) == StandInWindowManager::State::Iconic && !manager.isViewable(id) &&
                window->isMinimized();
        },
        5000);
}

// On screen again, in the program and on the server, with the keyboard.
bool isBack(StandInWindowManager &manager, QWidget *window)
{
    const auto id = xcb_window_t(window->winId());
    return QTest::qWaitFor(
        [&] {
            return manager.state(id) == StandInWindowManager::State::Normal && manager.isViewable(id) &&
                !window->isMinimized() && window->isActiveWindow() && manager.focus() == id;
        },
        5000);
}

// Counts the presses of one key that reach the program, seen before its own filters act on them.
class PressWatch : public QObject
{
public:
    explicit PressWatch(Qt::Key key) : m_key(key) { QCoreApplication::instance()->installEventFilter(this); }
    int count() const { return m_count; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A key press comes to the window, then to its focus widget: counted once, as it comes.
        if (event->type() == QEvent::KeyPress && watched->isWindowType() &&
            static_cast<const QKeyEvent *>(event)->key() == m_key)
            ++m_count;
        return false;
    }

private:
    Qt::Key m_key;
    int m_count = 0;
};

} // namespace

TEST_F(Journey, MinimizedWindowsComeBackThroughOpenSettings)
{
    StandInWindowManager manager(qEnvironmentVariable("DISPLAY"));
    ASSERT_TRUE(manager.isRunning()) << manager.errorString().toStdString();
    seedReturningUser();
    launch();

    QWidget *settings = openSettings(SettingsTab::News);
    ASSERT_TRUE(settings);
    ASSERT_TRUE(QTest::qWaitForWindowActive(settings, 5000));
    ASSERT_TRUE(iconify(manager, settings));
    EXPECT_EQ(openSettings(SettingsTab::News), settings) << "the same window, not a second one";
    EXPECT_TRUE(isBack(manager, settings)) << screenshot(u"settings"_s).toStdString();

    WelcomeWindowController::shared().present();
    QWidget *welcome = WelcomeWindowController::shared().window();
    ASSERT_TRUE(welcome);
    ASSERT_TRUE(QTest::qWaitForWindowActive(welcome, 5000));
    ASSERT_TRUE(iconify(manager, welcome));
    WelcomeWindowController::shared().present();
    EXPECT_TRUE(isBack(manager, welcome)) << screenshot(u"welcome"_s).toStdString();
}

// The settings' About tab with the reset box open over it, under a window manager that gives
// the box the keyboard. The keys go where the X server sends them: to the window that has its
// focus.
class ResetBoxJourney : public Journey
{
protected:
    void TearDown() override
    {
        manager.reset();
        Journey::TearDown();
    }

    void openResetBox()
    {
        manager = std::make_unique<StandInWindowManager>(qEnvironmentVariable("DISPLAY"));
        ASSERT_TRUE(manager->isRunning()) << manager->errorString().toStdString();
        seedReturningUser();
        launch();

        settings = openSettings(SettingsTab::About);
        ASSERT_TRUE(settings);
        ASSERT_TRUE(QTest::qWaitForWindowActive(settings, 5000));
        auto *reset = settings->findChild<QPushButton *>(u"resetButton"_s);
        ASSERT_TRUE(reset);
        click(reset);
        ASSERT_TRUE(waitFor(
            [&] {
                box = settings->findChild<QMessageBox *>(u"resetConfirmation"_s);
                return boxHasTheKeyboard();
            },
            5s));
    }

    bool boxHasTheKeyboard() const
    {
        return box && box->isActiveWindow() && manager->focus() == xcb_window_t(box->winId());
    }

    std::unique_ptr<StandInWindowManager> manager;
    QWidget *settings = nullptr;
    QPointer<QMessageBox> box;
};

TEST_F(ResetBoxJourney, KeepsTheKeyboardWhenTheSettingsAreAskedFor)
{
    if (!Xdotool::installed())
        GTEST_SKIP() << "xdotool is not installed";
    ASSERT_NO_FATAL_FAILURE(openResetBox());

    const PressWatch commas(Qt::Key_Comma);
    Xdotool::run({u"key"_s, u"ctrl+comma"_s});
    ASSERT_TRUE(waitFor([&] { return commas.count() == 1; }, 5s)) << "Ctrl+, never reached the program";
    EXPECT_EQ(QApplication::activeModalWidget(), box.data());
    EXPECT_TRUE(waitFor([&] { return boxHasTheKeyboard(); }, 2s)) << screenshot(u"box"_s).toStdString();

    Xdotool::run({u"key"_s, u"Escape"_s});
    EXPECT_TRUE(waitFor([&] { return box.isNull() || !box->isVisible(); }, 5s))
        << screenshot(u"escape"_s).toStdString();
}

// A click on the settings window behind the reset box: a window manager gives that window the
// keyboard, and the keys then went to a window that drops them. The box takes the keyboard
// back, and Escape answers it.
TEST_F(ResetBoxJourney, AClickOnTheSettingsBehindItLeavesTheKeyboardWithTheBox)
{
    if (!Xdotool::installed())
        GTEST_SKIP() << "xdotool is not installed";
    ASSERT_NO_FATAL_FAILURE(openResetBox());

    bool settingsHadTheKeyboard = false;
    QObject watch;
    QObject::connect(qGuiApp, &QGuiApplication::focusWindowChanged, &watch,
                     [&](const QWindow *window) { settingsHadTheKeyboard |= window == settings->windowHandle(); });
    const auto settingsId = xcb_window_t(settings->winId());
    PressTime press(settingsId);
    Xdotool::clickAt(settings->mapToGlobal(QPoint(12, settings->height() - 12)));
    ASSERT_TRUE(waitFor([&] { return press.time().has_value(); }, 5s)) << "the click never reached the settings window";
    // Then what a click-to-focus window manager does with it, as the stand-in has no focus
    // policy of its own: the window gets the keyboard as of the click's time. (Given "now", the
    // X server would refuse the box's request for the keyboard should the program's newest time
    // be the click's.)
    const std::optional<X11::Connection> x11 = X11::qtConnection();
    ASSERT_TRUE(x11);
    xcb_set_input_focus(x11->connection, XCB_INPUT_FOCUS_PARENT, settingsId, *press.time());
    xcb_flush(x11->connection);
    ASSERT_TRUE(waitFor([&] { return settingsHadTheKeyboard; }, 5s)) << "the settings window never had the keyboard";
    EXPECT_TRUE(waitFor([&] { return boxHasTheKeyboard(); }, 5s)) << screenshot(u"box"_s).toStdString();

    Xdotool::run({u"key"_s, u"Escape"_s});
    EXPECT_TRUE(waitFor([&] { return box.isNull() || !box->isVisible(); }, 5s))
        << screenshot(u"escape"_s).toStdString();
}

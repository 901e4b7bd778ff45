#include "ui/app/window_controllers.h"

#include "ui/settings/settings_window.h"
#include "ui/settings/welcome_sheet.h"

#include <QApplication>
#include <QScreen>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr QSize settingsSize(980, 680);
constexpr QSize welcomeSize(580, 640);
constexpr int settingsBottomMargin = 24;

int openWindows = 0;

// Forgets the window and counts it closed when it goes.
void track(QWidget *window, QPointer<QWidget> &slot)
{
    window->setAttribute(Qt::WA_DeleteOnClose);
    AuxWindowActivation::opened();
    QObject::connect(window, &QObject::destroyed, [] { AuxWindowActivation::closed(); });
    slot = window;
}

void raise(QWidget *window)
{
    window->show();
    window->raise();
    window->activateWindow();
}

// A new window holds a new settings view, which takes any pending tab request.
QWidget *makeSettingsWindow()
{
    auto *window = new QWidget(
        nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint);
    window->setWindowTitle(u"Fennerwhisk Settings"_s);
    window->setObjectName(u"settingsWindow"_s);
    window->setFixedSize(settingsSize);
    auto *layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new SettingsView(window));
    return window;
}

// The sheet's "Get started" closes the window through the controller's reference to it, so a
// window already gone is left alone.
QWidget *makeWelcomeWindow(QPointer<QWidget> &slot)
{
    auto *window = new QWidget(
        nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint);
    window->setWindowTitle(WelcomeModel::title());
    window->setObjectName(u"welcomeWindow"_s);
    window->setFixedSize(welcomeSize);
    auto *layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch(1);
    layout->addWidget(new WelcomeSheet(
                          [&slot] {
                              if (slot)
                                  slot->close();
                          },
                          window),
                      0, Qt::AlignHCenter);
    layout->addStretch(1);
    return window;
}

} // namespace

void AuxWindowActivation::opened()
{
    ++openWindows;
}

void AuxWindowActivation::closed()
{
    openWindows = std::max(openWindows - 1, 0);
}

int AuxWindowActivation::count()
{
    return openWindows;
}

SettingsWindowController &SettingsWindowController::shared()
{
    static SettingsWindowController controller;
    return controller;
}

void SettingsWindowController::present(std::optional<SettingsTab> tab)
{
    if (tab)
        SettingsNavigator::shared().setRequestedTab(tab);
    if (m_window) {
        raise(m_window);
        return;
    }
    QWidget *window = makeSettingsWindow();
    track(window, m_window);
    // Centred, its bottom edge a little above the bottom of the usable area.
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        window->move(area.center().x() - settingsSize.width() / 2,
                     area.bottom() + 1 - settingsBottomMargin - settingsSize.height());
    }
    raise(window);
}

WelcomeWindowController &WelcomeWindowController::shared()
{
    static WelcomeWindowController controller;
    return controller;
}

void WelcomeWindowController::present()
{
    if (m_window) {
        raise(m_window);
        return;
    }
    QWidget *window = makeWelcomeWindow(m_window);
    track(window, m_window);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        window->move(screen->availableGeometry().center() - QPoint(welcomeSize.width() / 2, welcomeSize.height() / 2));
    raise(window);
}

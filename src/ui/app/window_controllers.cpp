#include "ui/app/window_controllers.h"

#include "ui/app/window_placement.h"
#include "ui/settings/settings_window.h"
#include "ui/settings/welcome/welcome_sheet.h"

#include <QApplication>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

constexpr QSize welcomeSize(580, 640);

int openWindows = 0;

// Forgets the window and counts it closed when it goes.
void track(QWidget *window, QPointer<QWidget> &slot)
{
    window->setAttribute(Qt::WA_DeleteOnClose);
    AuxWindowActivation::opened();
    QObject::connect(window, &QObject::destroyed, [] { AuxWindowActivation::closed(); });
    slot = window;
}

// Centred on the screen under the pointer at its full size where that fits, else as large as
// the screen allows: its content scrolls. Either way the size is fixed; these windows are not
// resizable.
void place(QWidget *window, QSize wanted)
{
    const QRect area = WindowPlacement::areaUnderPointer();
    if (area.isEmpty()) {
        window->setFixedSize(wanted);
        return;
    }
    const QRect placed = WindowPlacement::centred(area, wanted);
    window->setFixedSize(placed.size());
    window->move(placed.topLeft());
}

// A modal box that holds the input of `window`: one that blocks the whole program, or one
// that blocks this window alone.
QWidget *boxBlocking(const QWidget *window)
{
    QWidget *box = QApplication::activeModalWidget();
    if (!box || box == window)
        return nullptr;
    if (box->windowModality() == Qt::ApplicationModal)
        return box;
    const QWidget *owner = box->parentWidget();
    return owner && owner->window() == window ? box : nullptr;
}

// Shows the window in front, back from the taskbar if it was minimized: show() alone leaves a
// minimized window minimized.
void bringBack(QWidget *window)
{
    window->show();
    if (window->isMinimized())
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->raise();
}

// The keyboard goes to the window in front of the user, or, while a modal box holds that
// window's input, to the box: a window behind its box would take the keys and drop them.
void raise(QWidget *window)
{
    bringBack(window);
    QWidget *front = window;
    if (QWidget *box = boxBlocking(window)) {
        if (QWidget *owner = box->parentWidget(); owner && owner->window() != window)
            bringBack(owner->window());
        bringBack(box);
        front = box;
    }
    front->activateWindow();
}

// A new window holds a new settings view, which takes any pending tab request.
QWidget *makeSettingsWindow()
{
    auto *window = new QWidget(
        nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint);
    window->setWindowTitle(u"Fennerwhisk Settings"_s);
    window->setObjectName(u"settingsWindow"_s);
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
    auto *layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    // A screen shorter than the sheet scrolls it rather than pushing the title bar off.
    auto *scroll = new QScrollArea(window);
    scroll->setObjectName(u"welcomeScroll"_s);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *page = new QWidget(scroll);
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->addStretch(1);
    column->addWidget(new WelcomeSheet(
                          [&slot] {
                              if (slot)
                                  slot->close();
                          },
                          page),
                      0, Qt::AlignHCenter);
    column->addStretch(1);
    scroll->setWidget(page);
    layout->addWidget(scroll);
    return window;
}

} // namespace

ModalBoxKeyboard::ModalBoxKeyboard(QObject *parent) : QObject(parent)
{
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, &ModalBoxKeyboard::windowActivated);
}

void ModalBoxKeyboard::windowActivated(QWindow *window)
{
    if (!window)
        return;
    const QWidgetList windows = QApplication::topLevelWidgets();
    const auto found = std::find_if(windows.cbegin(), windows.cend(),
                                    [window](const QWidget *widget) { return widget->windowHandle() == window; });
    if (found == windows.cend() || !boxBlocking(*found))
        return;
    // After the activation under way has ended, or the window system would undo this one.
    QMetaObject::invokeMethod(
        this,
        [blocked = QPointer<QWidget>(*found)] {
            if (blocked && boxBlocking(blocked) && QGuiApplication::focusWindow() == blocked->windowHandle())
                raise(blocked);
        },
        Qt::QueuedConnection);
}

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
    place(window, SettingsView::windowSize);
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
    place(window, welcomeSize);
    raise(window);
}

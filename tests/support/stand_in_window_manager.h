#pragma once

#include <QSocketNotifier>
#include <QString>

#include <xcb/xcb.h>

#include <memory>

// The least of a window manager, for tests on a virtual X server that has none: it takes the
// requests that a window manager takes (mapping, moving and stacking a window) and carries them
// out as asked, and it iconifies a window that asks for it (WM_CHANGE_STATE) by unmapping it,
// as the window managers of the desktops do. A map request of an iconified window brings it
// back. Each window's state is kept in its WM_STATE, which the toolkits read. It runs on the
// event loop of the thread that made it, over a connection of its own, and lets go of the
// windows when it goes. No frames, no focus policy: a client gives itself the keyboard.
class StandInWindowManager
{
public:
    enum class State { Withdrawn = 0, Normal = 1, Iconic = 3 };

    // Manages the screen of `display` (":N"); fails when another window manager does.
    explicit StandInWindowManager(const QString &display);
    ~StandInWindowManager();
    StandInWindowManager(const StandInWindowManager &) = delete;
    StandInWindowManager &operator=(const StandInWindowManager &) = delete;

    bool isRunning() const { return m_notifier != nullptr; }
    QString errorString() const { return m_error; }

    // As the server holds them now. Each asks the server and waits for its answer, taking the
    // requests that came meanwhile.
    State state(xcb_window_t window);
    bool isViewable(xcb_window_t window);
    // The window that has the keyboard.
    xcb_window_t focus();

private:
    // Carries out every request that has arrived, those read while waiting for an answer too
    // (the socket has told of those already).
    void handleEvents();
    void setState(xcb_window_t window, State state);

    xcb_connection_t *m_connection = nullptr;
    xcb_window_t m_root = XCB_WINDOW_NONE;
    xcb_atom_t m_wmState = XCB_ATOM_NONE;
    xcb_atom_t m_wmChangeState = XCB_ATOM_NONE;
    std::unique_ptr<QSocketNotifier> m_notifier;
    QString m_error;
};

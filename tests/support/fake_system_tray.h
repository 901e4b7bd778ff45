#pragma once

#include <QList>
#include <QObject>
#include <QSocketNotifier>

#include <xcb/xcb.h>

#include <memory>

// A system tray of the test's own on the X display that DISPLAY names: a window on a
// connection of its own that takes "_NET_SYSTEM_TRAY_S<screen>" and announces itself with a
// MANAGER message, as trays do; it notes each icon that asks to dock. With embedding on it
// also takes the icons in, side by side, and shows them, as a real tray would, so that they
// are drawn.
//
//     FakeSystemTray tray;
//     ASSERT_TRUE(tray.take());
//     ... a program's icons dock: tray.dockRequests()
//     tray.drop(); // the tray's window goes, and the selection with it
class FakeSystemTray final : public QObject
{
    Q_OBJECT

public:
    explicit FakeSystemTray(bool embedding = false, QObject *parent = nullptr);
    ~FakeSystemTray() override;

    bool isConnected() const { return m_connection != nullptr; }
    // Makes the tray's window and takes the selection; false when the display refused.
    bool take();
    // Destroys the tray's window, as a tray that quits does.
    void drop();
    bool owns() const { return m_window != XCB_WINDOW_NONE; }

    // The icon windows that asked to dock, in order, since the last take().
    QList<xcb_window_t> dockRequests() const { return m_docked; }

Q_SIGNALS:
    void dockRequested(xcb_window_t icon);

private:
    void readEvents();
    void embed(xcb_window_t icon);

    xcb_connection_t *m_connection = nullptr;
    xcb_screen_t *m_screen = nullptr;
    std::unique_ptr<QSocketNotifier> m_notifier;
    bool m_embedding;
    xcb_atom_t m_selection = XCB_ATOM_NONE;
    xcb_atom_t m_manager = XCB_ATOM_NONE;
    xcb_atom_t m_opcode = XCB_ATOM_NONE;
    xcb_atom_t m_xembed = XCB_ATOM_NONE;
    xcb_window_t m_window = XCB_WINDOW_NONE;
    QList<xcb_window_t> m_docked;
};

#pragma once

// For the tests against a real X server: a fixture that skips without one, and a second X
// client of the test's own, which plays the other programs and the window manager.
#include "ui/x11/x11_connection.h"

#include <QGuiApplication>
#include <QRect>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

class X11Test : public testing::Test
{
protected:
    void SetUp() override
    {
        if (!X11::qtConnection())
            GTEST_SKIP() << "no X server (is Xvfb installed?)";
    }
};

class X11Client
{
public:
    X11Client();
    ~X11Client();
    X11Client(const X11Client &) = delete;
    X11Client &operator=(const X11Client &) = delete;

    xcb_connection_t *connection() const { return m_connection; }
    xcb_window_t root() const { return m_root; }
    xcb_atom_t atom(const char *name);

    // A mapped top-level window with the given WM_CLASS class.
    xcb_window_t createWindow(const QRect &geometry, const QByteArray &wmClass);
    void setCardinals(xcb_window_t window, const char *property, const QList<quint32> &values);
    void setAtoms(xcb_window_t window, const char *property, const QList<const char *> &atoms);
    void setWindows(xcb_window_t window, const char *property, const QList<xcb_window_t> &windows);

    // Acting as the window manager: the stacking order (bottom first) and the active window.
    void setStacking(const QList<xcb_window_t> &windows) { setWindows(m_root, "_NET_CLIENT_LIST_STACKING", windows); }
    void setActive(xcb_window_t window) { setWindows(m_root, "_NET_ACTIVE_WINDOW", {window}); }

    // Grabs Ctrl+Alt+T as another program would; false when the server refused.
    bool grabHotkey();
    void ungrabHotkey();

    // Waits until the server has handled everything sent so far.
    void sync();

private:
    void changeProperty(xcb_window_t window, const char *property, xcb_atom_t type, const QList<quint32> &values);

    xcb_connection_t *m_connection = nullptr;
    xcb_window_t m_root = XCB_WINDOW_NONE;
    QList<xcb_window_t> m_windows;
};

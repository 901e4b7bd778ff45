#pragma once

#include "core/platform/clock.h"
#include "core/services/fullscreen_detect.h"

#include <QObject>

#include <chrono>
#include <functional>
#include <memory>

// What the full-screen observer looks at: the window manager's account of the desktop.
class WindowList
{
public:
    virtual ~WindowList() = default;

    // What is on screen now; an empty snapshot when nothing can be read.
    virtual FullscreenDetect::Snapshot snapshot() = 0;
    // From now on, calls `changed` from the event loop whenever the current desktop or the
    // active window changes, until the list is destroyed. Called at most once.
    virtual void watch(std::function<void()> changed) = 0;
};

// The window list of an EWMH window manager, read over Qt's X connection. Off X (a Wayland
// session, the offscreen platform) every snapshot is empty and nothing is watched.
class X11WindowList final : public WindowList
{
public:
    X11WindowList();
    ~X11WindowList() override;
    Q_DISABLE_COPY_MOVE(X11WindowList)

    FullscreenDetect::Snapshot snapshot() override;
    void watch(std::function<void()> changed) override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// Whether another program shows a window that covers a whole screen, and whether that
// program is a media player or browser. The application hides its strips over such a window
// according to the full-screen behaviour setting (shouldHidePanels()). Checks every 2 s and
// whenever the current desktop or the active window changes.
class FullscreenObserver : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool anyAppFullscreen READ anyAppFullscreen NOTIFY anyAppFullscreenChanged)
    Q_PROPERTY(bool fullscreenIsMedia READ fullscreenIsMedia NOTIFY fullscreenIsMediaChanged)
public:
    static constexpr std::chrono::milliseconds pollInterval{2000};

    FullscreenObserver(Clock &clock, std::unique_ptr<WindowList> windows, QObject *parent = nullptr);
    ~FullscreenObserver() override;

    // The program's observer over the X window list; created on first use, not started.
    static FullscreenObserver &shared();

    // Checks at once, then watches. Calling it again checks again and restarts the polling
    // rather than adding a second schedule.
    void start();

    // Some other program's window covers a whole screen.
    bool anyAppFullscreen() const { return m_anyAppFullscreen; }
    // The program owning that window, or failing that the active window's, is a media
    // player or browser.
    bool fullscreenIsMedia() const { return m_fullscreenIsMedia; }
    // Whether the strips must be hidden now, under the full-screen behaviour setting.
    bool shouldHidePanels() const;

Q_SIGNALS:
    // Each is emitted only when its value really changes.
    void anyAppFullscreenChanged(bool anyAppFullscreen);
    void fullscreenIsMediaChanged(bool fullscreenIsMedia);
    // Once per check that changed either value, after both have their new values.
    void fullscreenChanged();

private:
    void recheck();
    void recheckSoon();
    void schedulePoll(quint64 generation);

    Clock &m_clock;
    std::unique_ptr<WindowList> m_windows;
    bool m_anyAppFullscreen = false;
    bool m_fullscreenIsMedia = false;
    bool m_watching = false;
    bool m_recheckPending = false;
    Clock::Timer m_poll;
    quint64 m_generation = 0; // a poll of an earlier start() finds it moved on and stops
};

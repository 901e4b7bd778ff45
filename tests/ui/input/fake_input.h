#pragma once

// Stand-ins for the input layer, for tests of whatever drives it: a window list whose
// snapshot the test sets, and a hotkey and a tap that the test presses by hand.
#include "ui/input/four_finger_tap.h"
#include "ui/input/fullscreen_observer.h"
#include "ui/input/global_hotkey.h"

#include <functional>
#include <utility>

class FakeWindowList final : public WindowList
{
public:
    FullscreenDetect::Snapshot current;
    int snapshots = 0; // how often the observer looked

    FullscreenDetect::Snapshot snapshot() override
    {
        ++snapshots;
        return current;
    }
    void watch(std::function<void()> changed) override { m_changed = std::move(changed); }

    bool watched() const { return bool(m_changed); }
    // As when the current desktop or the active window changes.
    void notifyChanged()
    {
        if (m_changed)
            m_changed();
    }

private:
    std::function<void()> m_changed;
};

class FakeGlobalHotkey final : public GlobalHotkey
{
public:
    // The status enable() gives: Registered, or Taken or Unavailable to play those desktops.
    Status statusOnEnable = Status::Registered;
    int enables = 0;
    int disables = 0;

    explicit FakeGlobalHotkey(Action onToggle, QObject *parent = nullptr)
        : GlobalHotkey(std::move(onToggle), parent) { }

    void enable() override
    {
        ++enables;
        setStatus(statusOnEnable);
    }
    void disable() override
    {
        ++disables;
        setStatus(Status::Off);
    }
    // The user presses Ctrl+Alt+T: onToggle runs on a later turn of the event loop, when
    // registered.
    void press()
    {
        if (status() == Status::Registered)
            toggleSoon();
    }
};

class FakeFourFingerTap final : public FourFingerTap
{
public:
    bool touchpadReadable = true; // false plays a user outside the "input" group
    int starts = 0;
    int stops = 0;

    explicit FakeFourFingerTap(QObject *parent = nullptr) : FourFingerTap(parent) { }

    void start() override
    {
        ++starts;
        if (!running() && touchpadReadable)
            setRunning(true);
    }
    void stop() override
    {
        ++stops;
        setRunning(false);
    }
    // The user taps with four fingers: onToggle runs on a later turn of the event loop, when
    // running.
    void tap()
    {
        if (running())
            toggleSoon();
    }
};

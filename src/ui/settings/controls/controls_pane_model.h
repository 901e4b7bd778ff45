#pragma once

#include "ui/input/global_hotkey.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

namespace Prefs {
class Observation;
}

// What the Controls pane shows and does, without widgets: the two input switches (the global
// hotkey and the four-finger tap), the rows that warn when either cannot work, and the pane's
// texts.
//
// The warning rows are worked out whenever the content is built: at construction, after any
// change of either setting and, for the hotkey, when the shell's hotkey reports a new status.
// Turning the tap on (from the pane or from anywhere else) while no touchpad can be read calls
// the platform's access request once; turning it off never does.
class ControlsPaneModel : public QObject
{
    Q_OBJECT

public:
    // The platform answers the pane depends on; tests pass fakes.
    struct Platform
    {
        // The shell's hotkey, whose status tells whether Ctrl+Alt+T could be taken; none when
        // no hotkey has been made (then no conflict is reported).
        QPointer<GlobalHotkey> hotkey;
        // Whether a touchpad that counts four fingers can be read now.
        std::function<bool()> touchpadReadable;
        // Where the user would be asked for access to the touchpads. Linux has no such prompt
        // (access comes with the "input" group), so the program's hook does nothing.
        std::function<void()> requestTouchpadAccess;
    };

    // The program's platform: the hotkey handed in by setShellHotkey(), the touchpads under
    // /dev/input and a request that does nothing.
    static Platform systemPlatform();
    // The shell hands in its hotkey once it has made it, so that the pane can report a clash.
    static void setShellHotkey(GlobalHotkey *hotkey);
    // Whether any event device in `folder` is a touchpad that counts four fingers and can be
    // opened for reading.
    static bool canReadTouchpad(const QString &folder = QStringLiteral("/dev/input"));

    explicit ControlsPaneModel(Platform platform = systemPlatform(), QObject *parent = nullptr);
    ~ControlsPaneModel() override;

    bool hotkeyEnabled() const;
    void setHotkeyEnabled(bool on) const;
    bool fourFingerEnabled() const;
    void setFourFingerEnabled(bool on) const;

    // The warning under the tap switch: the tap is on and no touchpad could be read.
    bool showsTapWarning() const { return m_tapWarning; }
    // The line under the hotkey switch while the hotkey is on but could not be taken; empty
    // when there is nothing to report.
    QString hotkeyProblem() const { return m_hotkeyProblem; }

    static QString keyboardHeader();
    static QString hotkeyTitle();
    static QString hotkeyCaption();
    static QString keyboardFooter();
    static QString trackpadHeader();
    static QString tapTitle();
    static QString tapCaption();
    static QString tapWarning();
    static QString trackpadFooter();
    static QString hotkeyTakenText();
    static QString hotkeyUnavailableText();

Q_SIGNALS:
    // The content was built again: switches, warning rows or texts may differ.
    void changed();

private:
    void rebuild();
    void tapChanged(bool on);

    Platform m_platform;
    bool m_tapWarning = false;
    QString m_hotkeyProblem;
    std::shared_ptr<Prefs::Observation> m_hotkeyObservation;
    std::shared_ptr<Prefs::Observation> m_tapObservation;
};

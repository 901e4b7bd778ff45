#pragma once

#include <QObject>

#include <memory>

// Whether the desktop has a tray to show the pins' icons in, and when that changes: a panel
// that restarts takes its tray away for a while, and a tray started by hand comes and goes.
class TrayPresence : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual bool isAvailable() const = 0;

    // The desktop's. On X11, without a tray reached over D-Bus, it follows the owner of the
    // screen's system tray selection as trays come and go. Elsewhere it is Qt's answer at the
    // time of the call, and stays so.
    static std::unique_ptr<TrayPresence> forDesktop();

Q_SIGNALS:
    // Sent from the event loop, after the change, once per change.
    void availabilityChanged(bool available);
};

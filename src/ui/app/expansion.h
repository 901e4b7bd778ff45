#pragma once

#include <QObject>

// Whether the drop-down panel under the strips is open, on every screen at once, and whether
// it was opened by the hotkey or the tap (then moving the pointer away does not close it).
// One instance, owned by the application delegate and shared by every host panel.
class Expansion : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool expanded READ expanded WRITE setExpanded NOTIFY changed)
    Q_PROPERTY(bool pinned READ pinned WRITE setPinned NOTIFY changed)

public:
    using QObject::QObject;

    bool expanded() const { return m_expanded; }
    bool pinned() const { return m_pinned; }
    void setExpanded(bool expanded);
    void setPinned(bool pinned);

    // Closes a pinned open panel; otherwise opens and pins it.
    void togglePinned();

Q_SIGNALS:
    // Either flag changed.
    void changed();

private:
    bool m_expanded = false;
    bool m_pinned = false;
};

#pragma once

#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QString>

#include <optional>

class QWidget;

// Where a pin's popover hangs: under the pin's tray or bar geometry when known, else at the
// pointer, else at the top right of the available area; always kept on screen.
struct PopoverAnchor
{
    std::optional<QRect> itemGeometry{}; // global, of the clicked item
    std::optional<QPoint> cursor{}; // global pointer position at the click
};

// Owns the one pin popover that can be open at a time.
class PinPopoverController
{
public:
    static PinPopoverController &shared();

    // Opens the popover of `pinKey`, or closes it when it is the one shown (keys compare
    // case-insensitively). Another pin's popover closes first.
    void toggle(const QString &pinKey, const PopoverAnchor &anchor);
    // Closes the open popover, if any, and forgets it.
    void close();

    // The key (as stored) whose popover is open; none when closed.
    std::optional<QString> openPinKey() const;
    // The open popover's window, for tests; null when closed.
    QWidget *popover() const;

private:
    // Called when a popover window closes by itself (a click elsewhere, Escape).
    void popoverDidClose(QWidget *closed);

    std::optional<QString> m_openPinKey;
    QPointer<QWidget> m_popover;
};

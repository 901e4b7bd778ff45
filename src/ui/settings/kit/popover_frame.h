#pragma once

#include <QFrame>

// A small floating panel that opens under a control and closes when the user clicks
// elsewhere or presses Escape (a Qt::Popup frame). Give it a layout and contents, then call
// popup(anchor). It is placed centred under the anchor, above it when there is no room below,
// and kept inside the anchor's screen.
class PopoverFrame : public QFrame
{
    Q_OBJECT

public:
    explicit PopoverFrame(QWidget *parent = nullptr);

    // Sizes the frame to its contents, places it against `anchor` and shows it.
    void popup(QWidget *anchor);

    // Where a popover of `size` goes for an anchor at `anchor` (global coordinates) on a
    // screen whose usable area is `screen`: its top-left corner.
    static QPoint placement(const QRect &anchor, const QSize &size, const QRect &screen);

    static constexpr int gap = 6; // between the anchor and the popover

Q_SIGNALS:
    void closed();

protected:
    void hideEvent(QHideEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
};

#include "ui/menubar/pin_popover_controller.h"

#include "core/menubar/pin_decision.h"
#include "ui/menubar/pin_detail_view.h"

#include <QCoreApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Between the popover and what it hangs from, and from the screen's corner without either.
constexpr int gap = 6;

// Where a popover of `size` goes: centred under the item, else under the pointer, flipping
// above either when there is no room below; without both, in the top right corner of the
// primary screen's available area. Always inside the available area of the screen it is on.
QRect placement(QSize size, const PopoverAnchor &anchor)
{
    const std::optional<QRect> item =
        anchor.itemGeometry && anchor.itemGeometry->isValid() ? anchor.itemGeometry : std::nullopt;
    QScreen *screen = nullptr;
    if (item)
        screen = QGuiApplication::screenAt(item->center());
    else if (anchor.cursor)
        screen = QGuiApplication::screenAt(*anchor.cursor);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(QPoint(0, 0), size);

    QRect frame(QPoint(0, 0), size);
    // Hangs below [top, bottom] at `centreX`, or stands above it when only that fits.
    const auto hang = [&](int centreX, int top, int bottom) {
        frame.moveTopLeft(QPoint(centreX - size.width() / 2, bottom + 1 + gap));
        if (frame.bottom() > area.bottom() && top - gap - size.height() >= area.top())
            frame.moveBottom(top - 1 - gap);
    };
    if (item)
        hang(item->center().x(), item->top(), item->bottom());
    else if (anchor.cursor)
        hang(anchor.cursor->x(), anchor.cursor->y(), anchor.cursor->y());
    else
        frame.moveTopRight(QPoint(area.right() - gap, area.top() + gap));

    frame.moveLeft(std::clamp(frame.left(), area.left(), std::max(area.left(), area.right() + 1 - size.width())));
    frame.moveTop(std::clamp(frame.top(), area.top(), std::max(area.top(), area.bottom() + 1 - size.height())));
    return frame;
}

// The popover window: a frameless popup around one detail view. However it is hidden (a click
// elsewhere, Escape, a close), it says so and goes away; a later opening builds a new one. It
// keeps its place when its content grows or shrinks.
class PopoverFrame final : public QFrame
{
public:
    PopoverFrame(const QString &pinKey, PopoverAnchor anchor, std::function<void(QWidget *)> hidden)
        : QFrame(nullptr, Qt::Popup | Qt::FramelessWindowHint), m_anchor(std::move(anchor)), m_hidden(std::move(hidden))
    {
        setObjectName(u"pinPopover"_s);
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(1, 1, 1, 1);
        layout->setSizeConstraint(QLayout::SetFixedSize);
        layout->addWidget(new PinDetailView(pinKey, this));
        adjustSize();
        setGeometry(placement(size(), m_anchor));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::black);
        painter.setPen(QColor::fromRgbF(1, 1, 1, 0.15f));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }

    void resizeEvent(QResizeEvent *event) override
    {
        QFrame::resizeEvent(event);
        const QRect placed = placement(size(), m_anchor);
        if (placed.topLeft() != pos())
            move(placed.topLeft());
    }

    void hideEvent(QHideEvent *event) override
    {
        QFrame::hideEvent(event);
        if (m_hidden)
            std::exchange(m_hidden, {})(this);
        deleteLater();
    }

private:
    PopoverAnchor m_anchor;
    std::function<void(QWidget *)> m_hidden;
};

} // namespace

PinPopoverController &PinPopoverController::shared()
{
    static PinPopoverController controller;
    return controller;
}

void PinPopoverController::toggle(const QString &pinKey, const PopoverAnchor &anchor)
{
    if (m_openPinKey && PinDecision::foldedKey(*m_openPinKey) == PinDecision::foldedKey(pinKey) && m_popover &&
        m_popover->isVisible()) {
        close();
        return;
    }
    close();

    // The news that a popover closed arrives later, from the event loop, as it does for a
    // popover that closes by itself.
    auto *frame = new PopoverFrame(pinKey, anchor, [this](QWidget *closed) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [this, closed = QPointer<QWidget>(closed)] { popoverDidClose(closed); },
            Qt::QueuedConnection);
    });
    frame->show();
    m_popover = frame;
    m_openPinKey = pinKey;
}

void PinPopoverController::close()
{
    if (m_popover)
        m_popover->close();
    m_popover = nullptr;
    m_openPinKey.reset();
}

std::optional<QString> PinPopoverController::openPinKey() const
{
    return m_openPinKey;
}

QWidget *PinPopoverController::popover() const
{
    return m_popover;
}

void PinPopoverController::popoverDidClose(QWidget *closed)
{
    // The news may come after another pin's popover has opened: it concerns only the popover
    // it names. One that is already gone matches only when nothing is stored either.
    if (closed != m_popover.data())
        return;
    m_popover = nullptr;
    m_openPinKey.reset();
}

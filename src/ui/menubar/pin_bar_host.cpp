/*
 * Shows the pins as buttons in a single window of its own. Creating, retitling or removing an item
 * changes m_buttons or a button's width and then ends in place(), the one spot that sizes,
 * positions, shows or hides the window. Clicks leave through the handler in m_activated, together
 * with the button's place on screen. When the application quits, the window, its layout and the
 * button map are dropped together, and later calls find nothing to act on.
 */
#include "ui/menubar/pin_bar_host.h"

#include "ui/menubar/pin_title.h"
#include "ui/menubar/symbol_icon.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

#include <cmath>

namespace {

// The bar's look: the panel's dark glass with white text.
const QColor barBackground(0, 0, 0, 217);
const QColor labelColor = Qt::white;
constexpr int barHeight = 24;
constexpr qreal cornerRadius = 6;
constexpr int glyphSize = 14;
constexpr int padding = 8;
constexpr int glyphGap = 4;

// One pin: its symbol, when it has one, and its two-run title.
class PinButton final : public QAbstractButton
{
public:
    PinButton(const std::optional<QString> &glyph, QWidget *parent) : QAbstractButton(parent), m_glyph(glyph)
    {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
        // Makes Qt repaint the button as the pointer enters and leaves; paintEvent() relies on
        // that for its highlight.
        setAttribute(Qt::WA_Hover);
    }

    // The width follows the text, so the layout must be told as well as the painter. The bar
    // itself resizes only when place() runs.
    void setParts(const PinDecision::TitleParts &parts)
    {
        m_parts = parts;
        setAccessibleName(PinTitle::text(parts));
        updateGeometry();
        update();
    }

    // Must add up the same steps paintEvent() takes. With a glyph and a title 50.3 wide: 8 + 18 +
    // 50.3 + 8 = 84.3, rounded up to 85 so that the end of the text is not cut.
    QSize sizeHint() const override
    {
        const qreal width = padding + glyphWidth() + (m_parts ? PinTitle::width(*m_parts) : 0) + padding;
        return QSize(int(std::ceil(width)), barHeight);
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        if (isDown() || underMouse()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(255, 255, 255, isDown() ? 56 : 31));
            painter.drawRoundedRect(QRectF(rect()).adjusted(2, 2, -2, -2), 4, 4);
        }
        qreal x = padding;
        if (hasGlyph()) {
            SymbolIcon::paint(painter, QRectF(x, (height() - glyphSize) / 2.0, glyphSize, glyphSize), *m_glyph,
                              labelColor);
            x += glyphSize + glyphGap;
        }
        if (m_parts) {
            const QFontMetricsF metrics(PinTitle::font());
            // Centres the text line in the button: with a font height of 16 and an ascent of 12,
            // the baseline is (24 - 16) / 2 + 12 = 16.
            const qreal baseline = (height() - metrics.height()) / 2 + metrics.ascent();
            PinTitle::paint(painter, QPointF(x, baseline), *m_parts, labelColor);
        }
    }

private:
    // A name SymbolIcon does not know counts as no glyph for both width and painting, so it leaves
    // no empty gap.
    bool hasGlyph() const { return m_glyph && SymbolIcon::isKnown(*m_glyph); }
    qreal glyphWidth() const { return hasGlyph() ? glyphSize + glyphGap : 0; }

    std::optional<QString> m_glyph;
    std::optional<PinDecision::TitleParts> m_parts;
};

class Bar final : public QWidget
{
public:
    Bar()
        : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus)
    {
        // Leaves the corners outside the rounded shape see-through; paintEvent() fills the rest.
        setAttribute(Qt::WA_TranslucentBackground);
        // place() calls show() after each title change, which must not take activation from the
        // window in use.
        setAttribute(Qt::WA_ShowWithoutActivating);
        setWindowTitle(QStringLiteral("Fennerwhisk pins"));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
        painter.fillPath(shape, barBackground);
    }
};

} // namespace

PinBarHost::PinBarHost(QObject *parent) : QObject(parent), m_bar(std::make_unique<Bar>())
{
    m_layout = new QHBoxLayout(m_bar.get());
    m_layout->setContentsMargins(2, 0, 2, 0);
    m_layout->setSpacing(0);
    // Ties the window to the layout's size hint, so it also shrinks when a title gets shorter.
    m_layout->setSizeConstraint(QLayout::SetFixedSize);

    if (QScreen *screen = QGuiApplication::primaryScreen())
        connect(screen, &QScreen::availableGeometryChanged, this, &PinBarHost::place);
    connect(qGuiApp, &QGuiApplication::primaryScreenChanged, this, [this](QScreen *screen) {
        // The primary role can return to a screen connected earlier; UniqueConnection keeps
        // place() from being connected twice. Screens that lose the role stay connected, which
        // only costs an extra place().
        if (screen)
            connect(screen, &QScreen::availableGeometryChanged, this, &PinBarHost::place, Qt::UniqueConnection);
        place();
    });
    // Windows must leave before the application object; a host that lives as long as the
    // program lets its bar go when it quits.
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] {
        // Deleting the bar deletes its buttons and layout too, so the references to them go first.
        m_buttons.clear();
        m_layout = nullptr;
        m_bar.reset();
    });
}

// Defined here because the header only declares QWidget, and deleting m_bar needs the full type.
PinBarHost::~PinBarHost() = default;

void PinBarHost::setActivationHandler(Activated handler)
{
    m_activated = std::move(handler);
}

void PinBarHost::createItem(const QString &itemKey, const std::optional<QString> &glyph, const QString &toolTip)
{
    if (!m_bar)
        return;
    // A key that already has a button gets a new one instead of a second.
    removeItem(itemKey);
    auto *button = new PinButton(glyph, m_bar.get());
    button->setToolTip(toolTip);
    connect(button, &QAbstractButton::clicked, this, [this, itemKey, button] {
        if (!m_activated)
            return;
        PopoverAnchor anchor;
        // Read at the click, since the button moves whenever a title changes width.
        anchor.itemGeometry = QRect(button->mapToGlobal(QPoint(0, 0)), button->size());
        anchor.cursor = QCursor::pos();
        m_activated(itemKey, anchor);
    });
    // Creating C, then B, then A gives A, B, C from left to right.
    m_layout->insertWidget(0, button);
    // A child added to a bar already on screen is shown only when asked.
    button->show();
    m_buttons.insert_or_assign(itemKey, button);
    place();
}

void PinBarHost::setTitle(const QString &itemKey, const PinDecision::TitleParts &parts)
{
    const auto found = m_buttons.find(itemKey);
    if (found == m_buttons.end() || !found->second)
        return;
    // The cast holds because createItem() puts nothing but PinButtons into the map.
    static_cast<PinButton *>(found->second.data())->setParts(parts);
    place();
}

void PinBarHost::removeItem(const QString &itemKey)
{
    const auto found = m_buttons.find(itemKey);
    if (found == m_buttons.end())
        return;
    // Deleted at once rather than later, so the button has left the layout before place() measures
    // the bar.
    delete found->second.data();
    m_buttons.erase(found);
    place();
}

QAbstractButton *PinBarHost::button(const QString &itemKey) const
{
    const auto found = m_buttons.find(itemKey);
    return found == m_buttons.end() ? nullptr : found->second.data();
}

void PinBarHost::place()
{
    if (!m_bar)
        return;
    if (m_buttons.empty()) {
        m_bar->hide();
        return;
    }
    // Applies pending size changes now; otherwise adjustSize() could still use the old widths.
    m_layout->activate();
    m_bar->adjustSize();
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // QRect::right() is the last pixel inside, hence the + 1. With an area from 0 to 1919 and
        // a bar 200 wide, x is 1920 - 4 - 200 = 1716. The right edge stays put and the bar grows
        // to the left.
        m_bar->move(area.right() + 1 - screenMargin - m_bar->width(), area.top() + screenMargin);
    }
    m_bar->show();
}

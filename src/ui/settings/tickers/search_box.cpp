/*
 * Draws a rounded frame around a frameless text field and keeps its ring and magnifier in step
 * with the field's focus. The box takes no focus itself: a press on it goes to the field, and an
 * event filter on the field turns focus events into restyle() and focusChanged. restyle() renews
 * the colours held by the child widgets and then asks for a repaint, while paintEvent() reads
 * focus and palette afresh each time.
 */
#include "ui/settings/tickers/search_box.h"

#include "ui/menubar/symbol_icon.h"
#include "ui/settings/kit/pane_style.h"
#include "ui/settings/settings_glyph.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

constexpr int glyphSize = 15;

// Derived from the window's text colour, so the tint follows a light or a dark palette.
QColor primaryAt(const QPalette &palette, qreal alpha)
{
    QColor color = palette.color(QPalette::WindowText);
    color.setAlphaF(alpha);
    return color;
}

} // namespace

SearchBox::SearchBox(QWidget *parent)
    : QFrame(parent)
    , m_magnifier(new SettingsGlyph(u"magnifyingglass"_s, {}, glyphSize, this))
    , m_field(new QLineEdit(this))
    , m_clear(new QToolButton(this))
{
    setObjectName(u"searchBox"_s);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::IBeamCursor);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(10, 6, 8, 6);
    row->setSpacing(8);
    m_magnifier->setInset(1);
    // A press on the glyph falls through to the box, whose mousePressEvent() then focuses the
    // field.
    m_magnifier->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_magnifier->setAccessibleName(QString());
    row->addWidget(m_magnifier);

    m_field->setObjectName(u"searchField"_s);
    m_field->setFrame(false);
    m_field->setClearButtonEnabled(false);
    // The box draws the field's background.
    QPalette fieldPalette = m_field->palette();
    fieldPalette.setColor(QPalette::Base, Qt::transparent);
    m_field->setPalette(fieldPalette);
    m_field->installEventFilter(this);
    row->addWidget(m_field, 1);

    m_clear->setObjectName(u"clearSearch"_s);
    m_clear->setAutoRaise(true);
    // Clicking the button leaves the keyboard focus where it was, so typing in the field can go
    // on.
    m_clear->setFocusPolicy(Qt::NoFocus);
    m_clear->setCursor(Qt::ArrowCursor);
    m_clear->setIconSize(QSize(glyphSize, glyphSize));
    m_clear->setStyleSheet(u"QToolButton { border: none; padding: 0px; background: transparent; }"_s);
    row->addWidget(m_clear);
    restyle();
}

bool SearchBox::eventFilter(QObject *watched, QEvent *event)
{
    // The focus widget has already changed when these events arrive, so restyle() can rely on
    // hasFocus().
    if (watched == m_field && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        restyle();
        Q_EMIT focusChanged(event->type() == QEvent::FocusIn);
    }
    return QFrame::eventFilter(watched, event);
}

void SearchBox::mousePressEvent(QMouseEvent *event)
{
    m_field->setFocus(Qt::MouseFocusReason);
    event->accept();
}

void SearchBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool focused = m_field->hasFocus();
    QColor ring = focused ? PaneStyle::accentColor(palette()) : primaryAt(palette(), 0.12);
    if (focused)
        ring.setAlphaF(0.65);
    painter.setPen(QPen(ring, focused ? 1.5 : 1.0));
    painter.setBrush(primaryAt(palette(), 0.05));
    // The inset of 1 keeps the ring inside the widget: the 1.5 wide pen reaches 0.75 beyond its
    // path.
    painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 8, 8);
}

void SearchBox::changeEvent(QEvent *event)
{
    QFrame::changeEvent(event);
    // The clear icon is a pixmap with its colour baked in, so a new palette needs a new icon.
    if (event->type() == QEvent::PaletteChange)
        restyle();
}

void SearchBox::restyle()
{
    const bool focused = m_field->hasFocus();
    m_magnifier->setColor(focused ? PaneStyle::accentColor(palette()) : PaneStyle::secondaryTextColor(palette()));
    // The clear glyph in the tertiary colour, drawn at the screen's pixel ratio.
    m_clear->setIcon(QIcon(SymbolIcon::pixmap(u"xmark.circle.fill"_s, glyphSize,
                                              PaneStyle::tertiaryTextColor(palette()), devicePixelRatioF())));
    update();
}

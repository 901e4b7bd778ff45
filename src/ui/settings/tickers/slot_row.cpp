/*
 * Builds one row of the slot list and fills it from a WatchEntry. The constructor makes the child
 * widgets once and connects their clicks; setEntry then changes only texts, icons, colours and
 * visibility, so the same row can be filled again and again. Pin, hide and remove clicks go
 * straight to the model, while colour and holdings clicks are emitted with the row itself, so that
 * the list can hang an editor from it. A drag carries only the row's key and leaves the move to
 * the drop target.
 */
#include "ui/settings/tickers/slot_row.h"

#include "core/settings/slot_color_rules.h"
#include "ui/components/notch_glyph.h"
#include "ui/menubar/symbol_icon.h"
#include "ui/settings/kit/pane_style.h"
#include "ui/settings/tickers/slot_palette_swatch.h"
#include "ui/settings/tickers/tickers_pane_model.h"

#include <QApplication>
#include <QBoxLayout>
#include <QDrag>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// Scales the alpha instead of setting it, so a secondary colour that is already translucent gets
// fainter still: 0.5 becomes 0.3.
QColor tertiary(const QPalette &palette)
{
    QColor color = PaneStyle::secondaryTextColor(palette);
    color.setAlphaF(color.alphaF() * 0.6);
    return color;
}

// The subtitle: one line, shortened in the middle when the row is narrow.
class ElidedLabel : public QLabel
{
public:
    using QLabel::QLabel;

    // The whole text is kept apart because the label's own text is the shortened one. Screen
    // readers get the whole text through the accessible name.
    void setFullText(const QString &text)
    {
        m_full = text;
        setAccessibleName(text);
        elide();
    }
    const QString &fullText() const { return m_full; }
    // A plain label would not shrink below its text; 20 px lets the layout squeeze the subtitle
    // before the buttons.
    QSize minimumSizeHint() const override { return {20, QLabel::minimumSizeHint().height()}; }
    QSize sizeHint() const override
    {
        // Measured from the whole text, not the one on show: otherwise a label once shortened
        // would ask only for its short width and would not grow back when the row widens.
        return {fontMetrics().horizontalAdvance(m_full) + 2, QLabel::sizeHint().height()};
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QLabel::resizeEvent(event);
        elide();
    }

private:
    void elide() { setText(fontMetrics().elidedText(m_full, Qt::ElideMiddle, std::max(width(), 20))); }

    QString m_full;
};

// The handle a row is dragged by. The drag carries the row's key; the list decides where it
// lands.
class DragHandle : public QWidget
{
public:
    // The row is also the parent, so the handle never outlives the pointer it keeps.
    DragHandle(SlotRow *row) : QWidget(row), m_row(row)
    {
        setFixedSize(18, 18);
        setCursor(Qt::OpenHandCursor);
        setToolTip(u"Drag a row to reorder"_s);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        SymbolIcon::paint(painter, QRectF(rect()).adjusted(2, 2, -2, -2), u"line.3.horizontal"_s, tertiary(palette()));
    }
    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton)
            m_pressAt = event->position().toPoint();
    }
    void mouseMoveEvent(QMouseEvent *event) override
    {
        // The distance is the sum of both axes: with a start distance of 10, a move of 6 across
        // and 4 down starts the drag, 6 and 3 does not. It keeps a slightly shaky click from
        // becoming a drag.
        if (!(event->buttons() & Qt::LeftButton) ||
            (event->position().toPoint() - m_pressAt).manhattanLength() < QApplication::startDragDistance())
            return;
        auto *mime = new QMimeData;
        // The drop side decodes the key as UTF-8 and looks up the row's position by it, so both
        // ends must keep the same encoding. The QDrag takes ownership of the mime data.
        mime->setData(SlotRow::mimeType(), m_row->key().toUtf8());
        QDrag drag(this);
        drag.setMimeData(mime);
        drag.setPixmap(m_row->grab());
        // The press point is in the handle's coordinates but the picture shows the whole row, so
        // it is mapped to keep the picture under the cursor where it was grabbed.
        drag.setHotSpot(mapTo(m_row, m_pressAt));
        // Blocks until the row is dropped or the drag is cancelled, so the list handles the drop
        // while this call is still running.
        drag.exec(Qt::MoveAction);
    }

private:
    SlotRow *m_row;
    QPoint m_pressAt;
};

QToolButton *glyphButton(const QString &objectName, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setAutoRaise(true);
    button->setIconSize(QSize(15, 15));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

QIcon notchIcon(const QColor &color, bool hidden)
{
    const QImage image = NotchGlyph::image(QSizeF(15, 11), 2, color, hidden);
    return QIcon(QPixmap::fromImage(image));
}

} // namespace

// The key may be empty: the list makes such a row just to measure the height of a slot kind, then
// deletes it. A row has no content until setEntry is called.
SlotRow::SlotRow(TickersPaneModel &model, QString key, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_key(std::move(key))
    , m_handle(new DragHandle(this))
    , m_kindIcon(new QLabel(this))
    , m_name(new QLabel(this))
    , m_subtitle(new ElidedLabel(this))
    , m_pin(glyphButton(u"pinButton"_s, this))
    , m_colour(new SlotPaletteSwatch(this))
    , m_hide(glyphButton(u"hideButton"_s, this))
    , m_remove(glyphButton(u"removeButton"_s, this))
    , m_holdings(new QPushButton(this))
    , m_holdingsCaption(new QLabel(m_holdings))
{
    setObjectName(u"slotRow"_s);
    m_handle->setObjectName(u"dragHandle"_s);
    m_kindIcon->setObjectName(u"kindIcon"_s);
    m_name->setObjectName(u"slotName"_s);
    m_subtitle->setObjectName(u"slotSubtitle"_s);
    m_colour->setObjectName(u"colourButton"_s);
    m_holdings->setObjectName(u"holdingsButton"_s);
    m_holdingsCaption->setObjectName(u"holdingsCaption"_s);
    // Names come from the user and from servers: never read as markup.
    for (QLabel *label : {m_name, static_cast<QLabel *>(m_subtitle), m_holdingsCaption})
        label->setTextFormat(Qt::PlainText);

    QFont nameFont = font();
    nameFont.setPixelSize(PaneStyle::bodyPixelSize);
    nameFont.setBold(true);
    m_name->setFont(nameFont);
    m_subtitle->setFont(PaneStyle::captionFont());
    // Set here rather than taken from the pane: rows are made as the list scrolls, and a row
    // made then would take the pane's body size where one made with the pane takes the buttons'.
    QFont holdingsFont = font();
    holdingsFont.setPixelSize(PaneStyle::bodyPixelSize - 2);
    m_holdingsCaption->setFont(holdingsFont);
    QPalette secondary = m_subtitle->palette();
    secondary.setColor(QPalette::WindowText, PaneStyle::secondaryTextColor(palette()));
    m_subtitle->setPalette(secondary);
    m_kindIcon->setFixedSize(16, 16);

    m_colour->setToolTip(SlotColorRules::buttonHelp());
    // The remove icon is the same for all slots, so it is set once; the pin and hide icons depend
    // on the slot's state and are set in setEntry.
    m_remove->setIcon(SymbolIcon::icon(u"minus.circle.fill"_s, PaneStyle::errorColor(), 15));
    m_remove->setToolTip(u"Remove from your strip"_s);

    // The holdings button: caption, space, pencil; the whole row is the button.
    m_holdings->setFlat(true);
    m_holdings->setCursor(Qt::PointingHandCursor);
    m_holdings->setStyleSheet(u"QPushButton { text-align: left; padding: 2px 0px; border: none; }"_s);
    auto *holdingsLayout = new QHBoxLayout(m_holdings);
    holdingsLayout->setContentsMargins(0, 0, 0, 0);
    holdingsLayout->setSpacing(5);
    m_holdingsCaption->setAttribute(Qt::WA_TransparentForMouseEvents);
    holdingsLayout->addWidget(m_holdingsCaption);
    holdingsLayout->addStretch(1);
    auto *pencil = new QLabel(m_holdings);
    pencil->setPixmap(SymbolIcon::icon(u"square.and.pencil"_s, tertiary(palette()), 11).pixmap(QSize(11, 11)));
    pencil->setAttribute(Qt::WA_TransparentForMouseEvents);
    holdingsLayout->addWidget(pencil);
    // A push button takes its size from its own text, which is empty here, not from the layout
    // inside it. The height therefore comes from the caption, after its font is set, plus the 2 px
    // padding above and below: a 14 px caption gives 18.
    m_holdings->setMinimumHeight(m_holdingsCaption->sizeHint().height() + 4);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 4, 0, 4);
    column->setSpacing(6);
    auto *line = new QHBoxLayout;
    line->setSpacing(6);
    line->addWidget(m_handle);
    line->addWidget(m_kindIcon);
    line->addWidget(m_name);
    // The only stretching item: the subtitle takes the spare width and gives it up first, which
    // keeps the buttons at the right edge.
    line->addWidget(m_subtitle, 1);
    line->addWidget(m_pin);
    line->addWidget(m_colour);
    line->addWidget(m_hide);
    line->addWidget(m_remove);
    column->addLayout(line);
    column->addWidget(m_holdings);

    // Each action takes a copy: the write it makes shows the row again, replacing m_entry.
    connect(m_pin, &QToolButton::clicked, this, [this] { m_model.togglePin(WatchEntry(m_entry)); });
    connect(m_hide, &QToolButton::clicked, this, [this] { m_model.toggleHidden(WatchEntry(m_entry)); });
    connect(m_remove, &QToolButton::clicked, this, [this] { m_model.removeSlot(WatchEntry(m_entry)); });
    connect(m_colour, &QAbstractButton::clicked, this, [this] { Q_EMIT colourRequested(this); });
    connect(m_holdings, &QPushButton::clicked, this, [this] { Q_EMIT holdingsRequested(this); });
}

// Both ends of the drag use this one type; the list ignores drags that do not carry it.
QString SlotRow::mimeType()
{
    return u"application/x-fennerwhisk-slot-row"_s;
}

// Runs for new rows and for rows already on screen, so each property must be set for both
// outcomes; one set only when true would linger from the entry before.
void SlotRow::setEntry(const WatchEntry &entry)
{
    m_entry = entry;
    // This is the model's key for the slot, not m_key, which the list numbers so that duplicates
    // have rows of their own.
    const QString key = TickersPaneModel::slotKey(entry);
    const bool hidden = m_model.isHidden(key);
    const bool pinned = m_model.isPinned(entry);
    const QColor primary = palette().color(QPalette::WindowText);
    const QColor secondary = PaneStyle::secondaryTextColor(palette());

    // Other kinds, tickers among them, have no glyph; the hidden icon then takes no room and the
    // name moves up to the handle.
    const char *kindGlyph = entry.kind == SlotKind::Weather ? "cloud.sun"
        : entry.kind == SlotKind::Social                    ? "person.2"
        : entry.kind == SlotKind::System                    ? "cpu"
                                                            : nullptr;
    m_kindIcon->setVisible(kindGlyph != nullptr);
    if (kindGlyph)
        m_kindIcon->setPixmap(SymbolIcon::icon(QString::fromLatin1(kindGlyph), secondary, 14).pixmap(QSize(14, 14)));

    m_name->setText(entry.sym);
    // Both colours come from the row's palette, not the label's, so the dimming of a hidden slot
    // does not stick once it is shown again.
    QPalette namePalette = m_name->palette();
    namePalette.setColor(QPalette::WindowText, hidden ? secondary : primary);
    m_name->setPalette(namePalette);
    static_cast<ElidedLabel *>(m_subtitle)->setFullText(TickersPaneModel::subtitle(entry));

    m_pin->setIcon(SymbolIcon::icon(pinned ? u"pin.fill"_s : u"pin"_s, pinned ? primary : secondary, 15));
    m_pin->setToolTip(TickersPaneModel::pinHelp(pinned));
    m_pin->setAccessibleName(pinned ? u"Unpin "_s + entry.sym + u" from the tray"_s
                                    : u"Pin "_s + entry.sym + u" to the tray"_s);

    const bool colourable = entry.kind == SlotKind::Weather || entry.kind == SlotKind::System;
    m_colour->setVisible(colourable);
    // Only the On mode draws chips; any other gives the half-strength outline.
    m_colour->setColors(entry.palette, entry.colorMode == SlotColorMode::On);
    m_colour->setAccessibleName(u"Reading colours for "_s + entry.sym);

    m_hide->setIcon(notchIcon(hidden ? secondary : primary, hidden));
    m_hide->setToolTip(hidden ? u"Hidden from the strip — click to show"_s : u"Shown in the strip — click to hide"_s);
    // The icon shows the present state, while the accessible name says what a click will do.
    m_hide->setAccessibleName(hidden ? u"Show "_s + entry.sym + u" in the strip"_s
                                     : u"Hide "_s + entry.sym + u" from the strip"_s);

    m_remove->setVisible(entry.kind != SlotKind::System);
    m_remove->setAccessibleName(u"Remove "_s + entry.sym);

    // The list measures one row per slot kind and gives that height to all rows of the kind.
    // Whatever changes the height, as this button does, must therefore depend on the kind alone.
    m_holdings->setVisible(entry.kind == SlotKind::Ticker);
    const QString caption = TickersPaneModel::holdingsLabel(entry);
    m_holdingsCaption->setText(caption);
    m_holdings->setAccessibleName(caption);
}

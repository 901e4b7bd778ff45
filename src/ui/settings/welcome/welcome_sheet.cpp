/*
 * Lays out the first-run welcome sheet as one fixed-width column and passes the press of its
 * button on. The constructor builds everything, with the wording from WelcomeModel and the colours
 * worked out from the palette by PaneStyle. A mouse click and the Return and Enter shortcuts all
 * end in the button's clicked signal, which leads to getStarted and from there to the model with
 * the stored callback. The sheet does not close itself: that is left to the callback.
 */
#include "ui/settings/welcome/welcome_sheet.h"

#include "core/services/usage_report.h"
#include "ui/app/support_links.h"
#include "ui/components/app_icon.h"
#include "ui/settings/kit/form_section.h"
#include "ui/settings/kit/pane_style.h"
#include "ui/settings/settings_glyph.h"

#include <QBoxLayout>
#include <QFrame>
#include <QIcon>
#include <QImage>
#include <QKeySequence>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QShortcut>

using namespace Qt::StringLiterals;

namespace {

constexpr int padding = 30;
constexpr int spacing = 20;
constexpr int iconSize = 80;
constexpr qreal iconRadius = 18;
constexpr int boxPadding = 14;
constexpr qreal boxRadius = 10;

// The application's icon with rounded corners, drawn at the screen's resolution.
class RoundedIcon : public QWidget
{
public:
    explicit RoundedIcon(QWidget *parent) : QWidget(parent)
    {
        setFixedSize(iconSize, iconSize);
        // The widget paints only pixels, so assistive tools get their text from here.
        setAccessibleName(WelcomeModel::title());
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const qreal ratio = devicePixelRatioF();
        // Sized in device pixels, while the ratio set next lets the drawing go on in logical
        // units: at a ratio of 2 the canvas holds 160 by 160 pixels and rect() is still 80 by 80.
        QImage canvas(size() * ratio, QImage::Format_ARGB32_Premultiplied);
        canvas.setDevicePixelRatio(ratio);
        // A new QImage starts with undefined pixels, so the corners would show leftovers without
        // this fill.
        canvas.fill(Qt::transparent);
        {
            // The icon through an antialiased rounded mask (a clip path would leave jagged corners).
            QPainter mask(&canvas);
            mask.setRenderHint(QPainter::Antialiasing);
            QPainterPath shape;
            shape.addRoundedRect(QRectF(rect()), iconRadius, iconRadius);
            mask.fillPath(shape, Qt::white);
            // From here on, what is drawn is kept in proportion to the alpha already on the
            // canvas: whole inside the shape, partly along its smoothed edge, not at all in the
            // corners. The shape therefore has to be filled before the mode changes, and its white
            // counts only for being opaque.
            mask.setCompositionMode(QPainter::CompositionMode_SourceIn);
            appIcon().paint(&mask, rect());
        }
        // The mask painter ended with its block, so the canvas is finished before it is drawn to
        // the widget.
        QPainter painter(this);
        painter.drawImage(0, 0, canvas);
    }
};

// A small symbol in the secondary text colour.
SettingsGlyph *glyph(const QString &name, int size, QWidget *parent)
{
    return new SettingsGlyph(name, PaneStyle::secondaryTextColor(parent->palette()), size, parent);
}

// The box around the note on the market data: the window's colour, a faint outline.
class NoteBox : public QFrame
{
public:
    explicit NoteBox(QWidget *parent) : QFrame(parent) { }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor outline = PaneStyle::secondaryTextColor(palette());
        // Scales the colour's own alpha instead of replacing it: 0.6 becomes 0.15.
        outline.setAlphaF(outline.alphaF() * 0.25f);
        painter.setPen(QPen(outline, 1));
        painter.setBrush(palette().color(QPalette::Window));
        // The pen is centred on the path, so the half-unit inset keeps the whole outline inside
        // the widget. For a box 100 wide the path runs from 0.5 to 99.5 and the line covers 0 to
        // 100.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), boxRadius, boxRadius);
    }
};

QLabel *caption(const QString &text, const QString &objectName, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(objectName);
    FormSection::styleAsCaption(label);
    // Lets long text grow downwards, as the sheet's width is fixed.
    label->setWordWrap(true);
    return label;
}

QFont sized(int pixelSize, QFont::Weight weight = QFont::Normal)
{
    // Starts from the application's default font, so the family follows it and only size and
    // weight are set here.
    QFont font;
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

} // namespace

WelcomeSheet::WelcomeSheet(std::function<void()> onDismiss, QWidget *parent)
    : QWidget(parent), m_onDismiss(std::move(onDismiss)), m_button(new QPushButton(WelcomeModel::getStartedTitle()))
{
    setObjectName(u"welcomeSheet"_s);
    setFixedWidth(sheetWidth);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(padding, padding, padding, padding);
    column->setSpacing(spacing);

    // Header: icon, title, tagline.
    auto *header = new QVBoxLayout;
    header->setSpacing(8);
    header->addWidget(new RoundedIcon(this), 0, Qt::AlignHCenter);
    auto *title = new QLabel(WelcomeModel::title(), this);
    title->setObjectName(u"welcomeTitle"_s);
    title->setFont(sized(24, QFont::Bold));
    header->addWidget(title, 0, Qt::AlignHCenter);
    auto *tagline = new QLabel(WelcomeModel::tagline(), this);
    tagline->setObjectName(u"welcomeTagline"_s);
    tagline->setFont(sized(13));
    QPalette secondary = tagline->palette();
    secondary.setColor(QPalette::WindowText, PaneStyle::secondaryTextColor(secondary));
    tagline->setPalette(secondary);
    header->addWidget(tagline, 0, Qt::AlignHCenter);
    column->addLayout(header);

    // A divider with a little room on either side.
    auto *divider = new QFrame(this);
    divider->setFixedHeight(1);
    // The line is nothing but this frame's filled background, so it needs both this flag and the
    // Window colour set below to show.
    divider->setAutoFillBackground(true);
    QPalette line = divider->palette();
    line.setColor(QPalette::Window, PaneStyle::separatorColor(line));
    divider->setPalette(line);
    auto *dividerRow = new QVBoxLayout;
    // These margins add to the column's spacing of 20, which puts the divider 22 from its
    // neighbours.
    dividerRow->setContentsMargins(0, 2, 0, 2);
    dividerRow->addWidget(divider);
    column->addLayout(dividerRow);

    // Where the data comes from.
    auto *box = new NoteBox(this);
    box->setObjectName(u"marketDataBox"_s);
    auto *boxColumn = new QVBoxLayout(box);
    boxColumn->setContentsMargins(boxPadding, boxPadding, boxPadding, boxPadding);
    boxColumn->setSpacing(6);
    auto *boxTitle = new QHBoxLayout;
    boxTitle->setSpacing(6);
    boxTitle->addWidget(glyph(u"antenna.radiowaves.left.and.right"_s, 16, box), 0, Qt::AlignVCenter);
    auto *dataTitle = new QLabel(WelcomeModel::dataTitle(), box);
    dataTitle->setFont(sized(14, QFont::DemiBold));
    boxTitle->addWidget(dataTitle, 0, Qt::AlignVCenter);
    // Takes up the spare width, so the symbol and the title stay together at the start of the row.
    boxTitle->addStretch(1);
    boxColumn->addLayout(boxTitle);
    boxColumn->addWidget(caption(WelcomeModel::dataText(), u"marketDataText"_s, box));
    column->addWidget(box);

    // How to reach Settings.
    auto *tipRow = new QHBoxLayout;
    tipRow->setSpacing(8);
    tipRow->addWidget(glyph(u"info.circle"_s, 14, this), 0, Qt::AlignVCenter);
    tipRow->addWidget(caption(WelcomeModel::tip(), u"welcomeTip"_s, this), 1, Qt::AlignVCenter);
    column->addLayout(tipRow);

    // The notices, then the button.
    auto *closing = new QHBoxLayout;
    closing->setSpacing(12);
    auto *notices = new QVBoxLayout;
    notices->setSpacing(6);
    // Told only where this build has the documents' addresses.
    if (const QString agreement = WelcomeModel::legalText(SupportLinks::terms(), SupportLinks::privacy());
        !agreement.isEmpty()) {
        auto *legal = caption(agreement, u"welcomeLegal"_s, this);
        // The format is set outright instead of being left to Qt's detection. The interaction
        // flags make the links work by mouse and keyboard, and the last call opens them through
        // the desktop, where the label would otherwise only emit a signal.
        legal->setTextFormat(Qt::RichText);
        legal->setTextInteractionFlags(Qt::TextBrowserInteraction);
        legal->setOpenExternalLinks(true);
        notices->addWidget(legal);
    }
    // Told only where this build can send a report at all.
    if (TelemetryReporter::hasEndpoint())
        notices->addWidget(caption(WelcomeModel::usageNotice(), u"welcomeUsageNotice"_s, this));
    // The stretch gives the notices the spare width and keeps the button at the end of the row,
    // even when neither notice was added.
    closing->addLayout(notices, 1);
    // The button was created in the initializer list without a parent; from here on the sheet owns
    // it.
    m_button->setParent(this);
    m_button->setObjectName(u"getStartedButton"_s);
    m_button->setAccessibleName(WelcomeModel::getStartedTitle());
    m_button->setDefault(true);
    m_button->setMinimumHeight(30);
    // The prominent style: the accent colour behind the title.
    QPalette prominent = m_button->palette();
    prominent.setColor(QPalette::Button, PaneStyle::accentColor(prominent));
    prominent.setColor(QPalette::ButtonText, prominent.color(QPalette::HighlightedText));
    m_button->setPalette(prominent);
    closing->addWidget(m_button, 0, Qt::AlignVCenter);
    column->addLayout(closing);

    connect(m_button, &QPushButton::clicked, this, &WelcomeSheet::getStarted);
    // A default button answers these keys by itself only inside a QDialog, so the shortcuts cover
    // other windows. Qt treats the main Return key and the keypad's Enter as two keys. Going
    // through click() keeps one path for all presses and does nothing while the button is
    // disabled.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto *shortcut = new QShortcut(QKeySequence(key), this);
        connect(shortcut, &QShortcut::activated, m_button, &QPushButton::click);
    }
}

void WelcomeSheet::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Done at each show, so a sheet that was hidden and shown again also starts on the button.
    m_button->setFocus(); // Space presses it too
}

void WelcomeSheet::getStarted()
{
    // An empty callback is fine here: the model still records the press and skips the call.
    m_model.getStarted(m_onDismiss);
}

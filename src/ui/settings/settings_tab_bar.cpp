/*
 * Draws a centred row of checkable tab buttons and keeps exactly the current one checked. A click
 * goes through the bar, which first updates the checked states and then emits tabClicked;
 * setCurrentTab() called from elsewhere changes the states without that signal. Each button paints
 * itself from its tab: background, focus ring, icon, then a title shrunk or elided to fit.
 */
#include "ui/settings/settings_tab_bar.h"

#include "ui/settings/kit/pane_style.h"
#include "ui/settings/settings_tab_icons.h"

#include <QHBoxLayout>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace {

constexpr QSize buttonSize(72, 48);
constexpr int glyphSize = 17; // drawn in a box 19 high
constexpr int iconBoxHeight = 19;
constexpr int iconTitleSpacing = 3;
constexpr int titlePixelSize = 12;
// Below this share of the normal size the title is cut with an ellipsis instead of shrinking
// further.
constexpr qreal titleMinimumScale = 0.8;
constexpr qreal cornerRadius = 6;

} // namespace

// The visible titles differ from the enumerators in places: Tickers reads "Strip" and Notch reads
// "Layout". Object names use the raw values instead, so changing a title here leaves them alone.
QString settingsTabTitle(SettingsTab tab)
{
    switch (tab) {
    case SettingsTab::Tickers:
        return u"Strip"_s;
    case SettingsTab::News:
        return u"News"_s;
    case SettingsTab::Text:
        return u"Text"_s;
    case SettingsTab::Motion:
        return u"Motion"_s;
    case SettingsTab::Notch:
        return u"Layout"_s;
    case SettingsTab::Alerts:
        return u"Alerts"_s;
    case SettingsTab::Controls:
        return u"Controls"_s;
    case SettingsTab::Experimental:
        return u"Experimentals"_s;
    case SettingsTab::About:
        return u"About"_s;
    }
    return {};
}

QString settingsTabSymbol(SettingsTab tab)
{
    switch (tab) {
    case SettingsTab::Tickers:
        return u"chart.bar"_s;
    case SettingsTab::News:
        return u"newspaper"_s;
    case SettingsTab::Text:
        return u"textformat"_s;
    case SettingsTab::Motion:
        return u"metronome"_s;
    case SettingsTab::Notch:
        return u"rectangle.split.2x1"_s;
    case SettingsTab::Alerts:
        return u"bell"_s;
    case SettingsTab::Controls:
        return u"keyboard"_s;
    case SettingsTab::Experimental:
        return u"wand.and.stars"_s;
    case SettingsTab::About:
        return u"info.circle"_s;
    }
    return {};
}

SettingsTabButton::SettingsTabButton(SettingsTab tab, QWidget *parent) : QAbstractButton(parent), m_tab(tab)
{
    const QString title = settingsTabTitle(tab);
    setText(title);
    setToolTip(title);
    setAccessibleName(title);
    setObjectName(u"settingsTab-"_s + Prefs::rawValue(tab));
    setCheckable(true);
    // Reached with the Tab key only; a mouse click does not move the focus here.
    setFocusPolicy(Qt::TabFocus);
    setFixedSize(buttonSize);
}

QSize SettingsTabButton::sizeHint() const
{
    return buttonSize;
}

// Shrinks the font in proportion to the overflow. With width 68 a title 80 wide gives 0.85, and 12
// × 0.85 = 10.2 is floored to 10; at the lowest scale, 0.8, the size is 9. Rounding down keeps the
// title from coming out larger than the scale allows.
QFont SettingsTabButton::titleFont(const QFont &base, const QString &title, int width)
{
    QFont font = base;
    font.setPixelSize(titlePixelSize);
    const qreal natural = QFontMetricsF(font).horizontalAdvance(title);
    if (natural > width) {
        const qreal scale = std::max(titleMinimumScale, width / natural);
        font.setPixelSize(std::max(1, int(std::floor(titlePixelSize * scale))));
    }
    return font;
}

void SettingsTabButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette &pal = palette();
    const QColor accent = PaneStyle::accentColor(pal);
    const bool selected = isChecked();
    if (selected) {
        QColor fill = accent;
        fill.setAlphaF(0.15f);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    }
    // The accent is often too dark to read on a dark bar; lighten it there.
    QColor foreground = selected ? accent : pal.color(QPalette::WindowText);
    if (selected && PaneStyle::isDark(pal))
        foreground = accent.lighter(150);
    // Qt sets this attribute on the window once the focus has been moved by keyboard, so the ring
    // stays away for mouse users.
    if (hasFocus() && window()->testAttribute(Qt::WA_KeyboardFocusChange)) {
        QColor ring = accent;
        ring.setAlphaF(0.6f);
        painter.setPen(QPen(ring, 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), cornerRadius, cornerRadius);
    }

    // The 4 taken off here are the 2 left free on either side of titleBox; both must change
    // together.
    const QFont font = titleFont(this->font(), text(), width() - 4);
    const QFontMetrics metrics(font);
    const int contentHeight = iconBoxHeight + iconTitleSpacing + metrics.height();
    // Centres icon and title as one block: with a text height of 14 the block is 36 high, so in a
    // button of 48 it starts at 6 and the glyph at 7.
    const int top = (height() - contentHeight) / 2;
    const QRectF iconBox((width() - glyphSize) / 2.0, top + (iconBoxHeight - glyphSize) / 2.0, glyphSize, glyphSize);
    SettingsTabIcons::paint(painter, iconBox, m_tab, foreground);

    painter.setFont(font);
    painter.setPen(foreground);
    const QRect titleBox(2, top + iconBoxHeight + iconTitleSpacing, width() - 4, metrics.height());
    painter.drawText(titleBox, Qt::AlignCenter, metrics.elidedText(text(), Qt::ElideRight, titleBox.width()));
}

SettingsTabBar::SettingsTabBar(QWidget *parent) : QWidget(parent)
{
    setObjectName(u"settingsTabBar"_s);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(10, 7, 10, 7);
    row->setSpacing(4);
    // This stretch and the one after the loop share the spare width, which keeps the buttons
    // centred.
    row->addStretch(1);
    for (size_t i = 0; i < allSettingsTabs.size(); ++i) {
        auto *button = new SettingsTabButton(allSettingsTabs[i], this);
        m_buttons[i] = button;
        row->addWidget(button, 0, Qt::AlignVCenter);
        connect(button, &QAbstractButton::clicked, this, [this, tab = allSettingsTabs[i]] {
            // A checkable button toggles itself on a click, so clicking the current tab would
            // uncheck it; this sets the states right before listeners hear of the click.
            setCurrentTab(tab);
            Q_EMIT tabClicked(tab);
        });
    }
    row->addStretch(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Has to follow the loop, since it walks all the buttons to check the initial one.
    setCurrentTab(m_current);
}

SettingsTabButton *SettingsTabBar::button(SettingsTab tab) const
{
    for (SettingsTabButton *button : m_buttons) {
        if (button->tab() == tab)
            return button;
    }
    return nullptr;
}

// setChecked() does not emit clicked, so this cannot loop back into the handler above.
void SettingsTabBar::setCurrentTab(SettingsTab tab)
{
    m_current = tab;
    for (SettingsTabButton *button : m_buttons)
        button->setChecked(button->tab() == tab);
}

void SettingsTabBar::paintEvent(QPaintEvent *)
{
    // The bar: a shade apart from the pane below it.
    QPainter painter(this);
    const QPalette &pal = palette();
    const QColor window = pal.color(QPalette::Window);
    // The factors are percentages: 112 brightens a dark window colour by 12 %, 104 darkens a light
    // one slightly.
    painter.fillRect(rect(), PaneStyle::isDark(pal) ? window.lighter(112) : window.darker(104));
}

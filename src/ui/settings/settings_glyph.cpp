/*
 * Shows one symbol in a fixed square by handing the inset rect to SymbolIcon on each paint; the
 * setters store their value and schedule a repaint.
 */
#include "ui/settings/settings_glyph.h"

#include "ui/menubar/symbol_icon.h"

#include <QPainter>

SettingsGlyph::SettingsGlyph(QString name, QColor color, int size, QWidget *parent)
    : QWidget(parent), m_name(std::move(name)), m_color(std::move(color))
{
    setFixedSize(size, size);
    setAttribute(Qt::WA_TranslucentBackground);
}

void SettingsGlyph::setName(const QString &name)
{
    if (name == m_name)
        return;
    m_name = name;
    update();
}

void SettingsGlyph::setColor(const QColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    update();
}

void SettingsGlyph::setInset(qreal inset)
{
    m_inset = inset;
    update();
}

void SettingsGlyph::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // An inset of 3 in a widget of 20 leaves a box of 14.
    SymbolIcon::paint(painter, QRectF(rect()).adjusted(m_inset, m_inset, -m_inset, -m_inset), m_name, m_color);
}

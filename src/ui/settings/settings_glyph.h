#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

// One named symbol of SymbolIcon in one colour, drawn filling the widget (less an optional
// inset on every side) at the screen's resolution. An unknown name draws nothing.
class SettingsGlyph : public QWidget
{
    Q_OBJECT

public:
    SettingsGlyph(QString name, QColor color, int size, QWidget *parent = nullptr);

    const QString &name() const { return m_name; }
    void setName(const QString &name);
    const QColor &color() const { return m_color; }
    void setColor(const QColor &color);
    // Room left clear on every side, in points.
    void setInset(qreal inset);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_name;
    QColor m_color;
    qreal m_inset = 0;
};

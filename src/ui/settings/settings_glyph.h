#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

// The small status symbols of the settings panes, drawn as one-colour vector shapes at any
// scale: "exclamationmark.triangle.fill", "checkmark.circle.fill", "arrow.down.circle.fill" and
// "arrow.counterclockwise". An unknown name draws nothing.
class SettingsGlyph : public QWidget
{
    Q_OBJECT

public:
    SettingsGlyph(QString name, QColor color, int size, QWidget *parent = nullptr);

    const QString &name() const { return m_name; }
    void setName(const QString &name);
    void setColor(const QColor &color);

    static bool isKnown(const QString &name);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_name;
    QColor m_color;
};

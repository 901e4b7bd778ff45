#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QWidget>

class QBoxLayout;
class QTimer;

// The small pieces the Strip pane's search box and result rows are made of.

// One small one-colour symbol. Knows the pins' symbols ("cloud.sun", "person.2" …) and the
// search's own: "magnifyingglass", "xmark.circle.fill", "checkmark".
class GlyphView : public QWidget
{
    Q_OBJECT

public:
    GlyphView(QString name, QColor color, int size, QWidget *parent = nullptr);

    const QString &name() const { return m_name; }
    void setColor(const QColor &color);

    // Draws `name` filling `rect` (kept square, centred) in `color`; an unknown name draws
    // nothing.
    static void paint(QPainter &painter, const QRectF &rect, const QString &name, const QColor &color);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_name;
    QColor m_color;
};

// A small spinning ring for "Searching…" rows; it turns only while shown.
class BusyIndicator : public QWidget
{
    Q_OBJECT

public:
    explicit BusyIndicator(int size = 14, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QTimer *m_timer;
    int m_step = 0;
};

// A result row that takes the click over its whole area: its contents are laid out left to
// right in row() and never take the mouse themselves. It highlights under the pointer and
// when it has keyboard focus; Space clicks it.
class ResultRow : public QAbstractButton
{
    Q_OBJECT

public:
    explicit ResultRow(QWidget *parent = nullptr);

    QBoxLayout *row() const { return m_row; }
    // Adds a widget to the row that lets the clicks through to the row.
    void add(QWidget *widget, int stretch = 0);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QBoxLayout *m_row;
    bool m_hovered = false;
};

#pragma once

#include <QAbstractButton>
#include <QWidget>

class QBoxLayout;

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

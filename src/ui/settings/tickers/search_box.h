#pragma once

#include <QFrame>

class SettingsGlyph;
class QLineEdit;
class QToolButton;

// The search field's rounded box: a magnifier, the field and the clear button. Its ring and
// magnifier turn to the accent colour while the field has the keyboard focus, and a click
// anywhere in the box gives the field the focus.
class SearchBox : public QFrame
{
    Q_OBJECT

public:
    explicit SearchBox(QWidget *parent = nullptr);

    QLineEdit *field() const { return m_field; }
    QToolButton *clearButton() const { return m_clear; }

Q_SIGNALS:
    void focusChanged(bool focused);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void restyle();

    SettingsGlyph *m_magnifier;
    QLineEdit *m_field;
    QToolButton *m_clear;
};

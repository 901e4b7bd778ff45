#pragma once

#include "core/models/layout_operations.h"

#include <QWidget>

class QLabel;
class QPushButton;

// The calibration pad of the Layout pane: four arrow buttons around a target mark, and a status
// line. It takes keyboard focus from a click anywhere on it or from Tab; while it has focus the
// arrow keys nudge (Shift: by 10) and are used up, so no other control sees them. An arrow
// button nudges by exactly 1 pixel and then gives the pad focus. The pad itself only reports:
// nudged() for every button click and arrow key, focusChanged() when it gains or loses focus.
// Object names of the buttons: "raiseStripBottom", "lowerStripBottom", "moveIslandLeft",
// "moveIslandRight"; accessible names are their labels ("Raise strip bottom", …).
class NudgePad : public QWidget
{
    Q_OBJECT

public:
    explicit NudgePad(QWidget *parent = nullptr);

    QPushButton *arrowButton(LayoutOperations::CalibAxis axis, qint64 direction) const;
    QLabel *statusLabel() const { return m_status; }

Q_SIGNALS:
    void nudged(LayoutOperations::CalibAxis axis, qint64 delta);
    void focusChanged(bool focused);

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QPushButton *addArrow(const QString &objectName, const QString &symbol, const QString &label,
                          LayoutOperations::CalibAxis axis, qint64 delta);
    void showFocus();

    QList<QPushButton *> m_arrows;
    QWidget *m_target;
    QLabel *m_status;
};

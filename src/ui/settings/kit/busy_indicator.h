#pragma once

#include <QTimer>
#include <QWidget>

// The panes' small spinning progress indicator: twelve spokes in the text colour, the newest
// bright and the older ones fading, turning a twelfth every frame. It runs only while it is
// shown. With reduced motion the spokes stand still and the wheel pulses its opacity instead.
class BusyIndicator : public QWidget
{
    Q_OBJECT

public:
    explicit BusyIndicator(int size = 16, QWidget *parent = nullptr);

    // Whether its frames are running (only while visible).
    bool isAnimating() const { return m_timer.isActive(); }
    // The frames shown since it was made.
    int frame() const { return m_frame; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QTimer m_timer;
    int m_frame = 0;
    bool m_reduceMotion = false;
};

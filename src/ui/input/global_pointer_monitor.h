#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QPoint>

#include <cstdint>

// Pointer motion and button presses (any button but the wheel's) anywhere on the desktop,
// including over other programs' windows, through XInput2 raw events on the root window. Only selected while something
// watches, so an idle agent receives nothing. Events over the program's own windows are
// reported too; the owner filters them by position.
class GlobalPointerMonitor : public QObject, public QAbstractNativeEventFilter
{
    Q_OBJECT

public:
    explicit GlobalPointerMonitor(QObject *parent = nullptr);
    ~GlobalPointerMonitor() override;

    // False where there is no X connection or no XInput 2.1: then nothing is ever reported.
    bool isAvailable() const { return m_opcode != 0; }

    void setWatchMotion(bool watch);
    void setWatchPresses(bool watch);

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

Q_SIGNALS:
    // Global position in device-independent pixels.
    void moved(QPoint position);
    void pressed(QPoint position);

private:
    void select();

    std::uint8_t m_opcode = 0;
    bool m_motion = false;
    bool m_presses = false;
};

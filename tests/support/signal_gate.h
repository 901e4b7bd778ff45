#pragma once

#include <QObject>

// A signal a test fires by hand, to release a coroutine waiting on it. (QObject's own
// notification signals are private signals, which coroutine waits mishandle.)
class SignalGate : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    void open() { Q_EMIT opened(); }
Q_SIGNALS:
    void opened();
};

#pragma once

#include <QObject>

class QSocketNotifier;

// Turns SIGTERM, SIGINT and SIGHUP (session end, Ctrl+C) into an orderly quit through the
// event loop, so the shutdown steps run and the settings are written out. The handler only
// writes a byte to a pipe; the event loop reads it. Until the event loop has begun, a signal
// ends the program as it would without the handler: start-up held up for ever still ends.
class QuitOnSignals : public QObject
{
    Q_OBJECT

public:
    explicit QuitOnSignals(QObject *parent = nullptr);
    ~QuitOnSignals() override;

private:
    QSocketNotifier *m_notifier = nullptr;
};

#pragma once

#include <QObject>

class QSocketNotifier;

// Turns SIGTERM, SIGINT and SIGHUP (session end, Ctrl+C) into an orderly quit through the
// event loop, so the shutdown steps run and the settings are written out. The handler only
// writes a byte to a pipe; the event loop reads it. A signal that comes before the event loop
// runs is taken up by it as it starts; should start-up be held (in a call that never returns)
// for 3 s more, the first such signal ends the program as it would without the handler, however
// many follow. Uses SIGALRM.
class QuitOnSignals : public QObject
{
    Q_OBJECT

public:
    explicit QuitOnSignals(QObject *parent = nullptr);
    ~QuitOnSignals() override;

private:
    QSocketNotifier *m_notifier = nullptr;
};

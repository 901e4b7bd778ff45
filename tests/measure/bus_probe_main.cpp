// Calls on the agent's session-bus object for scripts/measure-agent, from one connection that
// lives as long as the probe: starting a bus client for every call costs far more than the
// agent takes to answer, and on a busy machine it was that start that was measured.
//
// usage: fennerwhisk-bus-probe T0
// One call every 50 ms after the previous answer, each waited for up to 60 s; one line per
// call, "sent-at latency answered" in ms, sent-at counted from T0 (ms since 1970), answered
// 1 or 0. Runs until it is killed.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDateTime>
#include <QThread>

#include <cstdio>

using namespace Qt::StringLiterals;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    bool valid = false;
    const qint64 t0 = argc == 2 ? QByteArray(argv[1]).toLongLong(&valid) : 0;
    if (!valid) {
        std::fprintf(stderr, "usage: fennerwhisk-bus-probe T0\n");
        return 2;
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        std::fprintf(stderr, "no session bus: %s\n", qPrintable(bus.lastError().message()));
        return 1;
    }
    const QDBusMessage call =
        QDBusMessage::createMethodCall(u"com.caldrumwerk.fennerwhisk"_s, u"/com/caldrumwerk/fennerwhisk"_s,
                                       u"org.freedesktop.DBus.Introspectable"_s, u"Introspect"_s);
    for (;;) {
        const qint64 sent = QDateTime::currentMSecsSinceEpoch();
        const QDBusMessage reply = bus.call(call, QDBus::Block, 60'000);
        const qint64 latency = QDateTime::currentMSecsSinceEpoch() - sent;
        const bool answered = reply.type() == QDBusMessage::ReplyMessage;
        std::printf("%lld %lld %d\n", static_cast<long long>(sent - t0), static_cast<long long>(latency),
                    answered ? 1 : 0);
        std::fflush(stdout);
        QThread::msleep(50);
    }
}

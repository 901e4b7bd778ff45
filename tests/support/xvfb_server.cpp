/*
 * Starts Xvfb in the constructor and blocks until it has reported its display number, then ends it
 * in the destructor. m_display is set only as the last step, so each earlier return leaves
 * isRunning() false with the reason in m_error.
 */
#include "xvfb_server.h"

#include <QDeadlineTimer>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

XvfbServer::XvfbServer(QSize screen)
{
    const QString program = QStandardPaths::findExecutable(u"Xvfb"_s);
    if (program.isEmpty()) {
        m_error = u"Xvfb is not installed"_s;
        return;
    }
    // -displayfd makes the server take the first free display number and write it, with a
    // newline, to the given descriptor once it accepts connections: here its standard output.
    m_server.setProcessChannelMode(QProcess::SeparateChannels);
    m_server.setStandardErrorFile(QProcess::nullDevice());
    m_server.start(program,
                   {u"-displayfd"_s, u"1"_s, u"-screen"_s, u"0"_s,
                    QString::number(screen.width()) + u'x' + QString::number(screen.height()) + u"x24"_s,
                    u"-nolisten"_s, u"tcp"_s, u"-noreset"_s});
    if (!m_server.waitForStarted(10000)) {
        m_error = u"Xvfb did not start: "_s + m_server.errorString();
        return;
    }
    QByteArray output;
    const QDeadlineTimer deadline(20000);
    // The number may come in pieces, so reading goes on to the newline; the server's death or 20
    // seconds without one end the loop.
    while (!output.contains('\n') && !deadline.hasExpired() && m_server.state() == QProcess::Running) {
        m_server.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
        output += m_server.readAllStandardOutput();
    }
    bool ok = false;
    const int number = output.trimmed().toInt(&ok);
    // Empty output does not convert, so a silent server lands here, whether dead or still running.
    if (!ok) {
        m_error = u"Xvfb did not report a display number"_s;
        m_server.kill();
        m_server.waitForFinished(5000);
        return;
    }
    m_display = u':' + QString::number(number);
}

XvfbServer::~XvfbServer()
{
    if (m_server.state() == QProcess::NotRunning)
        return;
    m_server.terminate();
    // SIGTERM comes first, to let the server clean up after itself; SIGKILL follows if it is still
    // there after 5 seconds.
    if (!m_server.waitForFinished(5000)) {
        m_server.kill();
        m_server.waitForFinished(5000);
    }
}

#pragma once

#include <QProcess>
#include <QSize>
#include <QString>

// A virtual X server of the test's own: Xvfb on a display number that the server picks
// itself among the free ones, without TCP, stopped when this object goes. For tests that
// need a real X server:
//
//     XvfbServer xvfb;
//     if (!xvfb.isRunning())
//         ... skip: xvfb.errorString() says why
//     qputenv("DISPLAY", xvfb.display().toLocal8Bit());
class XvfbServer
{
public:
    explicit XvfbServer(QSize screen = QSize(1920, 1080));
    ~XvfbServer();
    XvfbServer(const XvfbServer &) = delete;
    XvfbServer &operator=(const XvfbServer &) = delete;

    bool isRunning() const { return !m_display.isEmpty(); }
    QString errorString() const { return m_error; }
    // ":N", the value for DISPLAY; empty when not running.
    QString display() const { return m_display; }

private:
    QProcess m_server;
    QString m_display;
    QString m_error;
};

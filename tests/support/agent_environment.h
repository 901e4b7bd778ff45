#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

#include <utility>

// The environment the real program runs in under a test: the test's own X server and session
// bus, private home and XDG folders under `home`, and every proxy pointing at a closed local
// port, so nothing it requests leaves the machine.
inline QProcessEnvironment agentEnvironment(const QString &display, const QString &busAddress,
                                            const QTemporaryDir &home)
{
    using namespace Qt::StringLiterals;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"DISPLAY"_s, display);
    environment.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
    environment.remove(u"WAYLAND_DISPLAY"_s);
    environment.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, busAddress);
    // The program is stopped with requests still in flight on purpose; its leak check at exit
    // belongs to the unit tests.
    environment.insert(u"ASAN_OPTIONS"_s, environment.value(u"ASAN_OPTIONS"_s) + u":detect_leaks=0"_s);
    for (const auto &[variable, folder] : {std::pair{"XDG_CONFIG_HOME", "config"},
                                           {"XDG_DATA_HOME", "data"},
                                           {"XDG_CACHE_HOME", "cache"},
                                           {"XDG_STATE_HOME", "state"}})
        environment.insert(QString::fromLatin1(variable), home.filePath(QString::fromLatin1(folder)));
    environment.insert(u"HOME"_s, home.path());
    for (const QString &variable :
         {u"http_proxy"_s, u"https_proxy"_s, u"HTTP_PROXY"_s, u"HTTPS_PROXY"_s, u"all_proxy"_s, u"ALL_PROXY"_s})
        environment.insert(variable, u"http://127.0.0.1:9"_s);
    environment.remove(u"no_proxy"_s);
    environment.remove(u"NO_PROXY"_s);
    return environment;
}

// The real program on a virtual X server: it maps one panel at the top centre, takes no focus,
// hands a second launch over to the first, and quits cleanly on SIGTERM, at once even while a
// host name lookup hangs or an HTTP transfer waits for ever.
#include "core/platform/property_list.h"
#include "core/services/login_item.h"

#include "agent_environment.h"
#include "file_bytes.h"
#include "flood_server.h"
#include "held_fifo.h"
#include "loopback_tls.h"
#include "private_network.h"
#include "private_session_bus.h"
#include "thread_probe.h"
#include "xvfb_server.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

// The program runs in a network of its own, where a test can stand in for the name server.
[[maybe_unused]] const bool privateNetwork = PrivateNetwork::enter();

namespace {

struct Window
{
    QString id;
    QRect frame;
};

QString run(const QString &program, const QStringList &arguments, const QProcessEnvironment &environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    process.waitForFinished(10'000);
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

// Top-level windows titled exactly `title`, with their frames, as xwininfo lists them.
QList<Window> windowsTitled(const QString &title, const QProcessEnvironment &environment)
{
    static const QRegularExpression line(uR"re(^\s*(0x[0-9a-f]+) "([^"]*)".*\s(\d+)x(\d+)\+(-?\d+)\+(-?\d+)\s)re"_s);
    QList<Window> windows;
    const QString tree = run(u"xwininfo"_s, {u"-root"_s, u"-children"_s}, environment);
    for (const QString &text : tree.split(u'\n')) {
        const auto match = line.match(text + u' ');
        // Qt's hidden 1×1 helper windows carry the program's name too.
        if (match.hasMatch() && match.captured(2) == title && match.captured(3).toInt() > 1) {
            windows.append({match.captured(1),
                            QRect(match.captured(5).toInt(), match.captured(6).toInt(), match.captured(3).toInt(),
                                  match.captured(4).toInt())});
        }
    }
    return windows;
}

// The whole virtual screen, read straight from the X server.
QImage grabRoot(const QString &display)
{
    xcb_connection_t *connection = xcb_connect(display.toLocal8Bit().constData(), nullptr);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return {};
    }
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const std::unique_ptr<xcb_get_image_reply_t, decltype(&std::free)> image(
        xcb_get_image_reply(connection,
                            xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, 0, 0,
                                          screen->width_in_pixels, screen->height_in_pixels, ~0u),
                            nullptr),
        &std::free);
    QImage result;
    if (image && image->depth == 24) {
        result = QImage(xcb_get_image_data(image.get()), screen->width_in_pixels, screen->height_in_pixels,
                        QImage::Format_RGB32)
                     .copy();
    }
    xcb_disconnect(connection);
    return result;
}

// A desktop-like grey instead of the black of a bare X server, so a screenshot shows the
// island and the strips against something.
void paintRoot(const QString &display)
{
    xcb_connection_t *connection = xcb_connect(display.toLocal8Bit().constData(), nullptr);
    if (!xcb_connection_has_error(connection)) {
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
        const std::uint32_t grey = 0x3b4252;
        xcb_change_window_attributes(connection, screen->root, XCB_CW_BACK_PIXEL, &grey);
        xcb_clear_area(connection, 0, screen->root, 0, 0, 0, 0);
        xcb_flush(connection);
    }
    xcb_disconnect(connection);
}

class AgentOnXvfb : public testing::Test
{
protected:
    void SetUp() override
    {
        if (!xvfb.isRunning())
            GTEST_SKIP() << "no virtual X server: " << xvfb.errorString().toStdString();
        ASSERT_TRUE(bus.isRunning()) << bus.errorString().toStdString();
        environment = agentEnvironment(xvfb.display(), bus.address(), home);
        paintRoot(xvfb.display());
        agent.setProcessEnvironment(environment);
        agent.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    }

    void TearDown() override
    {
        if (agent.state() != QProcess::NotRunning) {
            agent.terminate();
            if (!agent.waitForFinished(10'000))
                agent.kill();
        }
    }

    QTemporaryDir home;
    XvfbServer xvfb;
    PrivateSessionBus bus;
    QProcessEnvironment environment;
    QProcess agent;
};

TEST_F(AgentOnXvfb, MapsOnePanelAtTheTopCentreAndQuitsOnTerm)
{
    agent.setProcessChannelMode(QProcess::SeparateChannels);
    agent.start(QStringLiteral(FENNERWHISK_BINARY), {});
    ASSERT_TRUE(agent.waitForStarted());
    QList<Window> panels;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            panels = windowsTitled(u"Fennerwhisk"_s, environment);
            return !panels.isEmpty();
        },
        20'000))
        << "no panel was mapped";
    ASSERT_EQ(panels.size(), 1);
    // A third of the 1920-pixel screen, centred, as tall as the simulated island.
    EXPECT_EQ(panels.first().frame, QRect(643, 0, 634, 32));

    // Placed by the program, never focused or managed by a window manager.
    const QString info = run(u"xwininfo"_s, {u"-id"_s, panels.first().id}, environment);
    EXPECT_TRUE(info.contains(u"Override Redirect State: yes"_s)) << info.toStdString();

    if (const QByteArray path = qgetenv("FENNERWHISK_SCREENSHOT"); !path.isEmpty())
        grabRoot(xvfb.display()).save(QString::fromLocal8Bit(path));

    agent.terminate();
    ASSERT_TRUE(agent.waitForFinished(10'000));
    EXPECT_EQ(agent.exitStatus(), QProcess::NormalExit) << "SIGTERM did not end the event loop";
    EXPECT_EQ(agent.exitCode(), 0);
    // Nothing is torn down out of order on the way out, though the requests it made (all
    // refused by the closed proxy) may still be ending on the transfer thread.
    const QString log = QString::fromLocal8Bit(agent.readAllStandardError());
    EXPECT_FALSE(log.contains(u"QObject::connect"_s)) << log.toStdString();
}

TEST_F(AgentOnXvfb, SecondLaunchHandsOverAndExits)
{
    agent.start(QStringLiteral(FENNERWHISK_BINARY), {});
    ASSERT_TRUE(agent.waitForStarted());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !windowsTitled(u"Fennerwhisk"_s, environment).isEmpty(); }, 20'000));

    QProcess second;
    second.setProcessEnvironment(environment);
    second.setProcessChannelMode(QProcess::MergedChannels);
    second.start(QStringLiteral(FENNERWHISK_BINARY), {});
    ASSERT_TRUE(second.waitForFinished(15'000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(second.readAll().contains("handing over to the running instance"));
    EXPECT_EQ(agent.state(), QProcess::Running);
    EXPECT_EQ(windowsTitled(u"Fennerwhisk"_s, environment).size(), 1) << "the second launch made a panel";
}

// A plain window of the test's own under the strip row, reporting the clicks it receives.
class WindowBelow
{
public:
    WindowBelow(const QString &display, QRect frame)
        : m_connection(xcb_connect(display.toLocal8Bit().constData(), nullptr))
    {
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        m_window = xcb_generate_id(m_connection);
        const std::uint32_t values[] = {screen->white_pixel, 1, XCB_EVENT_MASK_BUTTON_PRESS};
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, screen->root, qint16(frame.x()),
                          qint16(frame.y()), quint16(frame.width()), quint16(frame.height()), 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                          XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
        xcb_map_window(m_connection, m_window);
        xcb_flush(m_connection);
    }
    ~WindowBelow() { xcb_disconnect(m_connection); }

    // Whether a button press arrived within a moment.
    bool wasClicked()
    {
        bool clicked = false;
        (void)QTest::qWaitFor(
            [&] {
                while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
                    clicked = clicked || (event->response_type & 0x7f) == XCB_BUTTON_PRESS;
                    std::free(event);
                }
                return clicked;
            },
            2'000);
        return clicked;
    }

private:
    xcb_connection_t *m_connection;
    xcb_window_t m_window = 0;
};

TEST_F(AgentOnXvfb, ClicksInTheHousingGapReachTheWindowBelow)
{
    WindowBelow below(xvfb.display(), QRect(600, 0, 720, 60));
    // A 320-point housing between two 800-point top areas: the row is 634 wide, the gap 800…1120.
    environment.insert(u"FENNERWHISK_SIMULATE_HOUSING"_s, u"32,800,800"_s);
    agent.setProcessEnvironment(environment);
    agent.start(QStringLiteral(FENNERWHISK_BINARY), {});
    ASSERT_TRUE(agent.waitForStarted());
    QList<Window> panels;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            panels = windowsTitled(u"Fennerwhisk"_s, environment);
            return !panels.isEmpty();
        },
        20'000));
    EXPECT_EQ(panels.first().frame, QRect(643, 0, 634, 33));
    QTest::qWait(300);

    run(u"xdotool"_s, {u"mousemove"_s, u"700"_s, u"10"_s, u"click"_s, u"3"_s, u"key"_s, u"Escape"_s}, environment);
    EXPECT_FALSE(below.wasClicked()) << "a click on a strip went through the panel";
    run(u"xdotool"_s, {u"mousemove"_s, u"960"_s, u"10"_s, u"click"_s, u"1"_s}, environment);
    EXPECT_TRUE(below.wasClicked()) << "the housing gap swallowed the click";
}

void removeProxies(QProcessEnvironment &environment)
{
    for (const QString &variable :
         {u"http_proxy"_s, u"https_proxy"_s, u"HTTP_PROXY"_s, u"HTTPS_PROXY"_s, u"all_proxy"_s, u"ALL_PROXY"_s})
        environment.remove(variable);
}

// SIGTERM ends the program in an orderly way within `bound`.
void expectQuitWithin(QProcess &agent, std::chrono::milliseconds bound)
{
    QElapsedTimer sinceTerm;
    sinceTerm.start();
    agent.terminate();
    ASSERT_TRUE(agent.waitForFinished(30'000));
    const qint64 quitMs = sinceTerm.elapsed();
    std::cout << "[ measured ] ended " << quitMs << " ms after SIGTERM\n";
    EXPECT_LT(quitMs, bound.count()) << "the program ended " << quitMs << " ms after SIGTERM";
    EXPECT_EQ(agent.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(agent.exitCode(), 0);
}

// A quit that is meant to be quick.
void expectQuitWithinASecond(QProcess &agent)
{
    expectQuitWithin(agent, std::chrono::seconds(1));
}

// Starts the program, waits for its panel and quits it: what is tested is that it came up and
// that nothing holds the quit, not how soon it ends on a loaded machine. What it logged.
QString startAndQuit(QProcess &agent, const QProcessEnvironment &environment)
{
    agent.setProcessChannelMode(QProcess::SeparateChannels);
    agent.start(QStringLiteral(FENNERWHISK_BINARY), {});
    EXPECT_TRUE(agent.waitForStarted());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !windowsTitled(u"Fennerwhisk"_s, environment).isEmpty(); }, 20'000))
        << "no panel was mapped";
    expectQuitWithin(agent, std::chrono::seconds(10));
    return QString::fromLocal8Bit(agent.readAllStandardError());
}

// The quit wrote the program's settings, whole: a cut file holds "<plist" too, so it is read as
// the program reads it.
void expectSettingsWritten(const QTemporaryDir &home)
{
    QFile settings(home.filePath(u"config/fennerwhisk/com.caldrumwerk.fennerwhisk.plist"_s));
    ASSERT_TRUE(settings.open(QIODevice::ReadOnly)) << "no settings were written";
    const PropertyList::ParseResult stored = PropertyList::parse(settings.readAll());
    EXPECT_TRUE(stored.value) << "the settings file is not whole: " << stored.error.toStdString();
}

// libcurl opens the key log SSLKEYLOGFILE names as it starts: a FIFO there would hold the
// program before its first window for ever. It is dropped with one line; the program comes up
// and quits as ever.
TEST_F(AgentOnXvfb, StartsWithAKeyLogThatIsAFifo)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QByteArray fifo = QFile::encodeName(folder.filePath(u"keys"_s));
    ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
    const auto releaseFifo = qScopeGuard([&] {
        if (const int writer = ::open(fifo.constData(), O_WRONLY | O_NONBLOCK); writer >= 0)
            ::close(writer);
    });
    environment.insert(u"SSLKEYLOGFILE"_s, QFile::decodeName(fifo));
    agent.setProcessEnvironment(environment);
    const QString log = startAndQuit(agent, environment);
    EXPECT_EQ(log.count(u"SSLKEYLOGFILE"_s), 1) << log.toStdString();
    EXPECT_TRUE(log.contains(u"SSLKEYLOGFILE "_s + QFile::decodeName(fifo) +
                             u" is not a regular file; no TLS keys are logged"_s))
        << log.toStdString();
}

// A FIFO where one of the program's files belongs would hold it before its first window for
// ever, were it opened to read as it starts. None is: the program comes up and quits as
// ever. The files it reads (its settings, the crash marker, the desktop's motion settings) it
// says once it did not read; the marker of this run takes the place of the old one until the
// quit removes it, and the login item's entry is registered in place of what is no entry; the
// companion's file, which is only written when a setting it holds changes, is left alone.
TEST_F(AgentOnXvfb, StartsWithFifosWhereItsFilesBelong)
{
    enum class After { Fifo, Gone, OurEntry };
    struct Place
    {
        QString path;
        QString line; // said once of it; none: nothing names it
        After after; // what is at the path once the program has quit
    };
    const QString marker = home.filePath(u"state/fennerwhisk/running.json"_s);
    const QString kdeGlobals = home.filePath(u"config/kdeglobals"_s);
    const QString settings = home.filePath(u"config/fennerwhisk/com.caldrumwerk.fennerwhisk.plist"_s);
    const QList<Place> places = {
        {marker, u"running marker "_s + marker + u" not read: it is not a regular file"_s, After::Gone},
        {kdeGlobals, u"KDE settings "_s + kdeGlobals + u" not read: it is not a regular file"_s, After::Fifo},
        {settings, u"Suite file "_s + settings + u" cannot be opened (it is not a regular file)"_s, After::Fifo},
        {home.filePath(u"config/autostart/com.caldrumwerk.fennerwhisk.desktop"_s),
         u"registered login item (status now enabled)"_s, After::OurEntry},
        {home.filePath(u"data/quorvel/notch-config.json"_s), {}, After::Fifo},
    };
    std::vector<std::unique_ptr<HeldFifo>> fifos;
    for (const Place &place : places) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(place.path).absolutePath()));
        fifos.push_back(std::make_unique<HeldFifo>(place.path));
        ASSERT_TRUE(fifos.back()->isValid()) << place.path.toStdString();
    }
    const QString log = startAndQuit(agent, environment);
    const QByteArray ourEntry =
        LoginItem::desktopEntry(QFileInfo(QStringLiteral(FENNERWHISK_BINARY)).canonicalFilePath());
    for (const Place &place : places) {
        SCOPED_TRACE(place.path.toStdString());
        if (place.line.isEmpty())
            EXPECT_EQ(log.count(place.path), 0) << log.toStdString();
        else
            EXPECT_EQ(log.count(place.line), 1) << log.toStdString();
        struct stat info = {};
        const bool exists = ::stat(QFile::encodeName(place.path).constData(), &info) == 0;
        switch (place.after) {
        case After::Fifo:
            EXPECT_TRUE(exists && S_ISFIFO(info.st_mode)) << "the FIFO was replaced";
            break;
        case After::Gone:
            EXPECT_FALSE(exists);
            break;
        case After::OurEntry:
            EXPECT_TRUE(exists && S_ISREG(info.st_mode)) << "no entry took the FIFO's place";
            EXPECT_EQ(readFile(place.path), ourEntry);
            break;
        }
    }
}

// Without a session bus a lock file in the runtime folder keeps a second start out. A FIFO in its
// place would hold the program before its first window for ever, were it read: it is stale, and
// the program says so once, takes the lock over, comes up and quits as ever.
TEST_F(AgentOnXvfb, StartsWithoutASessionBusOverAFifoForItsLock)
{
    const QString runtime = home.filePath(u"runtime"_s);
    ASSERT_TRUE(QDir().mkpath(runtime));
    ASSERT_TRUE(
        QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    const QString lockPath = runtime + u"/fennerwhisk.lock"_s;
    HeldFifo lock(lockPath);
    ASSERT_TRUE(lock.isValid());
    environment.insert(u"XDG_RUNTIME_DIR"_s, runtime);
    environment.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, u"unix:path="_s + home.filePath(u"no-bus"_s));
    agent.setProcessEnvironment(environment);
    const QString log = startAndQuit(agent, environment);
    EXPECT_EQ(log.count(u"lock file"_s), 1) << log.toStdString();
    EXPECT_TRUE(log.contains(u"stale lock file "_s + lockPath + u" taken over: it is not a regular file"_s))
        << log.toStdString();
}

// A name server that never answers holds up the stream's host lookup, which nothing can cancel
// and Qt's teardown waits for: the program still ends soon after SIGTERM, its settings
// written. The scripted agent sends the stream to a name nothing else asks for, and every HTTP
// request to a closed port on loopback.
TEST_F(AgentOnXvfb, QuitsAtOnceWhileTheStreamsLookupHangs)
{
    if (!PrivateNetwork::entered())
        GTEST_SKIP() << "no private network namespace here";
    SilentNameServer nameServer;
    ASSERT_TRUE(nameServer.isListening());
    removeProxies(environment);
    environment.insert(u"FENNERWHISK_SCRIPTED_HTTP"_s, u"http://127.0.0.1:9"_s);
    environment.insert(u"FENNERWHISK_SCRIPTED_STREAM"_s, u"wss://mids.silent.test/ws"_s);
    agent.setProcessEnvironment(environment);
    agent.start(QStringLiteral(FENNERWHISK_SCRIPTED_AGENT), {});
    ASSERT_TRUE(agent.waitForStarted());
    ASSERT_TRUE(QTest::qWaitFor([&] { return nameServer.names().contains(u"mids.silent.test"_s); }, 20'000))
        << "the stream never looked its host up";

    // Ended in an orderly way, not held by the lookup: generous, as a loaded machine is slow
    // with any quit.
    expectQuitWithin(agent, std::chrono::seconds(10));
    expectSettingsWritten(home);
}

// A server that answers the stream's upgrade with bytes that never end a line holds the
// opening until its deadline; meanwhile the program stays idle and a quit is as quick as ever.
TEST_F(AgentOnXvfb, QuitsAtOnceWhileTheStreamsOpeningIsFlooded)
{
    FloodServer endless("HTTP/1.1 101 ", QByteArray(16 * 1024, 'a'), std::nullopt, LoopbackTls::serverConfiguration());
    QUrl stream = endless.url(u"/ws"_s);
    stream.setScheme(u"wss"_s);
    removeProxies(environment);
    environment.remove(u"SSL_CERT_DIR"_s);
    environment.insert(u"SSL_CERT_FILE"_s, LoopbackTls::authorityPath());
    environment.insert(u"FENNERWHISK_SCRIPTED_HTTP"_s, u"http://127.0.0.1:9"_s);
    environment.insert(u"FENNERWHISK_SCRIPTED_STREAM"_s, stream.toString());
    agent.setProcessEnvironment(environment);
    agent.start(QStringLiteral(FENNERWHISK_SCRIPTED_AGENT), {});
    ASSERT_TRUE(agent.waitForStarted());
    ASSERT_TRUE(QTest::qWaitFor([&] { return endless.bytesSent() > 64 * 1024; }, 20'000))
        << "the stream's upgrade was never answered";
    // Well into the attempt, and before its 15-second deadline.
    QTest::qWait(8'000);
    // Of all that was sent, the opening took little off the wire: what the kernel queues and a
    // read buffer's worth.
    EXPECT_LT(endless.bytesSent(), 16 * 1024 * 1024);

    expectQuitWithinASecond(agent);
}

// Whatever libcurl is doing, a quit ends the program, its settings written. Here
// the HTTP transfer thread waits for ever in open(): OpenSSL looks the server's authority up in
// the certificate folder, where a FIFO stands under its name, as a file on a hung network mount
// would. After main returns, the thread's end waits for it; the watchdog ends the program with
// its exit code.
TEST_F(AgentOnXvfb, QuitsAtOnceWhileATransferWaitsOnACertificate)
{
    QTemporaryDir authorities;
    ASSERT_TRUE(authorities.isValid());
    const QByteArray fifo = QFile::encodeName(authorities.filePath(LoopbackTls::authorityHashedName()));
    ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
    // Lets the thread go should the program outlive the test.
    const auto releaseFifo = qScopeGuard([&] {
        if (const int writer = ::open(fifo.constData(), O_WRONLY | O_NONBLOCK); writer >= 0)
            ::close(writer);
    });
    TlsPageServer server;
    // The only request that gets past the closed proxy is the loopback server's.
    environment.insert(u"no_proxy"_s, u"127.0.0.1"_s);
    // A bundle without the authority, so the folder is searched for it.
    environment.insert(u"SSL_CERT_FILE"_s, LoopbackTls::serverCertificatePath());
    environment.insert(u"SSL_CERT_DIR"_s, authorities.path());
    environment.insert(u"FENNERWHISK_SCRIPTED_HTTP"_s, server.url().toString());
    environment.insert(u"FENNERWHISK_SCRIPTED_STREAM"_s, u"ws://127.0.0.1:9/ws"_s);
    agent.setProcessEnvironment(environment);
    agent.start(QStringLiteral(FENNERWHISK_SCRIPTED_AGENT), {});
    ASSERT_TRUE(agent.waitForStarted());
    ASSERT_TRUE(QTest::qWaitFor([&] { return ThreadProbe::isOpening(agent.processId(), u"http-transfer"_s); }, 20'000))
        << "the transfer thread never waited in open()";

    // The quit can only end through the exit watchdog, after its grace period: what is tested
    // is that it ends, with its code and its settings, not how soon.
    expectQuitWithin(agent, std::chrono::seconds(10));
    expectSettingsWritten(home);
}

} // namespace

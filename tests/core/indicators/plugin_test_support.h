#pragma once

// Plug-in folders in a temporary plug-ins directory, candles, runners and a log catcher,
// shared by the plug-in tests.
#include "core/indicators/plugins/plugin_in_process_runner.h"
#include "core/indicators/plugins/plugin_loader.h"
#include "core/indicators/plugins/plugin_process_runner.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

// Candles with distinct columns: close i + 1, open i + 0.5, high i + 2, low i, volume 10 i,
// a minute apart from 1 700 000 000 s.
inline QList<Candle> pluginCandles(qsizetype count)
{
    QList<Candle> candles;
    candles.reserve(count);
    const QDateTime start = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
    for (qsizetype i = 0; i < count; ++i) {
        const double x = double(i);
        candles.append(Candle{start.addSecs(60 * i), x + 0.5, x + 2, x, x + 1, 10 * x});
    }
    return candles;
}

// The time limit of a run whose point is not the limit: one a well-behaved script keeps on the
// most loaded machine, so that only the tests of the limit itself are at the mercy of the
// program's half second. A run still ends as soon as its script does.
inline constexpr std::chrono::milliseconds generousLimit{std::chrono::seconds(30)};

inline PluginRunnerPtr inProcessRunner()
{
    return std::make_shared<InProcessPluginRunner>();
}

inline QString helperPath()
{
    return QString::fromUtf8(FENNERWHISK_PLUGIN_RUNNER);
}

// One helper runner for the whole test process, with a loaded spare helper whenever the
// caller asks for one, so timings measure the run and not the loading of a cold helper.
inline std::shared_ptr<const ProcessPluginRunner> warmHelperRunner()
{
    static const auto runner = std::make_shared<const ProcessPluginRunner>(helperPath());
    EXPECT_TRUE(runner->waitForSpare(std::chrono::seconds(10)));
    return runner;
}

inline PluginManifest scriptManifest(const QString &id, const QString &kind = QStringLiteral("overlay"))
{
    return PluginManifest{id, QStringLiteral("Test ") + id, kind, std::nullopt, std::nullopt};
}

// Writes `bytes` to `path`, creating the folders on the way.
inline void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(bytes);
}

// A fresh plug-ins folder that PluginLoader uses for the test's lifetime.
class PluginFolderTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_root.isValid());
        PluginLoader::directoryOverride = m_root.filePath(QStringLiteral("indicators"));
    }
    void TearDown() override { PluginLoader::directoryOverride.reset(); }

    QString pluginsDir() const { return m_root.filePath(QStringLiteral("indicators")); }
    // A folder outside the plug-ins folder, for sources to import.
    QString scratch(const QString &name) const { return m_root.filePath(QStringLiteral("scratch/") + name); }

    // A plug-in folder at `folder` with a manifest and, when `script` is given, a script.
    static void
    makePlugin(const QString &folder, const QByteArray &manifest,
               const QString &scriptName = QStringLiteral("indicator.js"),
               const QByteArray &script = QByteArrayLiteral("function compute(c, p) { return {series: []}; }"))
    {
        writeFile(QDir(folder).filePath(QStringLiteral("manifest.json")), manifest);
        if (!script.isNull())
            writeFile(QDir(folder).filePath(scriptName), script);
    }

    static QByteArray manifestJson(const QString &id, const QString &extra = {})
    {
        return QStringLiteral(R"({"id":"%1","name":"Plugin %1","kind":"overlay"%2})").arg(id, extra).toUtf8();
    }

private:
    QTemporaryDir m_root;
};

// Collects the messages of the "plugins" log category while it lives.
class PluginLogCatcher
{
public:
    PluginLogCatcher()
    {
        current() = this;
        m_previous = qInstallMessageHandler(&PluginLogCatcher::handle);
    }
    ~PluginLogCatcher()
    {
        qInstallMessageHandler(m_previous);
        current() = nullptr;
    }
    PluginLogCatcher(const PluginLogCatcher &) = delete;
    PluginLogCatcher &operator=(const PluginLogCatcher &) = delete;

    QStringList messages() const
    {
        const QMutexLocker lock(&m_mutex);
        return m_messages;
    }

private:
    static PluginLogCatcher *&current()
    {
        static PluginLogCatcher *catcher = nullptr;
        return catcher;
    }
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        PluginLogCatcher *catcher = current();
        if (!catcher || qstrcmp(context.category, "com.caldrumwerk.fennerwhisk.plugins") != 0 || type == QtDebugMsg)
            return;
        const QMutexLocker lock(&catcher->m_mutex);
        catcher->m_messages.append(message);
    }

    mutable QMutex m_mutex;
    QStringList m_messages;
    QtMessageHandler m_previous = nullptr;
};

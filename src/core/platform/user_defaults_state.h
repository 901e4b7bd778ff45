#pragma once

#include "core/platform/user_defaults.h"

#include "core/platform/log.h"
#include "core/platform/outage_log.h"

#include <QHash>
#include <QMutex>
#include <QString>
#include <QVariantMap>

#include <algorithm>
#include <atomic>
#include <memory>
#include <optional>
#include <vector>

// What a suite holds in memory, shared by every handle to it. Private to the defaults
// database: user_defaults.cpp keeps the values, the observers and the registry of open suites,
// user_defaults_load.cpp reads the file, user_defaults_save.cpp writes it, and
// user_defaults_saver.cpp decides when.
struct UserDefaults::State : std::enable_shared_from_this<UserDefaults::State>
{
    struct ObserverRecord
    {
        ObserverRecord(ObserverId id_, ObserveOptions options_, Observer callback_)
            : id(id_), options(options_), callback(std::move(callback_))
        { }
        const ObserverId id;
        const ObserveOptions options;
        const Observer callback;
        std::atomic<bool> removed{false};
    };
    using ObserverList = std::vector<std::shared_ptr<ObserverRecord>>;

    State(QString name, QString path) : suiteName(std::move(name)), filePath(std::move(path)) { }

    // Every suite open in this process, for the flush at quit.
    static std::vector<std::shared_ptr<State>> openStates();

    const QString suiteName;
    const QString filePath;

    // Guards everything below it. Never held while calling an observer or writing the file.
    mutable QMutex mutex;
    QVariantMap stored;
    QVariantMap registered;
    bool dirty = false; // stored differs from the file
    bool writeScheduled = false; // the saver will flush this state
    bool writable = true; // false while a file we could not read stays in place
    std::optional<SettingsTrouble> loadTrouble;
    std::optional<SettingsTrouble> saveTrouble;
    QHash<QString, ObserverList> observers;
    QHash<ObserverId, QString> observedKeys;

    // Orders file writes: a snapshot is taken and written while it is held. Taken before
    // `mutex`, never the other way round.
    QMutex saveMutex;
    // Failed writes that the retry keeps meeting; `saveMutex` held.
    OutageLog writeOutage{Log::prefs(), QtWarningMsg};

    QVariant effective(const QString &key) const // `mutex` held
    {
        const auto it = stored.constFind(key);
        return it != stored.cend() ? *it : registered.value(key);
    }

    ObserverList observersOf(const QString &key, std::optional<ObserveOption> having = {}) const // `mutex` held
    {
        ObserverList list = observers.value(key);
        if (having)
            std::erase_if(list, [&](const auto &record) { return !record->options.testFlag(*having); });
        return list;
    }

    // Reads the file into `stored`, or records why it could not.
    void load();
    void keepInPlace(const QString &problem);
    void setAside(SettingsTrouble::Kind kind, const QString &problem);
    // Tells of a value that cannot be stored; the key keeps its value.
    void refuse(const QString &key, const QVariant &value);
    // Writes pending changes; false when the file could not be written.
    bool save();
    // What kept the file from being written, if anything, and the log's words for it.
    struct WriteFailure
    {
        SettingsTrouble trouble;
        QString message;
    };
    std::optional<WriteFailure> writeFile(const QVariantMap &values) const;
};

// Writing a suite's file, and telling what kept it from being written.

#include "core/platform/user_defaults_state.h"

#include "core/platform/log.h"
#include "core/platform/number_format.h"
#include "core/platform/property_list.h"
#include "core/platform/user_defaults_saver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

using namespace Qt::StringLiterals;

// A value that no settings file can hold is not stored, and the key keeps the value it had:
// removing it instead would throw away what the user had for the sake of a change that could
// never be saved.
void UserDefaults::State::refuse(const QString &key, const QVariant &value)
{
    const QString name = PropertyList::representable(key);
    qCWarning(Log::prefs).noquote() << u"A value of type %1 for key \"%2\" cannot be stored in a property list; "
                                       "the key keeps its value"_s.arg(QString::fromLatin1(value.metaType().name()),
                                                                       name);
    const SettingsTrouble trouble{SettingsTrouble::Kind::Unstorable, filePath, {}, name};
    {
        QMutexLocker lock(&mutex);
        if (!saveTrouble)
            saveTrouble = trouble;
    }
    if (auto *saver = UserDefaultsSaver::instance())
        emit saver->saveFailed(filePath, trouble);
}

bool UserDefaults::State::save()
{
    QMutexLocker saveLock(&saveMutex);
    QVariantMap snapshot;
    {
        QMutexLocker lock(&mutex);
        if (!dirty)
            return true;
        if (!writable)
            return false;
        snapshot = stored;
        dirty = false;
    }
    const auto failure = writeFile(snapshot);
    if (failure) {
        QMutexLocker lock(&mutex);
        dirty = true;
        if (!saveTrouble)
            saveTrouble = failure->trouble;
    }
    // A file that cannot be written fails again at every retry, for as long as the folder stays
    // read-only or the disk full: the log says so as that begins and once more as a write
    // succeeds. Other failures come only with a change, and each is told.
    const bool retry = failure && failure->trouble.kind == SettingsTrouble::Kind::NotSaved;
    if (!failure)
        writeOutage.succeeded(u"Suite file %1 is written again"_s.arg(filePath));
    else if (retry)
        writeOutage.failed(failure->message);
    else
        qCWarning(Log::prefs).noquote() << failure->message;
    if (auto *saver = UserDefaultsSaver::instance()) {
        if (!failure) {
            emit saver->saved(filePath);
        } else {
            emit saver->saveFailed(filePath, failure->trouble);
            // A file that could not be written may be writable in a while (space freed, a
            // folder put right). Settings too large for a file wait for a change instead.
            if (retry)
                saver->retryLater(weak_from_this());
        }
    }
    return !failure;
}

std::optional<UserDefaults::State::WriteFailure> UserDefaults::State::writeFile(const QVariantMap &values) const
{
    const auto failed = [this](SettingsTrouble::Kind kind, const QString &problem, const QString &message) {
        return std::optional(WriteFailure{SettingsTrouble{kind, filePath, {}, problem}, message});
    };
    const auto bytes = PropertyList::serialize(values);
    if (!bytes)
        return failed(SettingsTrouble::Kind::Unstorable, {},
                      u"Suite %1 holds a value that cannot be written"_s.arg(suiteName));
    // What is written must be read at the next start: a larger file would be set aside then.
    if (bytes->size() > UserDefaults::maxFileSize) {
        return failed(SettingsTrouble::Kind::TooLargeToSave, {},
                      u"Suite %1 would take %2 bytes, more than the %3 that are read; the file keeps its earlier "
                      "contents"_s.arg(suiteName, NumberFormat::integer(bytes->size()),
                                       NumberFormat::integer(UserDefaults::maxFileSize)));
    }
    const QString folder = QFileInfo(filePath).absolutePath();
    if (!QDir().mkpath(folder)) {
        return failed(SettingsTrouble::Kind::NotSaved, u"its folder cannot be created"_s,
                      u"Cannot create the folder %1 for suite %2; the changes stay in memory"_s.arg(folder, suiteName));
    }
    QSaveFile file(filePath);
    // Flush and check before committing: Qt 6.4's commit() reports success after a failed
    // buffered write (file too large, disk full) and puts the truncated file in place.
    // Leaving without commit() discards the temporary file.
    if (!file.open(QIODevice::WriteOnly) || file.write(*bytes) != bytes->size() || !file.flush() ||
        file.error() != QFileDevice::NoError || !file.commit()) {
        QString problem = file.errorString();
        // A short write sets no system error: Qt then has only its generic words, and a short
        // write is nearly always a full disk or a quota.
        if (problem == QFile().errorString())
            problem = u"the disk may be full"_s;
        return failed(SettingsTrouble::Kind::NotSaved, problem,
                      u"Cannot write suite file %1 (%2); the changes stay in memory"_s.arg(filePath, problem));
    }
    return std::nullopt;
}

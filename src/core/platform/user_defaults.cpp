#include "core/platform/user_defaults.h"

#include "core/platform/log.h"
#include "core/platform/number_format.h"
#include "core/platform/property_list.h"
#include "core/platform/user_defaults_saver.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringList>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <fcntl.h>
#include <limits>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace Qt::StringLiterals;

// ---------------------------------------------------------------------------------------------
// Plist helpers

namespace Plist {

namespace {

constexpr double twoTo63 = 9223372036854775808.0;
constexpr double twoTo64 = 18446744073709551616.0;

bool isSignedInteger(int type)
{
    return type == QMetaType::Int || type == QMetaType::Short || type == QMetaType::Char || type == QMetaType::SChar ||
        type == QMetaType::Long || type == QMetaType::LongLong;
}

bool isUnsignedInteger(int type)
{
    return type == QMetaType::UInt || type == QMetaType::UShort || type == QMetaType::UChar ||
        type == QMetaType::ULong || type == QMetaType::ULongLong;
}

bool isReal(int type)
{
    return type == QMetaType::Double || type == QMetaType::Float;
}

std::optional<qint64> realToInteger(double value)
{
    if (!std::isfinite(value) || value != std::trunc(value) || value < -twoTo63 || value >= twoTo63)
        return std::nullopt;
    return static_cast<qint64>(value);
}

// `depth` is the nesting level a container would have in the suite file, whose root is 1.
QVariant normalizedAt(const QVariant &value, int depth)
{
    const int type = value.typeId();
    if (type == QMetaType::Bool)
        return QVariant(value.toBool());
    if (isSignedInteger(type))
        return QVariant(qint64(value.toLongLong()));
    if (isUnsignedInteger(type)) {
        const quint64 number = value.toULongLong();
        return number > quint64(std::numeric_limits<qint64>::max()) ? QVariant() : QVariant(qint64(number));
    }
    if (isReal(type))
        return QVariant(type == QMetaType::Float ? double(value.toFloat()) : value.toDouble());
    switch (type) {
    case QMetaType::QString:
        return PropertyList::isRepresentable(value.toString()) ? QVariant(value.toString()) : QVariant();
    case QMetaType::QByteArray:
        return QVariant(value.toByteArray());
    case QMetaType::QDateTime: {
        const QDateTime utc = value.toDateTime().toUTC();
        const int year = utc.isValid() ? utc.date().year() : 0;
        return year >= 1 && year <= 9999 ? QVariant(utc) : QVariant();
    }
    case QMetaType::QStringList:
    case QMetaType::QVariantList: {
        if (depth > PropertyList::maxDepth)
            return {};
        QVariantList list;
        const QVariantList source = value.toList();
        list.reserve(source.size());
        for (const QVariant &element : source) {
            QVariant normal = normalizedAt(element, depth + 1);
            if (!normal.isValid())
                return {};
            list.append(std::move(normal));
        }
        return QVariant(std::move(list));
    }
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash: {
        if (depth > PropertyList::maxDepth)
            return {};
        QVariantMap map;
        const auto insert = [&](const QString &key, const QVariant &element) {
            if (!PropertyList::isRepresentable(key))
                return false;
            QVariant normal = normalizedAt(element, depth + 1);
            map.insert(key, normal);
            return normal.isValid();
        };
        if (type == QMetaType::QVariantMap) {
            const QVariantMap source = value.toMap();
            for (auto it = source.cbegin(); it != source.cend(); ++it)
                if (!insert(it.key(), it.value()))
                    return {};
        } else {
            const QVariantHash source = value.toHash();
            for (auto it = source.cbegin(); it != source.cend(); ++it)
                if (!insert(it.key(), it.value()))
                    return {};
        }
        return QVariant(std::move(map));
    }
    default:
        return {};
    }
}

} // namespace

QVariant normalized(const QVariant &value)
{
    return normalizedAt(value, 2); // a value of a suite sits in the root dictionary
}

std::optional<bool> toBool(const QVariant &value)
{
    const int type = value.typeId();
    if (type == QMetaType::Bool)
        return value.toBool();
    std::optional<double> number; // integers and reals alike: only exactly 0 and 1 convert
    if (isReal(type))
        number = toReal(value);
    else if (auto integer = toInteger(value))
        number = double(*integer);
    if (number && (*number == 0 || *number == 1))
        return *number == 1;
    return std::nullopt;
}

std::optional<qint64> toInteger(const QVariant &value)
{
    const int type = value.typeId();
    if (type == QMetaType::Bool)
        return value.toBool() ? 1 : 0;
    if (isSignedInteger(type))
        return value.toLongLong();
    if (isUnsignedInteger(type)) {
        const quint64 number = value.toULongLong();
        if (number > quint64(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return qint64(number);
    }
    if (isReal(type))
        return realToInteger(type == QMetaType::Float ? double(value.toFloat()) : value.toDouble());
    return std::nullopt;
}

std::optional<double> toReal(const QVariant &value)
{
    const int type = value.typeId();
    if (type == QMetaType::Bool)
        return value.toBool() ? 1.0 : 0.0;
    if (type == QMetaType::Float)
        return double(value.toFloat());
    if (type == QMetaType::Double)
        return value.toDouble();
    if (isSignedInteger(type)) {
        const qint64 number = value.toLongLong();
        const double real = double(number);
        if (real >= twoTo63 || static_cast<qint64>(real) != number) // only INT64_MAX rounds up to 2^63
            return std::nullopt;
        return real;
    }
    if (isUnsignedInteger(type)) {
        const quint64 number = value.toULongLong();
        const double real = double(number);
        if (real >= twoTo64 || static_cast<quint64>(real) != number)
            return std::nullopt;
        return real;
    }
    return std::nullopt;
}

} // namespace Plist

// ---------------------------------------------------------------------------------------------
// Suite state

namespace {

struct ObserverRecord
{
    ObserverRecord(UserDefaults::ObserverId id_, ObserveOptions options_, UserDefaults::Observer callback_)
        : id(id_), options(options_), callback(std::move(callback_))
    { }
    const UserDefaults::ObserverId id;
    const ObserveOptions options;
    const UserDefaults::Observer callback;
    std::atomic<bool> removed{false};
};
using ObserverList = std::vector<std::shared_ptr<ObserverRecord>>;

std::atomic<UserDefaults::ObserverId> nextObserverId{1};

// Why a path that is there but is no regular file is not read.
QString notARegularFile(mode_t mode)
{
    return S_ISDIR(mode) ? u"it is a folder, not a file"_s : u"it is not a regular file"_s;
}

QString utcStamp()
{
    return QDateTime::currentDateTimeUtc().toString(u"yyyyMMdd'T'HHmmss'Z'"_s);
}

} // namespace

struct UserDefaults::State : std::enable_shared_from_this<UserDefaults::State>
{
    State(QString name, QString path) : suiteName(std::move(name)), filePath(std::move(path)) { }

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

    void load();
    void keepInPlace(const QString &problem);
    void setAside(SettingsTrouble::Kind kind, const QString &problem);
    void refuse(const QString &key, const QVariant &value);
    bool save();
    // What kept the file from being written, if anything.
    std::optional<SettingsTrouble> writeFile(const QVariantMap &values) const;
};

void UserDefaults::State::load()
{
    // Only a file that is not there is a new suite; one we may not look at is not.
    const QByteArray path = QFile::encodeName(filePath);
    struct stat info = {};
    if (::stat(path.constData(), &info) != 0) {
        if (errno != ENOENT && errno != ENOTDIR)
            keepInPlace(qt_error_string(errno));
        return;
    }
    // Only a regular file is opened: opening a FIFO waits for a writer, for ever, and a device
    // may do anything. The check is repeated on what was opened, which could have been swapped
    // in since; O_NONBLOCK keeps that open from waiting.
    if (!S_ISREG(info.st_mode)) {
        keepInPlace(notARegularFile(info.st_mode));
        return;
    }
    const int descriptor = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0) {
        keepInPlace(qt_error_string(errno));
        return;
    }
    struct stat opened = {};
    if (::fstat(descriptor, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        const QString problem = opened.st_mode == 0 ? qt_error_string(errno) : notARegularFile(opened.st_mode);
        ::close(descriptor);
        keepInPlace(problem);
        return;
    }
    QFile file;
    if (!file.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        keepInPlace(file.errorString());
        return;
    }
    // Read no more than the limit: a huge file must not stall the start.
    const bool tooLarge = file.size() > UserDefaults::maxFileSize;
    const QByteArray bytes = tooLarge ? QByteArray() : file.read(UserDefaults::maxFileSize + 1);
    if (file.error() != QFileDevice::NoError) {
        keepInPlace(file.errorString());
        return;
    }
    file.close();
    if (tooLarge || bytes.size() > UserDefaults::maxFileSize) {
        setAside(SettingsTrouble::Kind::TooLarge, u"larger than %1 bytes"_s.arg(UserDefaults::maxFileSize));
        return;
    }
    auto result = PropertyList::parse(bytes);
    if (result.value) {
        stored = std::move(*result.value);
        return;
    }
    setAside(SettingsTrouble::Kind::Corrupt, result.error);
}

// A file that could not be opened or read may be intact (a wrong permission, a passing I/O
// error): it stays where it is and is never replaced, so that the settings come back once it
// can be read again. Until then the suite lives in memory.
void UserDefaults::State::keepInPlace(const QString &problem)
{
    writable = false;
    loadTrouble = SettingsTrouble{SettingsTrouble::Kind::Unopenable, filePath, {}, problem};
    qCWarning(Log::prefs).noquote()
        << u"Suite file %1 cannot be opened (%2); it is left as it is and changes to the suite stay in memory"_s.arg(
               filePath, problem);
}

// A file that was read and is not ours is never overwritten: it is renamed, and the suite
// starts empty.
void UserDefaults::State::setAside(SettingsTrouble::Kind kind, const QString &problem)
{
    const QString base = filePath + ".corrupt-"_L1 + utcStamp();
    QString target = base;
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = base + u'-' + NumberFormat::integer(n);
    if (QFile::rename(filePath, target)) {
        loadTrouble = SettingsTrouble{kind, filePath, target, problem};
        qCWarning(Log::prefs).noquote()
            << u"Suite file %1 cannot be read (%2); set aside as %3, starting from the defaults"_s.arg(filePath,
                                                                                                       problem, target);
    } else {
        writable = false;
        loadTrouble = SettingsTrouble{kind, filePath, {}, problem};
        qCWarning(Log::prefs).noquote()
            << u"Suite file %1 cannot be read (%2) nor set aside; changes to the suite stay in memory"_s.arg(filePath,
                                                                                                             problem);
    }
}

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
    const auto trouble = writeFile(snapshot);
    if (trouble) {
        QMutexLocker lock(&mutex);
        dirty = true;
        if (!saveTrouble)
            saveTrouble = trouble;
    }
    if (auto *saver = UserDefaultsSaver::instance()) {
        if (!trouble) {
            emit saver->saved(filePath);
        } else {
            emit saver->saveFailed(filePath, *trouble);
            // A file that could not be written may be writable in a while (space freed, a
            // folder put right). Settings too large for a file wait for a change instead.
            if (trouble->kind == SettingsTrouble::Kind::NotSaved)
                saver->retryLater(weak_from_this());
        }
    }
    return !trouble;
}

std::optional<SettingsTrouble> UserDefaults::State::writeFile(const QVariantMap &values) const
{
    const auto failed = [this](SettingsTrouble::Kind kind, const QString &problem) {
        return std::optional(SettingsTrouble{kind, filePath, {}, problem});
    };
    const auto bytes = PropertyList::serialize(values);
    if (!bytes) {
        qCWarning(Log::prefs).noquote() << u"Suite %1 holds a value that cannot be written"_s.arg(suiteName);
        return failed(SettingsTrouble::Kind::Unstorable, {});
    }
    // What is written must be read at the next start: a larger file would be set aside then.
    if (bytes->size() > UserDefaults::maxFileSize) {
        qCWarning(Log::prefs).noquote() << u"Suite %1 would take %2 bytes, more than the %3 that are read; the file "
                                           "keeps its earlier contents"_s.arg(
                                               suiteName, NumberFormat::integer(bytes->size()),
                                               NumberFormat::integer(UserDefaults::maxFileSize));
        return failed(SettingsTrouble::Kind::TooLargeToSave, {});
    }
    const QString folder = QFileInfo(filePath).absolutePath();
    if (!QDir().mkpath(folder)) {
        qCWarning(Log::prefs).noquote() << u"Cannot create the folder %1 for suite %2"_s.arg(folder, suiteName);
        return failed(SettingsTrouble::Kind::NotSaved, u"its folder cannot be created"_s);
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
        qCWarning(Log::prefs).noquote() << u"Cannot write suite file %1 (%2); the changes stay in memory"_s.arg(
            filePath, problem);
        return failed(SettingsTrouble::Kind::NotSaved, problem);
    }
    return std::nullopt;
}

// ---------------------------------------------------------------------------------------------
// The registry of open suites: one state per absolute file path, alive while a handle is.

namespace {

struct Registry
{
    struct Entry
    {
        std::weak_ptr<UserDefaults::State> state;
        const UserDefaults::State *raw = nullptr;
    };
    // Standard rather than Qt primitives: ThreadSanitizer cannot see QWaitCondition release the lock.
    std::mutex mutex;
    std::condition_variable closed;
    QHash<QString, Entry> suites;
};

// Never destroyed, so that suites flushed during static destruction still find it.
Registry &registry()
{
    static auto *instance = new Registry;
    return *instance;
}

// The deleter of a state: flushes it, then lets the path be opened again.
void closeSuite(UserDefaults::State *state)
{
    state->save();
    Registry &r = registry();
    {
        std::lock_guard lock(r.mutex);
        const auto it = r.suites.constFind(state->filePath);
        if (it != r.suites.cend() && it->raw == state)
            r.suites.erase(it);
    }
    r.closed.notify_all();
    delete state;
}

std::shared_ptr<UserDefaults::State> openSuite(const QString &suiteName, const QString &path)
{
    UserDefaultsSaver::instance(); // so that the suite is flushed at quit
    const QString filePath = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    Registry &r = registry();
    std::unique_lock lock(r.mutex);
    while (true) {
        const auto it = r.suites.constFind(filePath);
        if (it == r.suites.cend())
            break;
        if (auto state = it->state.lock())
            return state;
        // The last handle just went away and the state is still flushing: wait for its file.
        r.closed.wait(lock);
    }
    auto *raw = new UserDefaults::State(suiteName, filePath);
    raw->load();
    std::shared_ptr<UserDefaults::State> state(raw, &closeSuite);
    r.suites.insert(filePath, {state, raw});
    return state;
}

std::vector<std::shared_ptr<UserDefaults::State>> openSuites()
{
    Registry &r = registry();
    std::lock_guard lock(r.mutex);
    std::vector<std::shared_ptr<UserDefaults::State>> states;
    for (const auto &entry : std::as_const(r.suites))
        if (auto state = entry.state.lock())
            states.push_back(std::move(state));
    return states;
}

DefaultsChange changeFor(ObserveOptions options, bool isPrior, const std::optional<QVariant> &newValue,
                         const std::optional<QVariant> &oldValue)
{
    DefaultsChange change;
    change.isPrior = isPrior;
    if (newValue && options.testFlag(ObserveOption::New))
        change.newValue = newValue;
    if (oldValue && options.testFlag(ObserveOption::Old))
        change.oldValue = oldValue;
    return change;
}

// Calls each observer of the snapshot that has not been removed in the meantime.
void deliver(const UserDefaults &suite, const QString &key, const ObserverList &snapshot, bool isPrior,
             const std::optional<QVariant> &newValue, const std::optional<QVariant> &oldValue)
{
    for (const auto &record : snapshot) {
        if (record->removed.load() || !record->callback)
            continue;
        record->callback(suite, key, changeFor(record->options, isPrior, newValue, oldValue));
    }
}

// Stores (a value) or removes (nullopt) one key and notifies its observers. Takes its own
// handle: an observer may reassign the one the caller wrote through.
void write(const UserDefaults suite, const std::shared_ptr<UserDefaults::State> state, const QString &key,
           std::optional<QVariant> value)
{
    ObserverList prior;
    QVariant before;
    {
        QMutexLocker lock(&state->mutex);
        prior = state->observersOf(key, ObserveOption::Prior);
        if (!prior.empty())
            before = state->effective(key);
    }
    deliver(suite, key, prior, true, std::nullopt, before);

    UserDefaultsSaver *saver = UserDefaultsSaver::instance();
    ObserverList observers;
    QVariant oldValue, newValue;
    bool schedule = false;
    {
        QMutexLocker lock(&state->mutex);
        oldValue = state->effective(key);
        if (value) {
            state->stored.insert(key, std::move(*value));
            state->dirty = true;
        } else if (state->stored.remove(key) > 0) {
            state->dirty = true;
        }
        newValue = state->effective(key);
        if (state->dirty && !state->writeScheduled && saver) {
            state->writeScheduled = true;
            schedule = true;
        }
        observers = state->observersOf(key);
    }
    if (schedule)
        saver->schedule(state);
    deliver(suite, key, observers, false, newValue, oldValue);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The saver

namespace {

struct SaverGlobals
{
    QMutex mutex;
    UserDefaultsSaver *saver = nullptr;
    QCoreApplication *connectedApp = nullptr;
};

// Never destroyed: suites may be flushed during static destruction.
SaverGlobals &saverGlobals()
{
    static auto *instance = new SaverGlobals;
    return *instance;
}

} // namespace

UserDefaultsSaver::UserDefaultsSaver()
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(coalescingDelayMs);
    connect(&m_timer, &QTimer::timeout, this, &UserDefaultsSaver::flushPending);
    m_retryTimer.setSingleShot(true);
    m_retryTimer.setInterval(retryDelayMs);
    connect(&m_retryTimer, &QTimer::timeout, this, &UserDefaultsSaver::retryPending);
}

UserDefaultsSaver *UserDefaultsSaver::instance()
{
    SaverGlobals &g = saverGlobals();
    QMutexLocker lock(&g.mutex);
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return g.saver;
    if (!g.saver) {
        // Created here, then handed to the application's thread, which runs its timer.
        g.saver = new UserDefaultsSaver;
        g.saver->moveToThread(app->thread());
    }
    if (g.connectedApp != app) {
        g.connectedApp = app;
        connect(app, &QCoreApplication::aboutToQuit, g.saver, &UserDefaultsSaver::flushAll);
    }
    return g.saver;
}

void UserDefaultsSaver::schedule(std::weak_ptr<UserDefaults::State> state)
{
    QMetaObject::invokeMethod(
        this, [this, state = std::move(state)]() mutable { enqueue(std::move(state)); }, Qt::QueuedConnection);
}

void UserDefaultsSaver::enqueue(std::weak_ptr<UserDefaults::State> state)
{
    m_pending.push_back(std::move(state));
    if (!m_timer.isActive())
        m_timer.start();
}

void UserDefaultsSaver::retryLater(std::weak_ptr<UserDefaults::State> state)
{
    if (state.expired())
        return; // the suite's last handle is going: nothing would be left to write
    QMetaObject::invokeMethod(
        this, [this, state = std::move(state)]() mutable { enqueueRetry(std::move(state)); }, Qt::QueuedConnection);
}

void UserDefaultsSaver::enqueueRetry(std::weak_ptr<UserDefaults::State> state)
{
    const bool listed = std::any_of(m_retrying.cbegin(), m_retrying.cend(), [&state](const auto &other) {
        return !other.owner_before(state) && !state.owner_before(other);
    });
    if (!listed)
        m_retrying.push_back(std::move(state));
    if (!m_retryTimer.isActive())
        m_retryTimer.start();
}

void UserDefaultsSaver::retryPending()
{
    // A write that fails again puts its suite back on the list, for the next try.
    const auto retrying = std::exchange(m_retrying, {});
    for (const auto &weak : retrying) {
        if (const auto state = weak.lock())
            state->save();
    }
}

void UserDefaultsSaver::flushPending()
{
    const auto pending = std::exchange(m_pending, {});
    for (const auto &weak : pending) {
        const auto state = weak.lock();
        if (!state)
            continue;
        {
            QMutexLocker lock(&state->mutex);
            state->writeScheduled = false;
        }
        state->save();
    }
}

void UserDefaultsSaver::flushAll()
{
    for (const auto &state : openSuites())
        state->save();
}

// ---------------------------------------------------------------------------------------------
// UserDefaults

UserDefaults UserDefaults::standard()
{
    Log::prefs(); // made before the suite, so that it is still there when the suite is flushed at exit
    static const UserDefaults suite(u"com.caldrumwerk.fennerwhisk"_s);
    return suite;
}

UserDefaults::UserDefaults(const QString &suiteName)
    : d(openSuite(suiteName,
                  QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/fennerwhisk/"_L1 +
                      suiteName + ".plist"_L1))
{ }

UserDefaults::UserDefaults(std::shared_ptr<State> state) : d(std::move(state))
{ }

UserDefaults UserDefaults::atPath(const QString &filePath)
{
    return UserDefaults(openSuite(QFileInfo(filePath).completeBaseName(), filePath));
}

QString UserDefaults::suiteName() const
{
    return d->suiteName;
}

QString UserDefaults::filePath() const
{
    return d->filePath;
}

QVariant UserDefaults::object(const QString &key) const
{
    QMutexLocker lock(&d->mutex);
    return d->effective(key);
}

void UserDefaults::set(const QVariant &value, const QString &key)
{
    if (!value.isValid()) { // no value: removal
        write(*this, d, key, std::nullopt);
        return;
    }
    QVariant normal = Plist::normalized(value);
    if (!normal.isValid() || !PropertyList::isRepresentable(key)) {
        d->refuse(key, value);
        return;
    }
    write(*this, d, key, std::move(normal));
}

void UserDefaults::removeObject(const QString &key)
{
    write(*this, d, key, std::nullopt);
}

void UserDefaults::registerDefaults(const QVariantMap &defaults)
{
    QVariantMap normal;
    for (auto it = defaults.cbegin(); it != defaults.cend(); ++it) {
        QVariant value = Plist::normalized(it.value());
        if (value.isValid())
            normal.insert(it.key(), std::move(value));
        else
            qCWarning(Log::prefs) << "Default for key" << it.key() << "is not a property-list value; ignored";
    }
    QMutexLocker lock(&d->mutex);
    d->registered.insert(normal);
}

QVariantMap UserDefaults::dictionaryRepresentation() const
{
    QMutexLocker lock(&d->mutex);
    QVariantMap all = d->registered;
    all.insert(d->stored);
    return all;
}

QVariantMap UserDefaults::persistentDomain() const
{
    QMutexLocker lock(&d->mutex);
    return d->stored;
}

bool UserDefaults::synchronize()
{
    return d->save();
}

std::optional<SettingsTrouble> UserDefaults::loadTrouble() const
{
    QMutexLocker lock(&d->mutex);
    return d->loadTrouble;
}

std::optional<SettingsTrouble> UserDefaults::saveTrouble() const
{
    QMutexLocker lock(&d->mutex);
    return d->saveTrouble;
}

UserDefaults::ObserverId UserDefaults::addObserver(const QString &key, ObserveOptions options, Observer observer)
{
    const ObserverId id = nextObserverId.fetch_add(1);
    auto record = std::make_shared<ObserverRecord>(id, options, std::move(observer));
    QVariant current;
    {
        QMutexLocker lock(&d->mutex);
        d->observers[key].push_back(record);
        d->observedKeys.insert(id, key);
        if (options.testFlag(ObserveOption::Initial))
            current = d->effective(key);
    }
    if (options.testFlag(ObserveOption::Initial))
        deliver(UserDefaults(d), key, {record}, false, current, std::nullopt); // a copy, as in write()
    return id;
}

void UserDefaults::removeObserver(ObserverId id)
{
    QMutexLocker lock(&d->mutex);
    const auto key = d->observedKeys.constFind(id);
    if (key == d->observedKeys.cend())
        return;
    auto it = d->observers.find(*key);
    if (it != d->observers.end()) {
        std::erase_if(*it, [&](const auto &record) {
            if (record->id != id)
                return false;
            record->removed.store(true);
            return true;
        });
        if (it->empty())
            d->observers.erase(it);
    }
    d->observedKeys.erase(key);
}

WeakUserDefaults UserDefaults::toWeak() const
{
    WeakUserDefaults weak;
    weak.d = d;
    return weak;
}

std::optional<UserDefaults> WeakUserDefaults::lock() const
{
    if (auto state = d.lock())
        return UserDefaults(std::move(state));
    return std::nullopt;
}

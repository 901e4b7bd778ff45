#pragma once

#include "core/platform/settings_trouble.h"

#include <QFlags>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

// The defaults database: named suites of property-list values, one XML property list file
// per suite, shared by every handle of the same suite in this process.
//
// Property-list values are QVariants of exactly these types: bool, qint64, double, QString,
// QByteArray, QDateTime (UTC), QVariantList and QVariantMap (nested values of the same kinds).
// An invalid QVariant means "no value". A value reads back with the type it was written with.

namespace Plist {

// Converts a QVariant into its canonical property-list form (int → qint64, float → double,
// QStringList → QVariantList, a local QDateTime → UTC, nested containers likewise); an invalid
// QVariant when the value is not representable.
QVariant normalized(const QVariant &value);

// Exact conversions between property-list scalars: bool ↔ integer only for 0 and 1,
// integer → real when exact, real → integer when integral and in range. A string never
// converts to a number here.
std::optional<bool> toBool(const QVariant &value);
std::optional<qint64> toInteger(const QVariant &value);
std::optional<double> toReal(const QVariant &value);

} // namespace Plist

// One change of one key as an observer sees it. Values are effective values: the stored
// value, else the registered default, else a null marker (an invalid QVariant). An absent
// optional means the record carries no such entry: the initial notification has no old
// value, a prior notification no new one.
struct DefaultsChange
{
    bool isPrior = false;
    std::optional<QVariant> newValue;
    std::optional<QVariant> oldValue;
};

enum class ObserveOption : unsigned {
    New = 1,
    Old = 2,
    Initial = 4, // one notification with the current value while registering
    Prior = 8, // one more notification before each change is committed
};
Q_DECLARE_FLAGS(ObserveOptions, ObserveOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(ObserveOptions)

class WeakUserDefaults;

class UserDefaults
{
public:
    using ObserverId = std::uint64_t;
    using Observer = std::function<void(const UserDefaults &suite, const QString &key, const DefaultsChange &change)>;

    // The program's own suite, "com.caldrumwerk.fennerwhisk"; lives for the whole process.
    static UserDefaults standard();

    // A named suite stored at $XDG_CONFIG_HOME/fennerwhisk/<suiteName>.plist.
    explicit UserDefaults(const QString &suiteName);

    // A suite stored in the given file; used by tests and tools.
    static UserDefaults atPath(const QString &filePath);

    QString suiteName() const;
    QString filePath() const;

    // Stored value, else registered default, else an invalid QVariant.
    QVariant object(const QString &key) const;
    // Stores a property-list value; an invalid QVariant removes the key. A value that no
    // property list can hold (another type, text with a character XML cannot carry, a key
    // name likewise) is refused: the key keeps its value and the refusal is told like a
    // failed write (saveTrouble(), UserDefaultsSaver::saveFailed). Every other call notifies
    // the key's observers, also for an equal value.
    void set(const QVariant &value, const QString &key);
    void removeObject(const QString &key);

    // The registration domain: read as a fallback, never written to disk.
    void registerDefaults(const QVariantMap &defaults);
    // Registered defaults overlaid with stored values.
    QVariantMap dictionaryRepresentation() const;
    // Stored values only, as they would be written to the file.
    QVariantMap persistentDomain() const;

    // Writes pending changes to disk now; false when the file could not be written.
    bool synchronize();

    // A suite file larger than this is not read: it is set aside like a corrupt one. Nor is
    // one written: settings that would take more stay in memory, and the file keeps what it
    // held.
    static constexpr qint64 maxFileSize = 8 * 1024 * 1024;

    // What went wrong when the suite's file was read, if anything: a file that could not be
    // opened stays in place and is never written by this process (changes stay in memory); one
    // that does not parse, or is too large, is set aside and the suite starts empty.
    std::optional<SettingsTrouble> loadTrouble() const;
    // The first failed write of the suite's file in this process (or refused value), if any;
    // later failures are only logged. The changes stay in memory and later writes try again:
    // the next change, a retry on a slow timer while the file cannot be written, the quit.
    std::optional<SettingsTrouble> saveTrouble() const;

    // Observation of one key. Observers run synchronously on the writing thread after the
    // write is committed (prior notifications: before), with no lock held; an observer may
    // remove itself or write to the suite from its callback. With Initial, the observer is
    // called once before addObserver returns.
    ObserverId addObserver(const QString &key, ObserveOptions options, Observer observer);
    void removeObserver(ObserverId id);

    WeakUserDefaults toWeak() const;

    friend bool operator==(const UserDefaults &a, const UserDefaults &b) { return a.d == b.d; }
    friend size_t qHash(const UserDefaults &suite, size_t seed = 0) { return qHash(suite.d.get(), seed); }

    struct State;

private:
    friend class WeakUserDefaults;
    explicit UserDefaults(std::shared_ptr<State> state);
    std::shared_ptr<State> d;
};

// A reference that does not keep the suite alive; a suite lives while a UserDefaults
// handle to it exists.
class WeakUserDefaults
{
public:
    WeakUserDefaults() = default;
    std::optional<UserDefaults> lock() const;
    bool expired() const { return d.expired(); }

private:
    friend class UserDefaults;
    std::weak_ptr<UserDefaults::State> d;
};

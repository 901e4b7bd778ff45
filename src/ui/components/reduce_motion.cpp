/*
 * Combines several sources into one yes-or-no answer and signals when it changes. The constructor
 * reads the environment and the KDE file at once, so an answer exists before the portal is heard
 * from. The portal's reply and its later change signals both go through take(), which stores a
 * value per desktop, and then publish(), which compares the combined answer with the last one
 * announced. Code that changes a source after construction has to call publish() as well, or
 * listeners will not hear of it.
 */
#include "ui/components/reduce_motion.h"

#include "core/platform/regular_file.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QVariantMap>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

Q_LOGGING_CATEGORY(lcMotion, "com.caldrumwerk.fennerwhisk.motion")

const QString portalService = u"org.freedesktop.portal.Desktop"_s;
const QString portalPath = u"/org/freedesktop/portal/desktop"_s;
const QString settingsInterface = u"org.freedesktop.portal.Settings"_s;
const QString gnomeGroup = u"org.gnome.desktop.interface"_s;
const QString gnomeKey = u"enable-animations"_s;
const QString kdeGroup = u"org.kde.kdeglobals.KDE"_s;
const QString kdeKey = u"AnimationDurationFactor"_s;

constexpr int portalTimeoutMSecs = 5000;
constexpr qint64 kdeGlobalsReadLimit = 1 << 20;

// Peels off D-Bus variant wrappers, however deeply nested. The callers compare the exact type of
// the value, which a remaining wrapper would make fail.
QVariant unwrapped(QVariant value)
{
    while (value.metaType() == QMetaType::fromType<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value;
}

} // namespace

ReduceMotion::ReduceMotion(const QDBusConnection &sessionBus, const QByteArray &environmentValue,
                           const QString &kdeGlobalsPath, QObject *parent)
    : QObject(parent), m_bus(sessionBus), m_kde(readKdeGlobals(kdeGlobalsPath))
{
    // A value of blanks alone counts as unset and gives no warning.
    if (!environmentValue.trimmed().isEmpty()) {
        m_environment = parseEnvironment(environmentValue);
        if (!m_environment)
            qCWarning(lcMotion) << "FENNERWHISK_REDUCE_MOTION should be 1 or 0, not" << environmentValue
                                << "- following the desktop";
    }
    // Set directly, not through publish(): this is the starting answer that later changes are
    // compared with, and nothing can be connected to the signal yet.
    m_enabled = isEnabled();
    if (!m_bus.isConnected())
        return;
    // Signals from any sender: naming the service would look its owner up with a blocking
    // call. Each signal is checked against the portal that answered instead.
    m_bus.connect(QString(), portalPath, settingsInterface, u"SettingChanged"_s, this,
                  SLOT(onSettingChanged(QDBusMessage)));
    // Asked after subscribing, so a change made just after the portal answers already has a
    // listener.
    askPortal();
}

ReduceMotion &ReduceMotion::shared()
{
    // Held by a pointer that is not deleted, so no destructor runs while the process shuts down.
    static ReduceMotion *const motion =
        new ReduceMotion(QDBusConnection::sessionBus(), qgetenv("FENNERWHISK_REDUCE_MOTION"), defaultKdeGlobalsPath());
    return *motion; // lives as long as the process
}

bool ReduceMotion::enabled()
{
    return shared().isEnabled();
}

bool ReduceMotion::isEnabled() const
{
    if (m_override)
        return *m_override;
    if (m_environment)
        return *m_environment;
    // Either desktop is enough: GNOME saying false does not cancel KDE saying true. A source that
    // has not answered counts as false.
    return m_gnome.value_or(false) || m_kde.value_or(false);
}

// Listeners are told only if the result differs: an override of true while motion is already
// reduced emits nothing.
void ReduceMotion::setOverride(std::optional<bool> reduce)
{
    m_override = reduce;
    publish();
}

std::optional<bool> ReduceMotion::parseEnvironment(const QByteArray &value)
{
    const QByteArray word = value.trimmed().toLower();
    if (word == "1" || word == "true" || word == "yes" || word == "on")
        return true;
    if (word == "0" || word == "false" || word == "no" || word == "off")
        return false;
    return std::nullopt;
}

// The sense is inverted, as the setting says whether animations are on. Only a real bool counts;
// the text "false" gives nothing.
std::optional<bool> ReduceMotion::fromEnableAnimations(const QVariant &value)
{
    const QVariant plain = unwrapped(value);
    if (plain.metaType() != QMetaType::fromType<bool>())
        return std::nullopt;
    return !plain.toBool();
}

// Takes numbers as well as text because the portal's value is passed on as it came, while
// readKdeGlobals() passes a string. 0 and "0" give true, 0.5 gives false, and -1, "abc" or a bool
// give nothing.
std::optional<bool> ReduceMotion::fromAnimationDurationFactor(const QVariant &value)
{
    const QVariant plain = unwrapped(value);
    bool ok = false;
    double factor = 0;
    switch (plain.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        factor = plain.toDouble(&ok);
        break;
    case QMetaType::QString:
        factor = plain.toString().trimmed().toDouble(&ok);
        break;
    default:
        return std::nullopt;
    }
    if (!ok || !std::isfinite(factor) || factor < 0)
        return std::nullopt;
    return factor == 0;
}

std::optional<bool> ReduceMotion::readKdeGlobals(const QString &path)
{
    if (path.isEmpty())
        return std::nullopt;
    // Read as the strips first show: a FIFO in its place must not hold them for ever.
    const RegularFile::Read file = RegularFile::read(path, kdeGlobalsReadLimit);
    // Only a path that is not a regular file is worth a warning; other failures give no answer
    // silently.
    if (file.status == RegularFile::Status::NotRegular)
        qCWarning(lcMotion).noquote() << u"KDE settings "_s + path + u" not read: "_s + file.problem;
    if (file.status != RegularFile::Status::Ok)
        return std::nullopt;
    const QList<QByteArray> lines = file.bytes.split('\n');
    bool inGroup = false;
    for (const QByteArray &rawLine : lines) {
        const QByteArray line = rawLine.trimmed();
        if (line.startsWith('[')) {
            // "[KDE]", or "[KDE][$i]" when an administrator locked the group.
            inGroup = line == "[KDE]" || line.startsWith("[KDE][$");
            continue;
        }
        if (!inGroup)
            continue;
        const qsizetype equals = line.indexOf('=');
        if (equals < 0)
            continue;
        QByteArray key = line.left(equals).trimmed();
        // An entry can carry a flag after its name: "AnimationDurationFactor[$i]=0" is cut back to
        // the bare key and reads as 0, which reduces motion.
        if (const qsizetype flags = key.indexOf("[$"); flags >= 0)
            key.truncate(flags);
        // The first matching entry decides, even if its value cannot be read; later ones are not
        // looked at.
        if (key == kdeKey.toLatin1())
            return fromAnimationDurationFactor(QString::fromUtf8(line.mid(equals + 1)));
    }
    return std::nullopt;
}

QString ReduceMotion::defaultKdeGlobalsPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u"/kdeglobals"_s;
}

// Sends one request for both groups and returns at once. What the reply holds replaces the stored
// values, including the one from the KDE file; a setting it lacks leaves the stored value alone.
// On an error or after five seconds without a reply, the earlier sources stand.
void ReduceMotion::askPortal()
{
    QDBusMessage readAll = QDBusMessage::createMethodCall(portalService, portalPath, settingsInterface, u"ReadAll"_s);
    readAll << QStringList{gnomeGroup, kdeGroup};
    // Owned by this object until it reports, so nothing is left behind when it goes.
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(readAll, portalTimeoutMSecs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *finished) {
        finished->deleteLater();
        const QDBusMessage reply = finished->reply();
        // The signature has to be checked before unpacking: the code below takes the first
        // argument and walks it as a map of maps without further tests.
        if (reply.type() != QDBusMessage::ReplyMessage || reply.signature() != u"a{sa{sv}}"_s) {
            qCDebug(lcMotion) << "no settings portal:" << reply.errorMessage();
            return;
        }
        // Kept to compare with the sender of each change signal. While it is empty,
        // onSettingChanged() drops them all.
        m_portalOwner = reply.service();
        const QDBusArgument groups = reply.arguments().at(0).value<QDBusArgument>();
        groups.beginMap();
        while (!groups.atEnd()) {
            QString group;
            QVariantMap values;
            groups.beginMapEntry();
            groups >> group >> values;
            groups.endMapEntry();
            for (auto entry = values.cbegin(); entry != values.cend(); ++entry)
                take(group, entry.key(), entry.value());
        }
        groups.endMap();
        // Published once after all entries are stored, so a reply that changes both desktops
        // causes at most one signal.
        publish();
    });
}

void ReduceMotion::onSettingChanged(const QDBusMessage &message)
{
    // The "ssv" check also guarantees the three arguments read below.
    if (m_portalOwner.isEmpty() || message.service() != m_portalOwner || message.signature() != u"ssv"_s)
        return;
    const QList<QVariant> arguments = message.arguments();
    take(arguments.at(0).toString(), arguments.at(1).toString(), arguments.at(2));
    publish();
}

// Only stores the value; the caller publishes afterwards. Groups and keys other than the two known
// pairs are ignored.
void ReduceMotion::take(const QString &group, const QString &key, const QVariant &value)
{
    // A value of the wrong kind changes nothing: the last good answer stays.
    if (group == gnomeGroup && key == gnomeKey) {
        if (const auto reduce = fromEnableAnimations(value))
            m_gnome = reduce;
    } else if (group == kdeGroup && key == kdeKey) {
        if (const auto reduce = fromAnimationDurationFactor(value))
            m_kde = reduce;
    }
}

void ReduceMotion::publish()
{
    const bool enabled = isEnabled();
    if (enabled == m_enabled)
        return;
    // Updated before the signal, so a slot that calls setOverride() is compared with the new
    // answer, not the old one.
    m_enabled = enabled;
    Q_EMIT enabledChanged(m_enabled);
}

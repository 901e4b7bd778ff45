#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <optional>

class QDBusMessage;

// Whether the user has asked the desktop for less motion. Marquees then stand still, the
// shader background shows a still gradient and the loading dot pulses in place.
//
// The answer, first match wins:
// 1. an override set in the program (setOverride());
// 2. the FENNERWHISK_REDUCE_MOTION environment variable, "1" or "0" (also true/false, yes/no,
//    on/off); any other value is ignored with a warning;
// 3. the desktop: the settings portal's GNOME "enable-animations" (false reduces motion) and
//    KDE "AnimationDurationFactor" (0 reduces motion), followed through the portal's change
//    signal; before the portal answers, or without one, KDE's kdeglobals file. Motion is
//    reduced when either desktop says so;
// 4. otherwise motion is not reduced.
//
// The portal is asked asynchronously, so a slow portal never holds up the caller.
class ReduceMotion : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool enabled READ isEnabled NOTIFY enabledChanged)
public:
    // Asks the portal on `sessionBus`; `environmentValue` is the variable's raw value (empty
    // when unset); `kdeGlobalsPath` is read once, now.
    ReduceMotion(const QDBusConnection &sessionBus, const QByteArray &environmentValue, const QString &kdeGlobalsPath,
                 QObject *parent = nullptr);

    // The program's answer over the session bus, the process environment and the user's
    // kdeglobals; created on first use, alive for the rest of the process. Main thread only.
    static ReduceMotion &shared();
    // shared().isEnabled().
    static bool enabled();

    bool isEnabled() const;
    // Replaces every other source while set; std::nullopt hands back to them.
    void setOverride(std::optional<bool> reduce);

    // "1"/"0" and their spelled-out forms, any case, surrounding blanks ignored.
    static std::optional<bool> parseEnvironment(const QByteArray &value);
    // From GNOME's "enable-animations": reduce when it is false.
    static std::optional<bool> fromEnableAnimations(const QVariant &value);
    // From KDE's "AnimationDurationFactor" (a number or its text): reduce when it is 0.
    static std::optional<bool> fromAnimationDurationFactor(const QVariant &value);
    // The factor in a kdeglobals file's [KDE] group, as above; none when the file, the group
    // or the entry is missing or unreadable.
    static std::optional<bool> readKdeGlobals(const QString &path);
    static QString defaultKdeGlobalsPath();

Q_SIGNALS:
    // Only on a change of isEnabled().
    void enabledChanged(bool enabled);

private Q_SLOTS:
    void onSettingChanged(const QDBusMessage &message);

private:
    void askPortal();
    void take(const QString &group, const QString &key, const QVariant &value);
    void publish();

    QDBusConnection m_bus;
    std::optional<bool> m_override;
    std::optional<bool> m_environment;
    std::optional<bool> m_gnome;
    std::optional<bool> m_kde;
    QString m_portalOwner; // unique name of the portal that answered; other senders are ignored
    bool m_enabled = false;
};

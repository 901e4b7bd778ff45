#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

#include <optional>

// Checks the small version file on the maker's site: a JSON object whose text member
// "version" is the latest published version ("1.5.0"), compared part by part with the running
// version. Used by the About pane while no in-app updater runs. One check at a time; the state
// moves Idle → Checking → UpToDate, Available or Failed, and a new check starts from any of
// the last three. Every failure (no address, transport error, timeout, a body that is not the
// expected JSON) ends in Failed; nothing is logged and nothing retries by itself.
//
// A reply that arrives after the object is gone is dropped.
class VersionCheck : public QObject
{
    Q_OBJECT

public:
    enum class State { Idle, Checking, UpToDate, Available, Failed };
    Q_ENUM(State)

    // The version file is "/fennerwhisk/version.json" below `siteBase`; an empty base means
    // there is no address, and every check fails at once without any traffic.
    explicit VersionCheck(QUrl siteBase = defaultSiteBase(), QString runningVersion = defaultRunningVersion(),
                          QObject *parent = nullptr);
    ~VersionCheck() override;

    // The maker's site (empty in this build: it has no public host).
    static QUrl defaultSiteBase();
    // The running program's version, from the build.
    static QString defaultRunningVersion();

    State state() const { return m_state; }
    // The published version of the last successful check (UpToDate or Available).
    const QString &publishedVersion() const { return m_published; }
    const QString &runningVersion() const { return m_running; }

    std::optional<QUrl> versionFileUrl() const;
    // The product page the "Download" button opens.
    std::optional<QUrl> productPageUrl() const;

    // Starts a check unless one is running.
    void check();
    // The check of a newly shown pane: only from Idle.
    void checkIfIdle();

    // Whether `a` is a later version than `b`: both split at ".", empty pieces dropped, each
    // piece read as a whole number (optional sign, ASCII digits, 64-bit) or 0 when it is not
    // one; a missing piece counts as 0; the first differing piece decides; equal is not newer.
    static bool isNewer(const QString &a, const QString &b);
    // The published version in a version file body, or nothing when it is not a JSON object
    // with a text member "version".
    static std::optional<QString> parseVersionFile(const QByteArray &body);

    // Version files are tiny; a larger body is refused rather than read.
    static constexpr qint64 maxBodyBytes = 64 * 1024;

Q_SIGNALS:
    void stateChanged(VersionCheck::State state);

private:
    void setState(State state, const QString &published = {});
    void finish(const std::optional<QByteArray> &body);

    QUrl m_siteBase;
    QString m_running;
    State m_state = State::Idle;
    QString m_published;
};

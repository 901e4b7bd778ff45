#pragma once

#include "ui/settings/about/version_check.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

// What the About pane's support sections ask of the platform; tests put fakes in.
struct SupportServices
{
    // The usage switch was turned on: forget today's report and report if due.
    std::function<void()> resetTelemetrySchedule;
    std::function<void(const QUrl &)> openUrl;
    std::function<void()> openLogsFolder;
    // Replaces the clipboard's content with plain text.
    std::function<void(const QString &)> copyText;

    static SupportServices platform();
};

// The middle of the About pane without widgets: "Updates" (the version-file check; no in-app
// updater runs on this platform, so its switches never show), "Privacy" (the usage-report
// switch and the install id), "Help & support" and "Legal". Lives for one showing of the pane.
class SupportSectionModel : public QObject
{
    Q_OBJECT

public:
    explicit SupportSectionModel(SupportServices services = SupportServices::platform(),
                                 QUrl siteBase = VersionCheck::defaultSiteBase(),
                                 QString runningVersion = VersionCheck::defaultRunningVersion(),
                                 QObject *parent = nullptr);

    // ---- updates
    static QString updatesHeader();
    static QString checkButtonTitle();
    static QString upToDateText();
    static QString availableText(const QString &version); // "1.5.0 is available."
    static QString failedText();
    static QString downloadTitle();
    static QString updatesCaption();
    // Without a version-file address nothing is checked: the section says where updates come
    // from instead of offering a check that could only fail.
    bool checksForUpdates() const { return m_check.versionFileUrl().has_value(); }
    static QString noCheckCaption();

    VersionCheck &versionCheck() { return m_check; }
    const VersionCheck &versionCheck() const { return m_check; }
    // The status line beside the button for the check's state (empty while idle or checking).
    QString statusText() const;
    // Opens the product page (Available only).
    void openDownloadPage() const;

    // ---- privacy
    // The section shows only where this build can send a report.
    static bool offersUsageSharing();
    static QString privacyHeader();
    static QString shareTitle();
    static QString privacyCaption();
    static QString copyTitle();
    static QString copiedText();
    static QString whatIsSentTitle();

    bool telemetryEnabled() const;
    // After the user flipped the switch (the setting already holds the new value): on asks the
    // reporter for a fresh schedule; off deletes the install id.
    void telemetryChanged();
    // "ID " + the first 8 characters of the install id + "…", while sharing is on and an id is
    // stored; otherwise nothing (the row is hidden).
    std::optional<QString> installIdText() const;
    // Puts the whole install id on the clipboard.
    void copyInstallId();
    bool copiedId() const { return m_copiedId; }
    static std::optional<QUrl> whatIsSentUrl();

    // ---- help & support, legal
    static QString helpHeader();
    struct HelpLink
    {
        QString title;
        std::optional<QUrl> url; // nothing for "Open logs folder", which has an action of its own
    };
    // The seven entries in order; those whose address is unknown in this build are left out.
    static QList<HelpLink> helpLinks();
    void openHelpLink(const HelpLink &link) const;

    static QString legalHeader();
    static QString legalText();

Q_SIGNALS:
    void copiedIdChanged(bool copied);

private:
    SupportServices m_services;
    VersionCheck m_check;
    bool m_copiedId = false;
};

/*
 * Holds the texts, decisions and actions behind the support sections, without any widgets. The
 * version check's state decides the status line and whether a download page may be opened, while
 * the usage-sharing setting and the stored ID are read afresh on each call, so no copy can go
 * stale. Opening addresses, showing logs, copying text and resetting the report schedule go
 * through replaceable functions, and an empty one is skipped. The order matters in one place:
 * telemetryChanged expects the setting to hold its new value already.
 */
#include "ui/settings/about/support_section_model.h"

#include "core/models/settings_keys.h"
#include "core/services/usage_report.h"
#include "ui/app/support_links.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>

using namespace Qt::StringLiterals;

SupportServices SupportServices::platform()
{
    // Matched by position. The first and third functions both take no arguments, so exchanging
    // them would compile and silently swap their actions.
    return {
        [] { TelemetryReporter::shared().resetSchedule(); },
        [](const QUrl &url) { QDesktopServices::openUrl(url); },
        [] { SupportLinks::openLogsFolder(); },
        [](const QString &text) {
            QClipboard *clipboard = QGuiApplication::clipboard();
            clipboard->clear();
            clipboard->setText(text);
        },
    };
}

SupportSectionModel::SupportSectionModel(SupportServices services, QUrl siteBase, QString runningVersion,
                                         QObject *parent)
    : QObject(parent), m_services(std::move(services)), m_check(std::move(siteBase), std::move(runningVersion))
{ }

QString SupportSectionModel::updatesHeader()
{
    return u"Updates"_s;
}

QString SupportSectionModel::checkButtonTitle()
{
    return u"Check for updates"_s;
}

QString SupportSectionModel::upToDateText()
{
    return u"You're on the latest version."_s;
}

QString SupportSectionModel::availableText(const QString &version)
{
    // The published version is inserted as it came: "1.4.0" gives "1.4.0 is available."
    return version + u" is available."_s;
}

QString SupportSectionModel::failedText()
{
    return u"Couldn't reach the update server."_s;
}

QString SupportSectionModel::downloadTitle()
{
    return u"Download"_s;
}

QString SupportSectionModel::updatesCaption()
{
    return u"New versions are a fresh package from the website — download it, install it with your package "
           "manager, done. One-click in-app updates are on the roadmap."_s;
}

QString SupportSectionModel::noCheckCaption()
{
    return u"Updates come with your package manager or from the website; this build doesn't check for them."_s;
}

QString SupportSectionModel::statusText() const
{
    switch (m_check.state()) {
    case VersionCheck::State::Idle:
    case VersionCheck::State::Checking:
        // An empty text tells the view to hide the status line; while checking, the progress bar
        // speaks instead.
        return {};
    case VersionCheck::State::UpToDate:
        return upToDateText();
    case VersionCheck::State::Available:
        return availableText(m_check.publishedVersion());
    case VersionCheck::State::Failed:
        return failedText();
    }
    // Every listed state returns above. This covers a value outside them and keeps the function
    // from ending without a result.
    return {};
}

void SupportSectionModel::openDownloadPage() const
{
    const std::optional<QUrl> page = m_check.productPageUrl();
    // Tests the state and the page again instead of relying on the button being hidden, so a call
    // at another moment does nothing.
    if (m_check.state() == VersionCheck::State::Available && page && m_services.openUrl)
        m_services.openUrl(*page);
}

bool SupportSectionModel::offersUsageSharing()
{
    // Without an endpoint there is nowhere to send statistics, and the view then builds no privacy
    // section.
    return TelemetryReporter::hasEndpoint();
}

QString SupportSectionModel::privacyHeader()
{
    return u"Privacy"_s;
}

QString SupportSectionModel::shareTitle()
{
    return u"Share usage statistics"_s;
}

QString SupportSectionModel::privacyCaption()
{
    return u"A daily count of how the app is set up, plus your Linux and app version. It carries a random ID made "
           "on this computer so one computer is not counted as seven; switching this off deletes it. Never which "
           "symbols, cities, accounts or feeds you follow."_s;
}

QString SupportSectionModel::copyTitle()
{
    return u"Copy"_s;
}

QString SupportSectionModel::copiedText()
{
    return u"copied"_s;
}

QString SupportSectionModel::whatIsSentTitle()
{
    return u"What exactly is sent"_s;
}

bool SupportSectionModel::telemetryEnabled() const
{
    return SettingsKeys::fennerwhiskTelemetryEnabled().value();
}

void SupportSectionModel::telemetryChanged()
{
    if (telemetryEnabled()) {
        if (m_services.resetTelemetrySchedule)
            m_services.resetTelemetrySchedule();
    } else {
        // Switching off erases the ID, after which installIdText yields nothing and copyInstallId
        // returns at once. Switching on again does not restore it: the row stays hidden until a
        // new non-empty ID is stored.
        SettingsKeys::fennerwhiskInstallID().setValue(QString());
    }
}

std::optional<QString> SupportSectionModel::installIdText() const
{
    const QString id = SettingsKeys::fennerwhiskInstallID().value();
    if (!telemetryEnabled() || id.isEmpty())
        return std::nullopt;
    // Shows the first eight characters only: "1a2b3c4d5e6f" becomes "ID 1a2b3c4d…". A shorter ID
    // is shown whole, still followed by the ellipsis.
    return u"ID "_s + id.left(8) + u"…"_s;
}

void SupportSectionModel::copyInstallId()
{
    const QString id = SettingsKeys::fennerwhiskInstallID().value();
    if (id.isEmpty())
        return;
    // The full ID is copied, not the shortened form on screen.
    if (m_services.copyText)
        m_services.copyText(id);
    // Once the flag is set, later copies still replace the clipboard text but send no further
    // signal, so the view's "copied" label simply stays.
    if (!m_copiedId) {
        m_copiedId = true;
        Q_EMIT copiedIdChanged(true);
    }
}

std::optional<QUrl> SupportSectionModel::whatIsSentUrl()
{
    std::optional<QUrl> url = SupportLinks::privacy();
    // Points at the "usage" part of the same page that the Privacy Notice link opens, replacing
    // any fragment already there. A missing address is passed on as missing, and the view then
    // leaves the link out.
    if (url)
        url->setFragment(u"usage"_s);
    return url;
}

QString SupportSectionModel::helpHeader()
{
    return u"Help & support"_s;
}

QList<SupportSectionModel::HelpLink> SupportSectionModel::helpLinks()
{
    // Two lists are used so that the logs entry can sit between them. Entries without an address
    // are dropped, so the result has between one and seven links.
    const QList<std::pair<QString, std::optional<QUrl>>> addresses{
        {u"Help & user guide"_s, SupportLinks::help()},
        {u"Documentation & install guide"_s, SupportLinks::installGuide()},
        {u"Contact support"_s, SupportLinks::supportMail()},
    };
    const QList<std::pair<QString, std::optional<QUrl>>> legal{
        {u"Website"_s, SupportLinks::website()},
        {u"Terms of Use"_s, SupportLinks::terms()},
        {u"Privacy Notice"_s, SupportLinks::privacy()},
    };
    QList<HelpLink> links;
    for (const auto &[title, url] : addresses) {
        if (url)
            links.append({title, url});
    }
    // The missing address is what marks this entry for openHelpLink. That is why the loops must
    // skip titles without an address: if appended, they would open the logs folder when clicked.
    links.append({u"Open logs folder"_s, std::nullopt});
    for (const auto &[title, url] : legal) {
        if (url)
            links.append({title, url});
    }
    return links;
}

void SupportSectionModel::openHelpLink(const HelpLink &link) const
{
    // Decided by the address alone; the title plays no part, so callers may leave it empty.
    if (!link.url) {
        if (m_services.openLogsFolder)
            m_services.openLogsFolder();
        return;
    }
    // The address is handed over unchanged whatever its scheme, so web pages and the support
    // contact take the same route.
    if (m_services.openUrl)
        m_services.openUrl(*link.url);
}

QString SupportSectionModel::legalHeader()
{
    return u"Legal"_s;
}

QString SupportSectionModel::legalText()
{
    return u"Fennerwhisk shows market data for information only — it is not financial, investment, or trading "
           "advice. Prices may be delayed, inaccurate, or differ from official sources. “Live” tickers stream 24/7 "
           "from a real-time crypto-derivatives venue, so their prices can differ from the underlying asset’s "
           "official or spot price and don’t pause for market hours. Don’t rely on this data for trading or "
           "financial decisions. Caldrumwerk accepts no liability for any loss or damage arising from use of the "
           "app or its data."_s;
}

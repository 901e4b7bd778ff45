/*
 * Builds the support addresses from two constants and shows the logs folder on the desktop. The
 * page links go through `onSite`, which returns nothing when the base is empty, so callers must
 * test the optional first. `openLogsFolder` asks the file manager over the session bus without
 * waiting for the reply and falls back to the desktop's URL opener.
 */
#include "ui/app/support_links.h"

#include "core/services/logs_folder.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QDir>

using namespace Qt::StringLiterals;

namespace {

std::optional<QUrl> onSite(const QString &path, const QString &fragment = {})
{
    if (std::string_view(SupportLinks::siteBase).empty())
        return std::nullopt;
    QUrl url(QString::fromLatin1(SupportLinks::siteBase));
    // Replaces any path the base carries, so a subfolder in it would be lost.
    url.setPath(path);
    if (!fragment.isEmpty())
        url.setFragment(fragment);
    return url;
}

} // namespace

std::optional<QUrl> SupportLinks::help()
{
    return onSite(u"/fennerwhisk/help/"_s);
}

std::optional<QUrl> SupportLinks::installGuide()
{
    return onSite(u"/fennerwhisk"_s, u"install"_s);
}

std::optional<QUrl> SupportLinks::website()
{
    return onSite(u"/fennerwhisk"_s);
}

std::optional<QUrl> SupportLinks::terms()
{
    return onSite(u"/fennerwhisk/terms/"_s);
}

std::optional<QUrl> SupportLinks::privacy()
{
    return onSite(u"/fennerwhisk/privacy/"_s);
}

std::optional<QUrl> SupportLinks::supportMail()
{
    if (std::string_view(supportMailbox).empty())
        return std::nullopt;
    return QUrl(u"mailto:"_s + QString::fromLatin1(supportMailbox) + u"?subject=Fennerwhisk%20support"_s);
}

void SupportLinks::openLogsFolder()
{
    const QString folder = LogsFolder::path();
    QDir().mkpath(folder); // shown even when this fails
    const QUrl url = QUrl::fromLocalFile(folder);

    // The file manager's own interface selects the folder; without one, open it.
    QDBusMessage call =
        QDBusMessage::createMethodCall(u"org.freedesktop.FileManager1"_s, u"/org/freedesktop/FileManager1"_s,
                                       u"org.freedesktop.FileManager1"_s, u"ShowItems"_s);
    // ShowItems takes URIs, so the folder goes in as a file URL, not as a plain path.
    call << QStringList{url.toString()} << QString();
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        QDesktopServices::openUrl(url);
        return;
    }
    // The reply comes after this function has returned: the handler holds its own copy of `url`
    // and deletes the watcher, which has no parent to do so.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, [url](QDBusPendingCallWatcher *finished) {
        if (finished->isError())
            QDesktopServices::openUrl(url);
        finished->deleteLater();
    });
}

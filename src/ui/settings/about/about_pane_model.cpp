/*
 * Supplies the fixed texts of the settings pane and the state behind its login switch and its
 * confirmed reset. Work on the system goes through the function objects in m_services; an empty
 * one is skipped, so a caller may fill in just some of them. The two flags that can go both ways
 * change through private setters that signal real changes only. A reset takes two steps:
 * requestReset raises the confirming flag, and confirmReset acts only while that flag is up.
 */
#include "ui/settings/about/about_pane_model.h"

#include "core/models/settings_keys.h"
#include "core/models/settings_reset.h"
#include "core/services/login_item.h"

#include <QDesktopServices>
#include <QDir>
#include <QUrl>

using namespace Qt::StringLiterals;

AboutServices AboutServices::platform()
{
    // The initialisers are matched to the fields by position. Three of the four share the
    // signature void(), so swapping two of those would still compile and run the wrong action.
    return {
        [] { LoginItem().sync(); },
        [] { return LoginItem().isBlocked(); },
        [] {
            const QString folder = LoginItem::defaultAutostartFolder();
            // Creates the folder first, because a user without any autostart entries may not have
            // one yet and there would be nothing to open.
            QDir().mkpath(folder);
            QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
        },
        [] { SettingsReset::toDefaults(); },
    };
}

AboutPaneModel::AboutPaneModel(AboutServices services, QObject *parent)
    : QObject(parent), m_services(std::move(services))
{ }

QString AboutPaneModel::appName()
{
    return u"Fennerwhisk"_s;
}

QString AboutPaneModel::versionString(const std::optional<QString> &shortVersion, const std::optional<QString> &build)
{
    // Version "1.2" without a build number gives "v1.2 (build ?)".
    return u"v"_s + shortVersion.value_or(u"?"_s) + u" (build "_s + build.value_or(u"?"_s) + u")"_s;
}

QString AboutPaneModel::versionString()
{
    // The build number comes from the build system when it supplies one.
#ifdef FENNERWHISK_BUILD
    const std::optional<QString> build = QStringLiteral(FENNERWHISK_BUILD);
#else
    const std::optional<QString> build;
#endif
    const QString version = QStringLiteral(FENNERWHISK_VERSION);
    // An empty macro value becomes nullopt here, since value_or replaces only a missing value: an
    // empty version passed through would read "v (build 7)" instead of "v? (build 7)".
    return versionString(version.isEmpty() ? std::nullopt : std::optional(version),
                         build && build->isEmpty() ? std::nullopt : build);
}

QString AboutPaneModel::ownershipNotice()
{
    return u"© 2025 Caldrumwerk\nAll rights reserved."_s;
}

QString AboutPaneModel::startupHeader()
{
    return u"Startup"_s;
}

QString AboutPaneModel::launchAtLoginTitle()
{
    return u"Start Fennerwhisk at login"_s;
}

QString AboutPaneModel::loginItemWarning()
{
    return u"Your desktop has this autostart entry disabled. Re-enable Fennerwhisk in your desktop's startup "
           "applications settings to autostart."_s;
}

QString AboutPaneModel::openLoginItemsTitle()
{
    return u"Open Autostart Folder"_s;
}

QString AboutPaneModel::startupFooter()
{
    return u"Adds Fennerwhisk to your desktop's autostart entries so the strips are live right after a reboot. On by "
           "default."_s;
}

bool AboutPaneModel::launchAtLogin() const
{
    return SettingsKeys::fennerwhiskLaunchAtLogin().value();
}

void AboutPaneModel::launchAtLoginChanged()
{
    if (m_services.syncLoginItem)
        m_services.syncLoginItem();
    refreshLoginItemBlocked();
}

void AboutPaneModel::refreshLoginItemBlocked()
{
    // The && tests the function object before calling it, as calling an empty std::function
    // throws. Without one the entry counts as not blocked.
    setLoginItemBlocked(m_services.loginItemBlocked && m_services.loginItemBlocked());
}

void AboutPaneModel::openLoginItems() const
{
    if (m_services.openLoginItems)
        m_services.openLoginItems();
}

QString AboutPaneModel::resetHeader()
{
    return u"Reset"_s;
}

QString AboutPaneModel::resetButtonTitle()
{
    return u"Reset all settings to defaults"_s;
}

QString AboutPaneModel::resetDoneText()
{
    return u"Settings reset to defaults."_s;
}

QString AboutPaneModel::resetFooter()
{
    return u"Restores appearance, layout, motion, news and calibration settings to their defaults. Your watchlist "
           "is not affected."_s;
}

QString AboutPaneModel::confirmTitle()
{
    return u"Reset all settings to defaults?"_s;
}

QString AboutPaneModel::confirmMessage()
{
    return u"Appearance, layout, motion, news and calibration return to defaults. Your watchlist and hidden tickers "
           "stay as they are."_s;
}

QString AboutPaneModel::confirmResetTitle()
{
    return u"Reset settings"_s;
}

QString AboutPaneModel::cancelTitle()
{
    return u"Cancel"_s;
}

void AboutPaneModel::requestReset()
{
    setConfirmingReset(true);
}

void AboutPaneModel::confirmReset()
{
    if (!m_confirmingReset)
        return;
    // Lowering the flag before the reset tells listeners that the question is answered, and makes
    // a repeated call return at the check above.
    setConfirmingReset(false);
    if (m_services.resetSettings)
        m_services.resetSettings();
    // didResetChanged follows the reset itself and is sent once per model; a second reset still
    // runs but finds the flag already set.
    if (!m_didReset) {
        m_didReset = true;
        Q_EMIT didResetChanged(true);
    }
}

void AboutPaneModel::cancelReset()
{
    setConfirmingReset(false);
}

void AboutPaneModel::setLoginItemBlocked(bool blocked)
{
    if (blocked == m_loginItemBlocked)
        return;
    // Stored before the signal, so a slot that calls loginItemBlocked() reads the new value.
    m_loginItemBlocked = blocked;
    Q_EMIT loginItemBlockedChanged(blocked);
}

void AboutPaneModel::setConfirmingReset(bool confirming)
{
    if (confirming == m_confirmingReset)
        return;
    m_confirmingReset = confirming;
    Q_EMIT confirmingResetChanged(confirming);
}

#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

// What the About pane asks of the platform; tests put fakes in.
struct AboutServices
{
    // Brings the autostart entry in step with the launch-at-login setting.
    std::function<void()> syncLoginItem;
    // Whether the desktop holds the wanted autostart entry switched off, so that only the user
    // can turn it back on.
    std::function<bool()> loginItemBlocked;
    // Shows where the autostart entries live.
    std::function<void()> openLoginItems;
    // Restores the look-and-behaviour settings and rewrites the companion file.
    std::function<void()> resetSettings;

    static AboutServices platform();
};

// What the About pane shows and does, without widgets: the identity lines, the startup switch
// and its warning, the confirmed reset, and the pane's fixed texts. It lives for one showing of
// the pane, so its flags start false each time.
class AboutPaneModel : public QObject
{
    Q_OBJECT

public:
    explicit AboutPaneModel(AboutServices services = AboutServices::platform(), QObject *parent = nullptr);

    // ---- identity
    static QString appName();
    // "v" + short version + " (build " + build + ")", "?" standing in for a missing value.
    static QString versionString(const std::optional<QString> &shortVersion, const std::optional<QString> &build);
    // The running program's line, from the version and build number the build was made with.
    static QString versionString();
    static QString ownershipNotice();

    // ---- startup
    static QString startupHeader();
    static QString launchAtLoginTitle();
    static QString loginItemWarning();
    static QString openLoginItemsTitle();
    static QString startupFooter();

    bool launchAtLogin() const;
    // After the user flipped the switch (the setting already holds the new value): syncs the
    // autostart entry, then asks whether the desktop holds it switched off.
    void launchAtLoginChanged();
    bool loginItemBlocked() const { return m_loginItemBlocked; }
    // When the section is shown: asks again without syncing.
    void refreshLoginItemBlocked();
    void openLoginItems() const;

    // ---- reset
    static QString resetHeader();
    static QString resetButtonTitle();
    static QString resetDoneText();
    static QString resetFooter();
    static QString confirmTitle();
    static QString confirmMessage();
    static QString confirmResetTitle();
    static QString cancelTitle();

    bool isConfirmingReset() const { return m_confirmingReset; }
    // The reset button: asks for confirmation, resets nothing yet.
    void requestReset();
    // The confirmation's two answers; either closes it.
    void confirmReset();
    void cancelReset();
    // A reset was carried out during this showing of the pane.
    bool didReset() const { return m_didReset; }

Q_SIGNALS:
    void loginItemBlockedChanged(bool blocked);
    void confirmingResetChanged(bool confirming);
    void didResetChanged(bool didReset);

private:
    void setLoginItemBlocked(bool blocked);
    void setConfirmingReset(bool confirming);

    AboutServices m_services;
    bool m_confirmingReset = false;
    bool m_didReset = false;
    bool m_loginItemBlocked = false;
};

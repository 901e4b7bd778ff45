#pragma once

#include "core/models/screen_info.h"
#include "core/prefs/updates.h"
#include "ui/app/expansion.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class AppShortcuts;
class FourFingerTap;
class FullscreenObserver;
class GlobalHotkey;
class GlobalPointerMonitor;
class HostPanel;
class ModalBoxKeyboard;
class QMenu;
class QScreen;
class QSystemTrayIcon;
class ShaderDriver;
class StripRow;
class SingleInstance;

// The application's life cycle: the launch sequence that starts every service in its fixed
// order, one host panel per qualifying screen, the shared expansion state with the monitors
// that collapse it, hiding while another program is full-screen, the hotkey and the tap, and
// the tray item shown while no panel exists.
class AppDelegate : public QObject
{
    Q_OBJECT

public:
    explicit AppDelegate(SingleInstance &instance, QObject *parent = nullptr);
    ~AppDelegate() override;

    void applicationDidFinishLaunching();
    void applicationWillTerminate();
    // A second launch: the panels are built again.
    void reopen();

    Expansion &expansion() { return m_expansion; }
    qsizetype panelCount() const { return qsizetype(m_panels.size()); }

    // The screens the agent knows, as the panels are built from them. Tests replace them.
    void setScreenSource(std::function<QList<ScreenInfo>()> source);
    // What says whether another program is full-screen; the shared observer unless a test
    // gives its own before launching.
    void setFullscreenObserver(FullscreenObserver &observer) { m_fullscreen = &observer; }

    void rebuildPanels();
    void applyExpansion(bool expanded);
    void applyFullscreenVisibility();
    void applyInputSettings();
    void handleGlobalMouseMove(QPointF point);
    void handleClickOutside(QPointF point);

private:
    void updateFallbackControl();
    void scheduleRebuild();
    void watchScreen(QScreen *screen);
    void addPanel(const QString &id, const ScreenInfo &screen);
    void connectStripFeeds();
    void feedRow(StripRow &row) const;
    ShaderDriver &shaderDriver();
    bool insideAnyPanel(QPointF point, double margin) const;
    bool overOwnWindow(QPointF point) const;
    FullscreenObserver &fullscreen() const;
    QList<ScreenInfo> screens() const;

    SingleInstance &m_instance;
    Expansion m_expansion;
    std::map<QString, std::unique_ptr<HostPanel>> m_panels; // by screen id
    std::function<QList<ScreenInfo>()> m_screenSource;
    FullscreenObserver *m_fullscreen = nullptr; // the shared observer when null
    std::unique_ptr<QSystemTrayIcon> m_fallbackTray;
    std::unique_ptr<QMenu> m_fallbackMenu;
    std::unique_ptr<AppShortcuts> m_shortcuts; // from the launch on
    std::unique_ptr<ModalBoxKeyboard> m_modalBoxKeyboard; // from the launch on
    bool m_openedSettingsForNoTray = false;
    std::vector<std::unique_ptr<Prefs::UpdateStream<std::monostate>>> m_settingsStreams;
    std::unique_ptr<GlobalPointerMonitor> m_pointer;
    std::unique_ptr<GlobalHotkey> m_hotkey;
    std::unique_ptr<ShaderDriver> m_shader; // the island backgrounds' one frame clock
    bool m_feedsConnected = false; // the engine feeds the strips
    bool m_rebuildPending = false;
    std::pair<bool, bool> m_lastExpansion{false, false};
    std::vector<QMetaObject::Connection> m_connections;
};

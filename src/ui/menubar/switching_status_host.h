#pragma once

#include "ui/menubar/status_item_host.h"
#include "ui/menubar/tray_presence.h"

#include <QObject>

#include <functional>
#include <memory>
#include <vector>

// Pins in the tray while the desktop has one, and in the pin bar while it has none. When the
// tray goes (a panel restarting, a tray closed) the pins move to the bar with their titles,
// and back to the tray when one returns; the controller sees one host throughout.
//
// Only one of the two hosts exists at a time. It keeps what each item shows, so a new host
// is given every item in the order they were made, each with its last title.
class SwitchingStatusHost final : public QObject, public StatusItemHost
{
    Q_OBJECT

public:
    using Factory = std::function<std::unique_ptr<StatusItemHost>()>;

    SwitchingStatusHost(std::unique_ptr<TrayPresence> presence, Factory tray, Factory bar, QObject *parent = nullptr);
    ~SwitchingStatusHost() override;

    void setActivationHandler(Activated handler) override;
    void createItem(const QString &itemKey, const std::optional<QString> &glyph, const QString &toolTip) override;
    void setTitle(const QString &itemKey, const PinDecision::TitleParts &parts) override;
    void removeItem(const QString &itemKey) override;

    bool inTray() const { return m_inTray; }
    // The host that shows the items now.
    StatusItemHost *current() const { return m_current.get(); }

private:
    struct Item
    {
        QString key;
        std::optional<QString> glyph;
        QString toolTip;
        std::optional<PinDecision::TitleParts> title;
    };

    void show(bool inTray);
    std::vector<Item>::iterator find(const QString &itemKey);

    std::unique_ptr<TrayPresence> m_presence;
    Factory m_tray;
    Factory m_bar;
    Activated m_activated;
    std::vector<Item> m_items; // in the order they were made
    std::unique_ptr<StatusItemHost> m_current;
    bool m_inTray = false;
};

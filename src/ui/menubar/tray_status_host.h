#pragma once

#include "ui/menubar/status_item_host.h"
#include "ui/menubar/tray_icon.h"

#include <QColor>
#include <QObject>

#include <map>
#include <memory>

class QSystemTrayIcon;

// Pins as tray icons. A tray shows a small square picture, not text, so each icon holds the
// slot's reading in large digits (see TrayIcon), and the tooltip the whole title. A left click
// opens the pin's popover under the icon when the tray tells where the icon is, else at the
// pointer. A title that leaves the face as it was (a ticker's price moves, its change does not)
// keeps the icon and what it has drawn.
class TrayStatusHost final : public QObject, public StatusItemHost
{
    Q_OBJECT

public:
    // `label` is the colour of plain text in the icons.
    explicit TrayStatusHost(QColor label = Qt::white, QObject *parent = nullptr);
    ~TrayStatusHost() override;

    void setActivationHandler(Activated handler) override;
    void createItem(const QString &itemKey, const std::optional<QString> &glyph, const QString &toolTip) override;
    void setTitle(const QString &itemKey, const PinDecision::TitleParts &parts) override;
    void removeItem(const QString &itemKey) override;

    // The tray icon of an item, for tests; null when there is none.
    QSystemTrayIcon *icon(const QString &itemKey) const;

private:
    struct Item
    {
        std::unique_ptr<QSystemTrayIcon> icon;
        std::optional<QString> glyph;
        QString toolTip;
        std::optional<TrayIcon::Face> face; // what the icon shows, none before the first title
    };

    QColor m_label;
    Activated m_activated;
    std::map<QString, Item> m_items;
};

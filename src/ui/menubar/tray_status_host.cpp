/*
 * Keeps one QSystemTrayIcon per item key and turns each title into a picture and a tooltip. An
 * item starts hidden, its first title draws and shows it, and later titles redraw the picture only
 * when the face differs. Clicks travel the other way, from the icon's signal to one handler shared
 * by the items, with the key telling them apart. The map owns the icons, so erasing an entry also
 * takes the icon out of the tray.
 */
#include "ui/menubar/tray_status_host.h"

#include "ui/menubar/pin_title.h"
#include "ui/menubar/tray_icon.h"

#include <QCoreApplication>
#include <QCursor>
#include <QIcon>
#include <QSystemTrayIcon>

TrayStatusHost::TrayStatusHost(QColor label, QObject *parent) : QObject(parent), m_label(label)
{
    // Tray icons must leave before the platform does; a host that lives as long as the
    // program lets them go when it quits.
    if (QCoreApplication *app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, [this] { m_items.clear(); });
}

TrayStatusHost::~TrayStatusHost() = default;

void TrayStatusHost::setActivationHandler(Activated handler)
{
    m_activated = std::move(handler);
}

// A key already in use gets a new hidden icon. The old one is destroyed with its face, so the next
// title draws and shows the item again.
void TrayStatusHost::createItem(const QString &itemKey, const std::optional<QString> &glyph, const QString &toolTip)
{
    Item item{std::make_unique<QSystemTrayIcon>(), glyph, toolTip, std::nullopt};
    QSystemTrayIcon *icon = item.icon.get();
    icon->setToolTip(toolTip);
    // The handler is looked up at click time, so one set after the item was created still applies.
    connect(icon, &QSystemTrayIcon::activated, this, [this, itemKey, icon](QSystemTrayIcon::ActivationReason reason) {
        if (reason != QSystemTrayIcon::Trigger || !m_activated)
            return;
        PopoverAnchor anchor;
        const QRect geometry = icon->geometry();
        if (geometry.isValid() && !geometry.isEmpty())
            anchor.itemGeometry = geometry;
        anchor.cursor = QCursor::pos();
        m_activated(itemKey, anchor);
    });
    // Shown with its first title: an icon without a picture would be a blank square.
    m_items.insert_or_assign(itemKey, std::move(item));
}

void TrayStatusHost::setTitle(const QString &itemKey, const PinDecision::TitleParts &parts)
{
    const auto found = m_items.find(itemKey);
    if (found == m_items.end())
        return;
    Item &item = found->second;
    TrayIcon::Face face = TrayIcon::face(parts, item.glyph, m_label);
    // Before the first title the item holds no face, which differs from every real one, so the
    // first picture is always set.
    if (face != item.face) {
        item.icon->setIcon(TrayIcon::icon(face));
        item.face = std::move(face);
    }
    item.icon->setToolTip(item.toolTip + u'\n' + PinTitle::text(parts));
    if (!item.icon->isVisible())
        item.icon->show();
}

void TrayStatusHost::removeItem(const QString &itemKey)
{
    m_items.erase(itemKey);
}

QSystemTrayIcon *TrayStatusHost::icon(const QString &itemKey) const
{
    const auto found = m_items.find(itemKey);
    return found == m_items.end() ? nullptr : found->second.icon.get();
}

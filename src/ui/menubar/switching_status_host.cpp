/*
 * Passes item calls on to the current host while keeping its own record of the items. When the
 * tray's availability changes, show() builds the other host and replays that record into it.
 * Clicks come back the other way, through a lambda that show() installs on each new host.
 */
#include "ui/menubar/switching_status_host.h"

#include <algorithm>

SwitchingStatusHost::SwitchingStatusHost(std::unique_ptr<TrayPresence> presence, Factory tray, Factory bar,
                                         QObject *parent)
    : QObject(parent), m_presence(std::move(presence)), m_tray(std::move(tray)), m_bar(std::move(bar))
{
    // Builds the first host at once, since the other methods use m_current unchecked; neither
    // factory may return null.
    show(m_presence->isAvailable());
    connect(m_presence.get(), &TrayPresence::availabilityChanged, this, [this](bool available) {
        // News that repeats the present state must not rebuild the host.
        if (available != m_inTray)
            show(available);
    });
}

SwitchingStatusHost::~SwitchingStatusHost() = default;

void SwitchingStatusHost::setActivationHandler(Activated handler)
{
    m_activated = std::move(handler);
}

void SwitchingStatusHost::createItem(const QString &itemKey, const std::optional<QString> &glyph,
                                     const QString &toolTip)
{
    // A key created again moves to the end of the order and loses its stored title until the next
    // setTitle().
    if (const auto found = find(itemKey); found != m_items.end())
        m_items.erase(found);
    m_items.push_back({itemKey, glyph, toolTip, std::nullopt});
    m_current->createItem(itemKey, glyph, toolTip);
}

void SwitchingStatusHost::setTitle(const QString &itemKey, const PinDecision::TitleParts &parts)
{
    const auto found = find(itemKey);
    // A title for an unknown key is dropped, not forwarded.
    if (found == m_items.end())
        return;
    found->title = parts;
    m_current->setTitle(itemKey, parts);
}

void SwitchingStatusHost::removeItem(const QString &itemKey)
{
    if (const auto found = find(itemKey); found != m_items.end())
        m_items.erase(found);
    m_current->removeItem(itemKey);
}

void SwitchingStatusHost::show(bool inTray)
{
    // The old host's windows and icons go before the new ones come, so the pins never show
    // twice.
    m_current.reset();
    m_inTray = inTray;
    m_current = inTray ? m_tray() : m_bar();
    // Looks m_activated up at click time, because the first host is made before the controller
    // sets its handler.
    m_current->setActivationHandler([this](const QString &itemKey, const PopoverAnchor &anchor) {
        if (m_activated)
            m_activated(itemKey, anchor);
    });
    for (const Item &item : m_items) {
        m_current->createItem(item.key, item.glyph, item.toolTip);
        if (item.title)
            m_current->setTitle(item.key, *item.title);
    }
}

std::vector<SwitchingStatusHost::Item>::iterator SwitchingStatusHost::find(const QString &itemKey)
{
    return std::find_if(m_items.begin(), m_items.end(), [&itemKey](const Item &item) { return item.key == itemKey; });
}

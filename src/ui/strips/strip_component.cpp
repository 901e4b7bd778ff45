/*
 * Drops repeated layout and visibility changes before calling the subclass hooks, and ties the
 * marquee pause to hovering over a shown strip.
 */
#include "ui/strips/strip_component.h"

#include "core/models/settings_keys.h"
#include "core/prefs/key.h"

StripComponent::StripComponent(StripContext context, QObject *parent)
    : QObject(parent), m_context(std::move(context)), m_pause(m_context.clock)
{ }

StripComponent::~StripComponent() = default;

void StripComponent::setLayout(const FlankLayout &layout)
{
    if (layout == m_layout)
        return;
    m_layout = layout;
    layoutChanged();
    Q_EMIT updateRequested();
}

void StripComponent::setShown(bool shown)
{
    if (shown == m_shown)
        return;
    m_shown = shown;
    // Runs before shownChanged(), so the hook already finds the hover cleared.
    if (!shown)
        setHovered(false);
    shownChanged();
}

void StripComponent::setHovered(bool hovered)
{
    m_hovered = hovered && m_shown;
    if (!m_hovered)
        m_pause.release();
    else if (Prefs::value(SettingsKeys::fennerwhiskPauseOnHover()))
        m_pause.hold();
}

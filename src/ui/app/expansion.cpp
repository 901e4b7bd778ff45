/*
 * Stores the two flags and signals only real changes, so repeated values notify nobody.
 */
#include "ui/app/expansion.h"

void Expansion::setExpanded(bool expanded)
{
    if (expanded == m_expanded)
        return;
    m_expanded = expanded;
    Q_EMIT changed();
}

void Expansion::setPinned(bool pinned)
{
    if (pinned == m_pinned)
        return;
    m_pinned = pinned;
    Q_EMIT changed();
}

void Expansion::togglePinned()
{
    if (m_expanded && m_pinned) {
        setExpanded(false);
        setPinned(false);
    } else {
        // Open but unpinned becomes pinned with one changed(); closed and unpinned emits two.
        setExpanded(true);
        setPinned(true);
    }
}

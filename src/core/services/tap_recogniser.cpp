/*
 * Works in two stages: TouchpadFrames folds raw events into a finger state and emits it as a frame
 * at each report, and TapRecogniser folds frames into contacts, judging each when the fingers
 * lift. A drop noted in the first stage travels with the next frame and spoils the contact it
 * touches in the second.
 */
#include "core/services/tap_recogniser.h"

#include <algorithm>
#include <bit>

std::optional<TapRecogniser::ContactEnd> TapRecogniser::feed(const TouchFrame &frame)
{
    // Checked before the finger count, so a drop just before the lifting frame spoils the contact
    // as well.
    if (frame.afterDrop && m_active)
        m_spoiled = true;

    if (frame.fingers >= 1) {
        if (m_active) {
            m_peak = std::max(m_peak, frame.fingers);
        } else {
            // A contact first seen after a drop may have started during it.
            m_active = true;
            m_spoiled = frame.afterDrop;
            m_start = frame.time;
            m_peak = frame.fingers;
        }
        return std::nullopt;
    }
    if (!m_active)
        return std::nullopt;

    const double duration = frame.time - m_start;
    // After a tap ending at 10.0 s, one ending at 10.4 s is refused; as it leaves m_lastTap alone,
    // another ending at 10.6 s can count.
    const bool tap = !m_spoiled && m_peak == tapFingers && duration < maxDuration &&
        (!m_lastTap || frame.time - *m_lastTap > minGap);
    const ContactEnd end{m_peak, duration, tap};
    if (tap)
        m_lastTap = frame.time;
    reset();
    return end;
}

void TapRecogniser::reset()
{
    m_active = false;
    m_spoiled = false;
    m_start = 0;
    m_peak = 0;
}

std::optional<TouchFrame> TouchpadFrames::feed(const Event &event)
{
    switch (event.type) {
    case EV_KEY: {
        const auto tool = std::find(fingerTools.cbegin(), fingerTools.cend(), event.code);
        if (tool == fingerTools.cend())
            break;
        const unsigned bit = 1u << (tool - fingerTools.cbegin());
        // A value of 2 is a key repeat: still down.
        m_toolsDown = event.value != 0 ? (m_toolsDown | bit) : (m_toolsDown & ~bit);
        break;
    }
    case EV_ABS:
        if (event.code == ABS_MT_SLOT) {
            m_slot = event.value;
        } else if (event.code == ABS_MT_TRACKING_ID) {
            // The slot is remembered between events, so an id applies to the slot selected last.
            if (event.value >= 0)
                m_touchingSlots.insert(m_slot);
            else
                m_touchingSlots.erase(m_slot);
        }
        break;
    case EV_SYN:
        if (event.code == SYN_DROPPED) {
            m_dropped = true;
        } else if (event.code == SYN_REPORT) {
            const TouchFrame frame{fingers(), event.time, m_dropped};
            m_dropped = false;
            return frame;
        }
        break;
    default:
        break;
    }
    return std::nullopt;
}

int TouchpadFrames::fingers() const
{
    // The highest bit decides: BTN_TOOL_QUADTAP is bit 3, value 8, whose width is 4 fingers.
    const int fromTools = m_toolsDown == 0 ? 0 : int(std::bit_width(m_toolsDown));
    return std::max(fromTools, int(m_touchingSlots.size()));
}

#pragma once

#include <QtGlobal>

#include <linux/input-event-codes.h>

#include <array>
#include <optional>
#include <set>

// One touch frame of a touchpad: how many fingers rest on it, and when.
struct TouchFrame
{
    int fingers = 0;
    double time = 0; // seconds on a monotonic clock
    // The device dropped events just before this frame, so what happened meanwhile is unknown.
    bool afterDrop = false;

    bool operator==(const TouchFrame &) const = default;
};

// Recognises a four-finger tap in a touchpad's frames. A contact runs from the first frame
// with a finger to the first frame without one. It is a tap when the most fingers it had were
// exactly four, it lasted less than a second, and it ended more than half a second after the
// previous tap.
class TapRecogniser
{
public:
    static constexpr int tapFingers = 4;
    static constexpr double maxDuration = 1.0; // seconds, exclusive
    static constexpr double minGap = 0.5; // seconds since the previous tap, exclusive

    struct ContactEnd
    {
        int peak = 0; // the most fingers seen during the contact
        double duration = 0; // seconds
        bool tap = false;

        // One and two fingers are everyday pointing and scrolling, not worth a log line.
        bool worthLogging() const { return tap || peak >= 3; }
        bool operator==(const ContactEnd &) const = default;
    };

    // Takes the next frame; gives the contact that this frame ended, if it ended one.
    std::optional<ContactEnd> feed(const TouchFrame &frame);

    // Forgets the contact in progress; the time of the last tap stays.
    void reset();
    bool inContact() const { return m_active; }

private:
    bool m_active = false;
    // Frames of this contact were lost: its peak and length are unknown, so it is no tap.
    bool m_spoiled = false;
    double m_start = 0;
    int m_peak = 0;
    std::optional<double> m_lastTap;
};

// Follows one multi-touch touchpad through its evdev events and gives one frame per
// SYN_REPORT. The finger count is the larger of the BTN_TOOL_* finger tool that is down and
// the number of slots holding a touch: a touchpad tracks fewer touches than it can count.
// After SYN_DROPPED, feed the events of the resync too (they bring the state up to date);
// the frame that ends it is marked as following a drop.
class TouchpadFrames
{
public:
    // The finger tools, each counting one more finger than the one before.
    static constexpr std::array<quint16, 5> fingerTools{BTN_TOOL_FINGER, BTN_TOOL_DOUBLETAP, BTN_TOOL_TRIPLETAP,
                                                        BTN_TOOL_QUADTAP, BTN_TOOL_QUINTTAP};

    struct Event
    {
        quint16 type = 0;
        quint16 code = 0;
        qint32 value = 0;
        double time = 0; // seconds
    };

    std::optional<TouchFrame> feed(const Event &event);

    // The history before now is unknown (the device was opened with fingers down): the next
    // frame is marked as following a drop.
    void markDropped() { m_dropped = true; }

    int fingers() const;

private:
    int m_slot = 0;
    std::set<int> m_touchingSlots;
    unsigned m_toolsDown = 0; // bit n: the tool that counts n + 1 fingers
    bool m_dropped = false;
};

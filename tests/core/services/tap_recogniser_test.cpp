// The four-finger tap: the rule over touch frames, and the frames read from a touchpad's
// evdev events.
#include "core/services/tap_recogniser.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

// Stands outside the unnamed namespace because GoogleTest finds PrintTo by argument-dependent
// lookup, which searches the namespace of TouchFrame itself. A failed comparison then reads, for
// example, {4 @10.2 after drop}.
void PrintTo(const TouchFrame &frame, std::ostream *os)
{
    *os << '{' << frame.fingers << " @" << frame.time << (frame.afterDrop ? " after drop}" : "}");
}

namespace {

using ContactEnd = TapRecogniser::ContactEnd;

// Takes the time first, although TouchFrame is filled with the finger count first: at(10.2, 4)
// becomes {4, 10.2, false}. A swapped call would still compile, with the time cut to an int.
TouchFrame at(double time, int fingers)
{
    return TouchFrame{fingers, time, false};
}

// Same argument order as at(), but with the flag that marks a frame read after events were lost.
TouchFrame afterDrop(double time, int fingers)
{
    return TouchFrame{fingers, time, true};
}

// One row: the frames are fed in order to a fresh recogniser, and ends holds what feed() returned
// along the way. Frames that end no contact leave no entry, so an empty list means that no contact
// may end.
struct TapCase
{
    // Becomes part of the test's name, so it must be unique in the table and hold only letters,
    // digits and underscores.
    const char *name;
    std::vector<TouchFrame> frames;
    std::vector<ContactEnd> ends; // every contact end, in order
};

// Lives in the same unnamed namespace as TapCase, where the lookup by argument finds it.
void PrintTo(const TapCase &row, std::ostream *os)
{
    *os << row.name;
}

class Recognise : public testing::TestWithParam<TapCase>
{ };

TEST_P(Recognise, Table)
{
    // New for each row, because the recogniser remembers its last tap and would otherwise carry
    // the gap rule over into the next row.
    TapRecogniser recogniser;
    std::vector<ContactEnd> ends;
    for (const TouchFrame &frame : GetParam().frames) {
        if (const auto end = recogniser.feed(frame))
            ends.push_back(*end);
    }
    const std::vector<ContactEnd> &expected = GetParam().ends;
    // An assertion that stops the test, since the loop below indexes both lists with the same
    // index.
    ASSERT_EQ(ends.size(), expected.size());
    for (size_t index = 0; index < ends.size(); ++index) {
        SCOPED_TRACE(index);
        EXPECT_EQ(ends[index].peak, expected[index].peak);
        // Differences such as 10.6 - 10 are not exact in binary, hence the tolerance; the peak and
        // the verdict must match exactly.
        EXPECT_NEAR(ends[index].duration, expected[index].duration, 1e-9);
        EXPECT_EQ(ends[index].tap, expected[index].tap);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Frames, Recognise,
    testing::Values(
        TapCase{"NoFrames", {}, {}}, TapCase{"LiftedFramesAlone", {at(0, 0), at(0.1, 0)}, {}},
        TapCase{"FourFingersRestingSixTenths", {at(10, 4), at(10.3, 4), at(10.6, 0)}, {{4, 0.6, true}}},
        TapCase{"FourFingersHeldOneSecond", {at(10, 4), at(11, 0)}, {{4, 1.0, false}}},
        TapCase{"FourFingersJustUnderOneSecond", {at(10, 4), at(10.999, 0)}, {{4, 0.999, true}}},
        TapCase{"FirstTapRightAfterTheClockStarts", {at(0, 4), at(0.2, 0)}, {{4, 0.2, true}}},
        TapCase{"TwoTapsFourTenthsApart",
                {at(10, 4), at(10.1, 0), at(10.3, 4), at(10.5, 0)},
                {{4, 0.1, true}, {4, 0.2, false}}},
        TapCase{"TwoTapsHalfASecondApart",
                {at(10, 4), at(10.25, 0), at(10.5, 4), at(10.75, 0)},
                {{4, 0.25, true}, {4, 0.25, false}}},
        TapCase{"TwoTapsSixTenthsApart",
                {at(10, 4), at(10.1, 0), at(10.5, 4), at(10.7, 0)},
                {{4, 0.1, true}, {4, 0.2, true}}},
        // Only a tap moves the time of the last tap.
        TapCase{"GapCountsFromTheLastTapNotTheLastContact",
                {at(10, 4), at(10.1, 0), at(10.2, 4), at(10.4, 0), at(10.7, 4), at(10.8, 0)},
                {{4, 0.1, true}, {4, 0.2, false}, {4, 0.1, true}}},
        TapCase{"ThreeFingersBriefly", {at(10, 3), at(10.2, 0)}, {{3, 0.2, false}}},
        TapCase{"TwoFingersBriefly", {at(10, 2), at(10.2, 0)}, {{2, 0.2, false}}},
        TapCase{"FingersAddedOneByOneToFour",
                {at(10, 1), at(10.05, 2), at(10.1, 3), at(10.15, 4), at(10.4, 0)},
                {{4, 0.4, true}}},
        TapCase{"FiveAndBackToFour", {at(10, 4), at(10.1, 5), at(10.2, 4), at(10.3, 0)}, {{5, 0.3, false}}},
        TapCase{"LiftingSomeFingersKeepsTheContact", {at(10, 4), at(10.1, 2), at(10.2, 0)}, {{4, 0.2, true}}},
        TapCase{"NegativeCountEndsTheContact", {at(10, 4), at(10.2, -1)}, {{4, 0.2, true}}},
        // Frames were lost: neither the peak nor the length of the contact is known.
        TapCase{"DropDuringTheContact", {at(10, 4), afterDrop(10.2, 4), at(10.4, 0)}, {{4, 0.4, false}}},
        TapCase{"DropEndingTheContact", {at(10, 4), afterDrop(10.3, 0)}, {{4, 0.3, false}}},
        TapCase{"ContactFirstSeenAfterADrop", {afterDrop(10, 4), at(10.3, 0)}, {{4, 0.3, false}}},
        TapCase{"DropWithoutContactSpoilsNothing", {afterDrop(10, 0), at(10.1, 4), at(10.4, 0)}, {{4, 0.3, true}}},
        TapCase{"SpoiledContactDoesNotSpoilTheNext",
                {at(10, 4), afterDrop(10.2, 0), at(11, 4), at(11.2, 0)},
                {{4, 0.2, false}, {4, 0.2, true}}}),
    [](const auto &row) { return std::string(row.param.name); });

struct LoggingCase
{
    // Filled in the order peak, duration, tap.
    ContactEnd end;
    bool logged;
};

class Logging : public testing::TestWithParam<LoggingCase>
{ };

TEST_P(Logging, TapsAndThreeOrMoreFingers)
{
    EXPECT_EQ(GetParam().end.worthLogging(), GetParam().logged);
}

// One and two fingers stay out, three and more go in. Four fingers held for 2.0 s are no tap, yet
// still worth logging, so a refused gesture leaves a trace too.
INSTANTIATE_TEST_SUITE_P(Table, Logging,
                         testing::Values(LoggingCase{{1, 0.1, false}, false}, LoggingCase{{2, 0.1, false}, false},
                                         LoggingCase{{3, 0.1, false}, true}, LoggingCase{{4, 2.0, false}, true},
                                         LoggingCase{{4, 0.1, true}, true}, LoggingCase{{5, 0.1, false}, true}));

// The tap ends at 10.1. The contact from 10.4 to 10.5 is short enough by itself, but it ends only
// 0.4 s later, so it is refused only if reset() kept the time of that tap.
TEST(TapRecogniser, ResetForgetsTheContactButNotTheLastTap)
{
    TapRecogniser recogniser;
    recogniser.feed(at(10, 4));
    // value() throws when no contact ended, so a missing end fails the test here instead of being
    // read as a verdict.
    ASSERT_TRUE(recogniser.feed(at(10.1, 0)).value().tap);
    recogniser.feed(at(10.2, 4));
    EXPECT_TRUE(recogniser.inContact());

    // Called in the middle of a contact, so there is something to forget.
    recogniser.reset();
    EXPECT_FALSE(recogniser.inContact());
    EXPECT_EQ(recogniser.feed(at(10.3, 0)), std::nullopt) << "no contact left to end";
    recogniser.feed(at(10.4, 4));
    EXPECT_FALSE(recogniser.feed(at(10.5, 0)).value().tap) << "0.4 s after the last tap";
}

// Events of one touchpad, as evdev sends them.
using Event = TouchpadFrames::Event;

// The value is 1 for a press, 0 for a release and 2 for a repeat. The time stays 0 because a frame
// takes its time from the report that closes the packet.
Event key(quint16 code, qint32 value)
{
    return Event{EV_KEY, code, value, 0};
}

// For ABS_MT_TRACKING_ID, -1 empties the current slot and another id fills it; ABS_MT_SLOT chooses
// which slot the following events are about.
Event abs(quint16 code, qint32 value)
{
    return Event{EV_ABS, code, value, 0};
}

// Closes a packet of events. Its time is the one expected in the resulting frame.
Event report(double time)
{
    return Event{EV_SYN, SYN_REPORT, 0, time};
}

// Sent by the kernel when its event buffer overflowed. It yields no frame itself; the next report
// carries the mark.
Event dropped(double time)
{
    return Event{EV_SYN, SYN_DROPPED, 0, time};
}

struct FramesCase
{
    const char *name;
    std::vector<Event> events;
    // One entry for each SYN_REPORT among the events, in the same order.
    std::vector<TouchFrame> frames;
};

void PrintTo(const FramesCase &row, std::ostream *os)
{
    *os << row.name;
}

class Frames : public testing::TestWithParam<FramesCase>
{ };

TEST_P(Frames, Table)
{
    // New for each row, because pressed tools, filled slots and the current slot last from one
    // packet to the next.
    TouchpadFrames frames;
    std::vector<TouchFrame> seen;
    for (const Event &event : GetParam().events) {
        if (const auto frame = frames.feed(event))
            seen.push_back(*frame);
    }
    EXPECT_EQ(seen, GetParam().frames);
}

// The finger count is the larger of the filled slots and the number told by the pressed tool: two
// slots with BTN_TOOL_QUADTAP give 4, three slots with BTN_TOOL_DOUBLETAP give 3. In the row with
// slots alone, slots 0 and 1 fill for a count of 2, then each tracking id of -1 takes one away,
// down to 0. After a drop only the first report is marked; the one at 3 is plain again though the
// fingers have not moved.
INSTANTIATE_TEST_SUITE_P(
    Events, Frames,
    testing::Values(
        FramesCase{"NothingUntilAReport", {key(BTN_TOOL_QUADTAP, 1), abs(ABS_MT_TRACKING_ID, 3)}, {}},
        FramesCase{"OneFramePerReport", {report(1), report(2)}, {at(1, 0), at(2, 0)}},
        FramesCase{"FingerToolsCount",
                   {key(BTN_TOOL_FINGER, 1), report(1), key(BTN_TOOL_FINGER, 0), key(BTN_TOOL_TRIPLETAP, 1), report(2),
                    key(BTN_TOOL_TRIPLETAP, 0), key(BTN_TOOL_QUINTTAP, 1), report(3), key(BTN_TOOL_QUINTTAP, 0),
                    report(4)},
                   {at(1, 1), at(2, 3), at(3, 5), at(4, 0)}},
        FramesCase{
            "KeyRepeatKeepsAToolDown", {key(BTN_TOOL_QUADTAP, 1), key(BTN_TOOL_QUADTAP, 2), report(1)}, {at(1, 4)}},
        FramesCase{"OtherKeysAreNotFingers", {key(BTN_LEFT, 1), key(BTN_TOUCH, 1), report(1)}, {at(1, 0)}},
        FramesCase{"SlotsWithATouchCount",
                   {abs(ABS_MT_SLOT, 0), abs(ABS_MT_TRACKING_ID, 10), abs(ABS_MT_POSITION_X, 500), abs(ABS_MT_SLOT, 1),
                    abs(ABS_MT_TRACKING_ID, 11), report(1), abs(ABS_MT_SLOT, 0), abs(ABS_MT_TRACKING_ID, -1), report(2),
                    abs(ABS_MT_SLOT, 1), abs(ABS_MT_TRACKING_ID, -1), report(3)},
                   {at(1, 2), at(2, 1), at(3, 0)}},
        // The first slot is the current one until the device names another.
        FramesCase{"SlotZeroUntilTold", {abs(ABS_MT_TRACKING_ID, 7), report(1)}, {at(1, 1)}},
        // A touchpad that tracks two touches still tells four fingers by its tool.
        FramesCase{"ToolBeyondTheTrackedSlots",
                   {abs(ABS_MT_SLOT, 0), abs(ABS_MT_TRACKING_ID, 1), abs(ABS_MT_SLOT, 1), abs(ABS_MT_TRACKING_ID, 2),
                    key(BTN_TOOL_QUADTAP, 1), report(1)},
                   {at(1, 4)}},
        FramesCase{"MoreSlotsThanTheTool",
                   {abs(ABS_MT_SLOT, 0), abs(ABS_MT_TRACKING_ID, 1), abs(ABS_MT_SLOT, 1), abs(ABS_MT_TRACKING_ID, 2),
                    abs(ABS_MT_SLOT, 2), abs(ABS_MT_TRACKING_ID, 3), key(BTN_TOOL_DOUBLETAP, 1), report(1)},
                   {at(1, 3)}},
        // After SYN_DROPPED the resync brings the state up to date; its report is marked.
        FramesCase{"ResyncAfterADrop",
                   {key(BTN_TOOL_QUADTAP, 1), report(1), key(BTN_TOOL_QUADTAP, 0), dropped(1.5),
                    key(BTN_TOOL_DOUBLETAP, 1), report(2), report(3)},
                   {at(1, 4), afterDrop(2, 2), at(3, 2)}},
        FramesCase{"UnknownEventTypesAreIgnored", {Event{EV_MSC, MSC_TIMESTAMP, 99, 0}, report(1)}, {at(1, 0)}}),
    [](const auto &row) { return std::string(row.param.name); });

// fingers() already tells 4 before any report has come. The mark waits for the next report and is
// used up by it, so the frame at 6 is plain. Fed to the recogniser, such a contact cannot become a
// tap, since its start was not seen.
TEST(TouchpadFrames, MarkedDroppedWhenOpenedWithFingersDown)
{
    TouchpadFrames frames;
    frames.feed(key(BTN_TOOL_QUADTAP, 1));
    frames.markDropped();
    EXPECT_EQ(frames.fingers(), 4);
    EXPECT_EQ(frames.feed(report(5)), afterDrop(5, 4));
    EXPECT_EQ(frames.feed(report(6)), at(6, 4));
}

// From the device's events to the tap: a touchpad with two slots under four fingers.
TEST(TouchpadFrames, FourFingerTapOnATwoSlotTouchpad)
{
    // The reports give the counts 1, 2, 4, 4 and 0. Only two slots are ever filled, so the four
    // comes from BTN_TOOL_QUADTAP alone. The packet at 20.10 only moves a finger and must not
    // disturb the contact.
    const std::vector<Event> events{abs(ABS_MT_SLOT, 0),
                                    abs(ABS_MT_TRACKING_ID, 40),
                                    key(BTN_TOUCH, 1),
                                    key(BTN_TOOL_FINGER, 1),
                                    report(20.00),
                                    abs(ABS_MT_SLOT, 1),
                                    abs(ABS_MT_TRACKING_ID, 41),
                                    key(BTN_TOOL_FINGER, 0),
                                    key(BTN_TOOL_DOUBLETAP, 1),
                                    report(20.02),
                                    key(BTN_TOOL_DOUBLETAP, 0),
                                    key(BTN_TOOL_QUADTAP, 1),
                                    report(20.04),
                                    abs(ABS_MT_POSITION_X, 700),
                                    report(20.10),
                                    abs(ABS_MT_SLOT, 0),
                                    abs(ABS_MT_TRACKING_ID, -1),
                                    abs(ABS_MT_SLOT, 1),
                                    abs(ABS_MT_TRACKING_ID, -1),
                                    key(BTN_TOUCH, 0),
                                    key(BTN_TOOL_QUADTAP, 0),
                                    report(20.25)};
    TouchpadFrames frames;
    TapRecogniser recogniser;
    std::vector<ContactEnd> ends;
    for (const Event &event : events) {
        if (const auto frame = frames.feed(event)) {
            if (const auto end = recogniser.feed(*frame))
                ends.push_back(*end);
        }
    }
    // Guards the reads of ends[0] below, and shows that the change of tools from packet to packet
    // did not split the contact.
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0].peak, 4);
    // Measured from the first finger at 20.00 to the lift at 20.25, not from 20.04, when the
    // fourth finger was seen.
    EXPECT_NEAR(ends[0].duration, 0.25, 1e-9);
    EXPECT_TRUE(ends[0].tap);
}

} // namespace

// The part every strip shares: a hover pause that belongs to the strip and is given back when
// the pointer leaves, the strip is hidden or the strip goes away.
#include "ui/strips/strip_component.h"

#include "core/models/settings_keys.h"
#include "core/prefs/key.h"

#include "strip_test_env.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A strip that paints nothing and ignores clicks is shown, hovered, hidden and destroyed here, and
// the outcome is read from the environment's clock. Strips built from one environment share that
// clock, so a test can tell a pause still held from one given back. Hover counts only after
// setShown(true).
class PlainStrip final : public StripComponent
{
public:
    using StripComponent::StripComponent;
    void paint(QPainter &, const QRectF &) override { }
    void click(QPointF) override { }
};

class StripComponentTest : public testing::Test
{
protected:
    // Outlives the strips, which are locals of the test bodies and work on its clock until they
    // are destroyed.
    StripTestEnv env;
};

TEST_F(StripComponentTest, HoverPausesAndLeavingResumes)
{
    PlainStrip strip(env.context());
    strip.setShown(true);
    strip.setHovered(true);
    EXPECT_TRUE(env.clock.isPaused());
    strip.setHovered(false);
    EXPECT_FALSE(env.clock.isPaused());
}

TEST_F(StripComponentTest, HoverDoesNothingWithPauseOnHoverOff)
{
    Prefs::setValue(SettingsKeys::fennerwhiskPauseOnHover(), false);
    PlainStrip strip(env.context());
    strip.setShown(true);
    strip.setHovered(true);
    EXPECT_FALSE(env.clock.isPaused());
}

TEST_F(StripComponentTest, HidingAHoveredStripGivesThePauseBack)
{
    PlainStrip strip(env.context());
    strip.setShown(true);
    strip.setHovered(true);
    strip.setShown(false);
    EXPECT_FALSE(env.clock.isPaused());
    EXPECT_FALSE(strip.isHovered());
}

TEST_F(StripComponentTest, DestroyingAHoveredStripGivesThePauseBack)
{
    // Held by pointer so that it can be destroyed while the clock is still there to be asked.
    auto strip = std::make_unique<PlainStrip>(env.context());
    strip->setShown(true);
    strip->setHovered(true);
    strip.reset();
    EXPECT_FALSE(env.clock.isPaused());
}

TEST_F(StripComponentTest, OneStripLeavingKeepsTheOtherStripsPause)
{
    PlainStrip left(env.context());
    PlainStrip right(env.context());
    left.setShown(true);
    right.setShown(true);
    left.setHovered(true);
    right.setHovered(true);
    // Two strips hold the pause, so one leaving must not start the clock; it runs again when the
    // second leaves.
    left.setHovered(false);
    EXPECT_TRUE(env.clock.isPaused());
    right.setHovered(false);
    EXPECT_FALSE(env.clock.isPaused());
}

TEST_F(StripComponentTest, AHiddenStripIgnoresHover)
{
    PlainStrip strip(env.context());
    strip.setHovered(true);
    EXPECT_FALSE(env.clock.isPaused());
}

} // namespace

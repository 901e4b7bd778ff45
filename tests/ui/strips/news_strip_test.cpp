// The news strip as the strip row drives it: what it paints where, how it moves on the marquee
// clock, which frames it asks for, and what a click does.
#include "ui/strips/news_strip.h"

#include "core/models/settings_keys.h"
#include "core/prefs/key.h"
#include "ui/strips/news_focus.h"

#include "qt_printers.h"
#include "strip_test_env.h"

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <memory>
#include <ostream>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// With 14 points of padding on one side and 11 on the other, 300 points leave 275 for content; a
// click at half the height less 3 lands at y = 16.
constexpr double flankWidth = 300;
constexpr double flankHeight = 38;

// The edge facing the notch gets the 11-point padding and the other the 14, so with
// NotchEdge::Trailing content starts at x = 14 and with Leading at x = 11.
FlankLayout flank(NotchEdge notchEdge, double width = flankWidth)
{
    FlankLayout layout;
    layout.width = width;
    layout.height = flankHeight;
    layout.notchEdge = notchEdge;
    return layout;
}

// Headlines far wider together than a flank; the middle one is the newest, the first the
// oldest.
NewsSnapshot longNews()
{
    NewsSnapshot news;
    news.headlines = {u"Central bank holds rates steady as inflation cools further"_s,
                      u"Chip makers rally after record quarterly shipments"_s,
                      u"Oil slips as inventories build for a third week"_s};
    news.sources = {u"Wire"_s, u"Desk"_s, u"Wire"_s};
    // These times give the display order 1, 2, 0, which differs from the list order, so a mix-up
    // between a segment's position and its master index shows up.
    news.times = {QDateTime::fromSecsSinceEpoch(100), QDateTime::fromSecsSinceEpoch(300),
                  QDateTime::fromSecsSinceEpoch(200)};
    // The mask has one bit per lane: 1 puts a headline in lane 0, and 2 would put it in lane 1.
    news.laneMask = {1, 1, 1};
    news.breakingMask = {false, false, false};
    news.loading = false;
    return news;
}

// Sources, times and masks are left unset here, so the strip also has to cope with lists shorter
// than its headlines.
NewsSnapshot shortNews(const QString &title = u"Hi"_s)
{
    NewsSnapshot news;
    news.headlines = {title};
    news.loading = false;
    return news;
}

QImage render(NewsStrip &strip, double scale)
{
    const QSizeF size(strip.layout().width, strip.layout().height);
    // The image is sized in device pixels: a 300 by 38 strip at scale 2 gives 600 by 76.
    QImage image((size * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    // The ratio has to be set before the painter opens on the image; with it the strip paints in
    // points at either scale.
    image.setDevicePixelRatio(scale);
    // A new QImage holds uninitialised memory. Black also makes a brightness of 0 mean that
    // nothing light was painted there.
    image.fill(Qt::black);
    QPainter painter(&image);
    strip.paint(painter, QRectF(QPointF(0, 0), size));
    return image;
}

// The brightest pixel in a rectangle given in points, from 0 to 255.
int brightest(const QImage &image, const QRectF &points)
{
    const double scale = image.devicePixelRatio();
    // toAlignedRect grows the area outwards to whole pixels and the intersection cuts it to the
    // image, so a caller's rectangle may reach past the edge: one from y = 22 with height 38 ends
    // at the image's last row.
    const QRect pixels = QRectF(points.topLeft() * scale, points.bottomRight() * scale).toAlignedRect() & image.rect();
    int most = 0;
    // QRect::bottom() and right() name the last pixel inside, hence <=. An empty rectangle runs no
    // loop and yields 0.
    for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
        for (int x = pixels.left(); x <= pixels.right(); ++x)
            most = std::max(most, qGray(image.pixel(x, y)));
    }
    return most;
}

// The right end of the lit pixels in a rectangle, in points; its left edge when nothing is lit.
double inkRight(const QImage &image, const QRectF &points)
{
    const double scale = image.devicePixelRatio();
    const QRect pixels = QRectF(points.topLeft() * scale, points.bottomRight() * scale).toAlignedRect() & image.rect();
    int right = pixels.left();
    for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
        for (int x = pixels.left(); x <= pixels.right(); ++x) {
            // The threshold skips the faint antialiased fringe of a glyph, which would otherwise
            // push the measured end outwards.
            if (qGray(image.pixel(x, y)) > 40)
                right = std::max(right, x + 1);
        }
    }
    return right / scale;
}

constexpr int lit = 40;

// Strips are locals of the tests, so they are destroyed before the environment and the focus
// target they were given.
class NewsStripTest : public testing::Test
{
protected:
    // Returns a strip that is laid out, filled and shown. Settings stored before this call are in
    // effect at once; those stored afterwards need settle() before the strip is examined.
    std::unique_ptr<NewsStrip> makeStrip(const NewsSnapshot &news, NotchEdge notchEdge = NotchEdge::Trailing,
                                         double width = flankWidth)
    {
        auto strip = std::make_unique<NewsStrip>(env.context());
        strip->setFocusTarget(focus);
        strip->setLayout(flank(notchEdge, width));
        strip->setNews(news);
        // Showing comes last, once layout and news are in place; a strip that is not shown asks
        // for no frames.
        strip->setShown(true);
        return strip;
    }

    // Delivers queued settings changes.
    static void settle() { QCoreApplication::processEvents(); }

    StripTestEnv env;
    NewsFocus focus;
};

// The parameter is the display scale, so each test on this fixture runs once at 1 and once at 2
// device pixels per point.
class NewsStripPaint : public NewsStripTest, public testing::WithParamInterface<double>
{ };

TEST_P(NewsStripPaint, ShowsTheLoaderWhileLoading)
{
    NewsSnapshot loading = longNews();
    // The loading flag wins over headlines that are already there, so this snapshot must look the
    // same as an empty one.
    loading.loading = true;
    for (const NewsSnapshot &news : {NewsSnapshot{}, loading}) {
        const auto strip = makeStrip(news);
        EXPECT_EQ(strip->content(), NewsStrip::Content::Loader);
        const QImage image = render(*strip, GetParam());
        // The dot starts at the leading end of the padded area, lifted above the centre.
        EXPECT_GT(brightest(image, QRectF(14, 0, 20, flankHeight)), 200);
        EXPECT_EQ(brightest(image, QRectF(0, 0, 14, flankHeight)), 0);
        // From y = 22 down nothing may be lit, which is what proves the lift: a dot centred at y =
        // 19 would reach as far below the centre as above it.
        EXPECT_EQ(brightest(image, QRectF(14, flankHeight / 2 + 3, 20, flankHeight)), 0);
    }
}

TEST_P(NewsStripPaint, ShowsADimMessageWhenEveryHeadlineIsHidden)
{
    // These are the only two sources in longNews(), so hiding both removes all three headlines.
    Prefs::setValue(SettingsKeys::fennerwhiskHiddenNewsSources(), QStringList{u"Wire"_s, u"Desk"_s});
    // No headline is breaking either, so the breaking-only view comes out empty as well and must
    // lead to the same message.
    for (const bool breakingOnly : {false, true}) {
        const auto strip = makeStrip(longNews());
        strip->setLane(0, breakingOnly);
        EXPECT_EQ(strip->content(), NewsStrip::Content::Message);
        const QImage image = render(*strip, GetParam());
        // White at 0.6 on black: lit, but never full white.
        const int most = brightest(image, QRectF(0, 0, flankWidth, flankHeight));
        // Full coverage gives 0.6 × 255 = 153, and the bounds leave room on both sides for
        // antialiasing.
        EXPECT_GT(most, 100);
        EXPECT_LT(most, 180);
        // Nothing moves, so nothing asks for frames.
        EXPECT_FALSE(env.frames.isRunning());
    }
}

TEST_P(NewsStripPaint, DrawsTheMarqueeInsideThePaddingOnly)
{
    for (const NotchEdge edge : {NotchEdge::Trailing, NotchEdge::Leading}) {
        const auto strip = makeStrip(longNews(), edge);
        ASSERT_EQ(strip->content(), NewsStrip::Content::Marquee);
        const double leadingPad = edge == NotchEdge::Leading ? 11 : 14;
        const double trailingPad = edge == NotchEdge::Leading ? 14 : 11;
        const QImage image = render(*strip, GetParam());
        EXPECT_GT(brightest(image, QRectF(leadingPad, 0, flankWidth - leadingPad - trailingPad, flankHeight)), 200);
        EXPECT_EQ(brightest(image, QRectF(0, 0, leadingPad, flankHeight)), 0);
        EXPECT_EQ(brightest(image, QRectF(flankWidth - trailingPad, 0, trailingPad, flankHeight)), 0);
    }
}

TEST_P(NewsStripPaint, MovesWithTheClockAndStandsStillWhilePaused)
{
    const auto strip = makeStrip(longNews());
    const QImage first = render(*strip, GetParam());
    // At ten points a second, half a second moves the text 5 points: 5 device pixels at scale 1,
    // 10 at scale 2.
    env.wall.advance(500ms);
    const QImage moved = render(*strip, GetParam());
    EXPECT_NE(first, moved);

    // Hovering pauses the marquee clock, not the wall clock, so the advance below passes without
    // moving the text.
    strip->setHovered(true);
    ASSERT_TRUE(env.clock.isPaused());
    const QImage paused = render(*strip, GetParam());
    env.wall.advance(500ms);
    EXPECT_EQ(render(*strip, GetParam()), paused);
}

TEST_P(NewsStripPaint, AsksForARepaintOnlyWhenAFrameMovesTheText)
{
    const double scale = GetParam();
    const auto strip = makeStrip(longNews());
    const auto paint = [&] { return render(*strip, scale); };
    // At the default ten points a second, 0.96 s moves the text 9.6 points: a repaint for each
    // device pixel, not one for each of the 60 frames.
    EXPECT_NEAR(env.repaintingFrames(*strip, paint), 9.6 * scale, 1.5);

    // A paused marquee stands still: no frame repaints it.
    strip->setHovered(true);
    EXPECT_EQ(env.repaintingFrames(*strip, paint, 10), 0);
}

TEST_P(NewsStripPaint, DrawsMarkupLiterally)
{
    // With reduced motion the row stands at its leading end, so the end of the text can be
    // measured at a known place.
    env.reduceMotion = true;
    const QString title = u"<b>Bold</b>"_s;
    const auto strip = makeStrip(shortNews(title));
    const StripFont font = AppFont::font(16, QFont::DemiBold, false);
    ASSERT_FALSE(strip->row().itemWidths().isEmpty());
    EXPECT_DOUBLE_EQ(strip->row().itemWidths().first(), font.width(title));

    // Drawn as its characters, the text reaches well past where "Bold" alone would end.
    const QImage image = render(*strip, GetParam());
    // This works out to 300 - 11 - 275 = 14, the leading padding.
    const double contentLeft = flankWidth - 11 - (flankWidth - 25);
    // The searched area goes 4 points past the expected end, so text that runs more than the
    // tolerated 3 points too far is still noticed.
    const double end = inkRight(image, QRectF(contentLeft, 0, font.width(title) + 4, flankHeight));
    EXPECT_GT(end, contentLeft + font.width(u"Bold"_s) + 10);
    // The last glyph's ink need not end exactly at its advance width, hence the tolerance.
    EXPECT_NEAR(end, contentLeft + font.width(title), 3);
}

INSTANTIATE_TEST_SUITE_P(Scales, NewsStripPaint, testing::Values(1.0, 2.0));

TEST_F(NewsStripTest, RendersEachTextOnceAcrossFrames)
{
    const auto strip = makeStrip(longNews());
    render(*strip, 1);
    const int first = strip->renderedTextCount();
    EXPECT_GT(first, 0);
    for (int i = 0; i < 10; ++i) {
        // Ten steps of 16 ms move the row only 1.6 points in all.
        env.wall.advance(16ms);
        render(*strip, 1);
    }
    // Over a few frames the same items stay in view: nothing new to render.
    EXPECT_EQ(strip->renderedTextCount(), first);

    // Another display scale renders afresh.
    render(*strip, 2);
    EXPECT_GT(strip->renderedTextCount(), first);
    const int atTwo = strip->renderedTextCount();

    // So does another size.
    Prefs::setValue(SettingsKeys::fennerwhiskNewsFontSize(), 13.0);
    // The strip learns of the new size through the event queue; without this the next render would
    // still use the old one.
    settle();
    render(*strip, 2);
    EXPECT_GT(strip->renderedTextCount(), atTwo);
}

TEST_F(NewsStripTest, KeepsRenderedTextsOfHeadlinesThatStay)
{
    env.reduceMotion = true;
    NewsSnapshot news = shortNews(u"Alpha"_s);
    const auto strip = makeStrip(news);
    render(*strip, 1);
    const int before = strip->renderedTextCount();
    news.headlines.append(u"Beta"_s);
    strip->setNews(news);
    render(*strip, 1);
    // Only the new headline is rendered.
    EXPECT_EQ(strip->renderedTextCount(), before + 1);
}

TEST_F(NewsStripTest, ContentGetsAtLeastFortyPoints)
{
    // A width of 30 less 25 of padding would leave 5 points, so the minimum of 40 applies; at 200
    // the remaining 175 is used as it is.
    const auto strip = makeStrip(longNews(), NotchEdge::Trailing, 30);
    EXPECT_DOUBLE_EQ(strip->row().frameWidth(), 40);
    strip->setLayout(flank(NotchEdge::Trailing, 200));
    EXPECT_DOUBLE_EQ(strip->row().frameWidth(), 200 - 25);
}

TEST_F(NewsStripTest, ClickOnAHeadlineAsksForItAndExpands)
{
    env.reduceMotion = true; // the row stands still at its leading end
    const auto strip = makeStrip(longNews());
    // Newest first: the first headline shown is master 1.
    ASSERT_EQ(strip->currentSegments().first().master, 1);
    // Five points into the first headline, past the 14 of padding, and slightly above the centre,
    // where the line of text stands.
    const QPointF onFirst(14 + 5, flankHeight / 2 - 3);

    strip->click(onFirst);
    EXPECT_EQ(focus.request(), (NewsFocus::Request{1, 1}));
    EXPECT_TRUE(env.expansion.expanded());

    // Again while expanded: a new token, and the panel stays open.
    strip->click(onFirst);
    // The master index is the same as before; only the token makes this request differ from the
    // first, so a repeated click can be told apart.
    EXPECT_EQ(focus.request(), (NewsFocus::Request{1, 2}));
    EXPECT_TRUE(env.expansion.expanded());
}

TEST_F(NewsStripTest, ClickFindsTheHeadlineWhereTheMarqueeStandsNow)
{
    const auto strip = makeStrip(longNews());
    env.wall.advance(12345ms);
    // The wall clock is not advanced between this reading and the click, so the placements worked
    // out here are the ones the click meets.
    const double time = env.clock.effectiveTime();
    // A point well inside the first headline in view.
    const ScrollingRow &row = strip->row();
    std::optional<std::pair<qsizetype, double>> target;
    for (const ScrollingRow::Placement &placement : row.placements(time, 1, false)) {
        // A headline partly scrolled out at the leading edge has a negative x, so the search
        // starts at the visible edge and goes 2 points in.
        const double x = std::max(placement.x, 0.0) + 2;
        // Headlines are the even items of the row, with the odd ones standing between them, so
        // item 4 is segment 2. The second condition keeps the point clear of the headline's end
        // and of the frame's edge.
        if (placement.item % 2 == 0 &&
            x + 2 < std::min(placement.x + row.itemWidths()[placement.item], row.frameWidth())) {
            target = {placement.item, x};
            break;
        }
    }
    ASSERT_TRUE(target.has_value());
    // Placements count from the start of the content, clicks from the start of the strip, hence
    // the added 14.
    strip->click(QPointF(14 + target->second, flankHeight / 2 - 3));
    ASSERT_TRUE(focus.request().has_value());
    EXPECT_EQ(focus.request()->masterIndex, strip->currentSegments()[target->first / 2].master);
    EXPECT_TRUE(env.expansion.expanded());
}

TEST_F(NewsStripTest, ClickBesideTheHeadlinesTogglesThePanel)
{
    env.reduceMotion = true;
    const auto strip = makeStrip(shortNews());
    const std::vector<QPointF> misses{
        {250, flankHeight / 2 - 3}, // past the only headline
        {5, flankHeight / 2 - 3}, // in the outer padding
        {14 + 3, 1}, // above the line of text
    };
    for (const QPointF &miss : misses) {
        // Each miss starts from a closed panel, so its first click must open it and its second
        // close it.
        env.expansion.setExpanded(false);
        strip->click(miss);
        EXPECT_TRUE(env.expansion.expanded());
        strip->click(miss);
        EXPECT_FALSE(env.expansion.expanded());
    }
    EXPECT_FALSE(focus.request().has_value());

    // The loader and the message take no headline clicks either.
    const auto loading = makeStrip(NewsSnapshot{});
    // The expansion state is shared by both strips; the loop left it closed, so one click here
    // opens it.
    loading->click(QPointF(20, flankHeight / 2 - 3));
    EXPECT_TRUE(env.expansion.expanded());
    EXPECT_FALSE(focus.request().has_value());
}

TEST_F(NewsStripTest, AsksForFramesOnlyWhileShownAndScrolling)
{
    // Built by hand because makeStrip() returns a strip already shown, and the state before that
    // is checked too.
    auto strip = std::make_unique<NewsStrip>(env.context());
    strip->setLayout(flank(NotchEdge::Trailing));
    strip->setNews(longNews());
    QSignalSpy repaints(strip.get(), &NewsStrip::updateRequested);
    EXPECT_FALSE(env.frames.isRunning()); // not shown yet

    strip->setShown(true);
    EXPECT_TRUE(env.frames.isRunning());
    Q_EMIT env.frames.frame();
    EXPECT_EQ(repaints.count(), 1);

    strip->setShown(false);
    EXPECT_FALSE(env.frames.isRunning());
    // The signal is sent by hand although the source is stopped, which shows that a hidden strip
    // does not react to frames at all.
    Q_EMIT env.frames.frame();
    EXPECT_EQ(repaints.count(), 1);

    // A headline that fits stands still.
    strip->setShown(true);
    strip->setNews(shortNews());
    EXPECT_FALSE(env.frames.isRunning());
    // The count starts afresh so that a repaint asked for by the calls above is not taken for one
    // caused by the frame below.
    repaints.clear();
    Q_EMIT env.frames.frame();
    EXPECT_EQ(repaints.count(), 0);

    // So does a long row when the desktop asks for less motion.
    env.reduceMotion = true;
    strip->setNews(longNews());
    EXPECT_FALSE(env.frames.isRunning());
}

TEST_F(NewsStripTest, TheLoaderKeepsMovingWhileTheMarqueesPause)
{
    const auto strip = makeStrip(NewsSnapshot{});
    strip->setHovered(true);
    ASSERT_TRUE(env.clock.isPaused());
    EXPECT_TRUE(env.frames.isRunning());
    const QImage first = render(*strip, 1);
    // The marquee clock is paused here, so a changed picture means the loader takes its time from
    // elsewhere.
    env.wall.advance(200ms);
    EXPECT_NE(render(*strip, 1), first);

    // The first headlines end the loader's frames.
    strip->setHovered(false);
    strip->setNews(shortNews());
    EXPECT_FALSE(env.frames.isRunning());
}

TEST_F(NewsStripTest, HoverLeavesTheMarqueeRunningWithPauseOnHoverOff)
{
    // The same hover pauses the clock in the other tests; this setting is the only difference.
    Prefs::setValue(SettingsKeys::fennerwhiskPauseOnHover(), false);
    const auto strip = makeStrip(longNews());
    strip->setHovered(true);
    EXPECT_FALSE(env.clock.isPaused());
    EXPECT_TRUE(env.frames.isRunning());
    const QImage first = render(*strip, 1);
    env.wall.advance(500ms);
    EXPECT_NE(render(*strip, 1), first);
}

QStringList texts(const NewsStrip &strip)
{
    QStringList result;
    for (const NewsStrip::Segment &segment : strip.currentSegments())
        result.append(segment.text);
    return result;
}

TEST_F(NewsStripTest, RebuildsOnTheListsItDependsOn)
{
    NewsSnapshot news = longNews();
    // Without times the headlines keep their list order, so master 0 comes first in the checks
    // below.
    news.times = {};
    const auto strip = makeStrip(news);
    const QStringList before = texts(*strip);

    // Times and sources come with the headlines; alone they change nothing.
    NewsSnapshot retimed = news;
    // Each snapshot below is a copy of the one before with little changed, so a different result
    // can be traced to that change. One time for three headlines also makes this list too short.
    retimed.times = {QDateTime::fromSecsSinceEpoch(900)};
    retimed.sources = {u"Other"_s};
    strip->setNews(retimed);
    EXPECT_EQ(texts(*strip), before);

    NewsSnapshot breaking = retimed;
    // The mask covers only the first headline; the missing entries count as not breaking.
    breaking.breakingMask = {true};
    strip->setNews(breaking);
    ASSERT_FALSE(strip->currentSegments().isEmpty());
    EXPECT_TRUE(strip->currentSegments().first().text.startsWith(u"\U0001F525 "_s));

    NewsSnapshot lanes = breaking;
    // Headline 0 moves to lane 1 alone, which leaves masters 1 and 2 in lane 0.
    lanes.laneMask = {2, 1, 1};
    strip->setNews(lanes);
    EXPECT_EQ(strip->currentSegments().size(), 2);

    strip->setLane(1, false);
    ASSERT_EQ(strip->currentSegments().size(), 1);
    EXPECT_EQ(strip->currentSegments().first().master, 0);

    // The only breaking headline is in lane 1, so lane 0 limited to breaking news has nothing to
    // show.
    strip->setLane(0, true);
    EXPECT_TRUE(strip->currentSegments().isEmpty());
    EXPECT_EQ(strip->content(), NewsStrip::Content::Message);
}

TEST_F(NewsStripTest, FollowsTheFilterAndCountSettings)
{
    const auto strip = makeStrip(longNews());
    ASSERT_EQ(strip->currentSegments().size(), 3);
    QSignalSpy repaints(strip.get(), &NewsStrip::updateRequested);

    // A count of 0 still shows one headline, the newest, which is master 1.
    Prefs::setValue(SettingsKeys::fennerwhiskNewsStripCount(), qint64(0));
    settle();
    ASSERT_EQ(strip->currentSegments().size(), 1);
    EXPECT_EQ(strip->currentSegments().first().master, 1);

    Prefs::setValue(SettingsKeys::fennerwhiskNewsStripCount(), qint64(12));
    // Hiding Desk removes master 1. Masters 2 and 0 remain, with 2 the newer, and the limit of 12
    // cuts nothing.
    Prefs::setValue(SettingsKeys::fennerwhiskHiddenNewsSources(), QStringList{u"Desk"_s});
    settle();
    ASSERT_EQ(strip->currentSegments().size(), 2);
    EXPECT_EQ(strip->currentSegments().first().master, 2);
    EXPECT_GT(repaints.count(), 0);
}

TEST_F(NewsStripTest, FollowsTheSpeedSetting)
{
    const auto strip = makeStrip(longNews());
    EXPECT_DOUBLE_EQ(strip->row().pixelsPerSecond(), 10);
    Prefs::setValue(SettingsKeys::fennerwhiskMarqueeSpeed(), 42.0);
    settle();
    EXPECT_DOUBLE_EQ(strip->row().pixelsPerSecond(), 42);
}

TEST_F(NewsStripTest, SizesItsTextFromTheFontSizeSetting)
{
    const auto strip = makeStrip(longNews());
    const double wide = strip->row().itemWidths().first();
    Prefs::setValue(SettingsKeys::fennerwhiskNewsFontSize(), 8.0);
    settle();
    // Going from the default 16 to 8 points should about halve the width; 0.7 leaves room for
    // glyph widths that do not scale evenly.
    EXPECT_LT(strip->row().itemWidths().first(), wide * 0.7);
    EXPECT_DOUBLE_EQ(strip->row().itemWidths().first(),
                     AppFont::font(8, QFont::DemiBold, false).width(strip->currentSegments().first().text));
}

TEST_F(NewsStripTest, AFontSizeThatIsNoNumberKeepsTheTextDrawable)
{
    // NaN compares false with everything, so a range check made of plain comparisons can let it
    // through.
    Prefs::setValue(SettingsKeys::fennerwhiskNewsFontSize(), std::numeric_limits<double>::quiet_NaN());
    env.reduceMotion = true;
    const auto strip = makeStrip(shortNews());
    ASSERT_FALSE(strip->row().itemWidths().isEmpty());
    EXPECT_GT(strip->row().itemWidths().first(), 0);
    // A positive width alone would not prove that anything is drawn, so the pixels are checked as
    // well.
    EXPECT_GT(brightest(render(*strip, 1), QRectF(14, 0, 40, flankHeight)), 200);
}

struct StoredSizeCase
{
    // Also becomes part of the test's name, where GoogleTest accepts only letters, digits and
    // underscores.
    const char *name;
    double stored;
    // The size the strip should draw at: the stored one held between 8 and 26, or 16 when it is
    // not a number.
    double inEffect;
};

// GoogleTest finds this by argument-dependent lookup and prints the name in place of the struct's
// raw bytes.
void PrintTo(const StoredSizeCase &c, std::ostream *os)
{
    *os << c.name;
}

class NewsStripStoredSize : public NewsStripTest, public testing::WithParamInterface<StoredSizeCase>
{ };

// The Text pane stores 8 to 26 points; a settings file may hold anything, and the strip keeps
// to the pane's range.
TEST_P(NewsStripStoredSize, DrawsAtTheSizeInEffect)
{
    const StoredSizeCase &c = GetParam();
    Prefs::setValue(SettingsKeys::fennerwhiskNewsFontSize(), c.stored);
    const auto strip = makeStrip(longNews());
    ASSERT_FALSE(strip->row().itemWidths().isEmpty());
    // Widths are compared because the row exposes no font size; the same text measured at the
    // expected size must match.
    EXPECT_DOUBLE_EQ(strip->row().itemWidths().first(),
                     AppFont::font(c.inEffect, QFont::DemiBold, false).width(strip->currentSegments().first().text));
}

INSTANTIATE_TEST_SUITE_P(Sizes, NewsStripStoredSize,
                         testing::Values(StoredSizeCase{"InRange", 12, 12}, StoredSizeCase{"AFraction", 12.5, 12.5},
                                         StoredSizeCase{"Smallest", 8, 8}, StoredSizeCase{"Largest", 26, 26},
                                         StoredSizeCase{"AboveTheRange", 30, 26}, StoredSizeCase{"TenMillion", 1e7, 26},
                                         StoredSizeCase{"TheLargestNumber", std::numeric_limits<double>::max(), 26},
                                         StoredSizeCase{"Infinity", std::numeric_limits<double>::infinity(), 26},
                                         StoredSizeCase{"BelowTheRange", 3, 8}, StoredSizeCase{"Zero", 0, 8},
                                         StoredSizeCase{"Negative", -40, 8},
                                         StoredSizeCase{"MinusInfinity", -std::numeric_limits<double>::infinity(), 8},
                                         StoredSizeCase{"NotANumber", std::numeric_limits<double>::quiet_NaN(), 16}),
                         [](const testing::TestParamInfo<StoredSizeCase> &param) {
                             // Names the tests after their cases instead of numbering them, so a
                             // failure shows which stored value caused it.
                             return std::string(param.param.name);
                         });

TEST_F(NewsStripTest, AHugeStoredSizeKeepsTheLoaderADot)
{
    Prefs::setValue(SettingsKeys::fennerwhiskNewsFontSize(), 1e7);
    const auto strip = makeStrip(NewsSnapshot{});
    ASSERT_EQ(strip->content(), NewsStrip::Content::Loader);
    const QImage image = render(*strip, 1);
    // A dot of the largest size the pane offers, at the leading end of the padded area.
    const double dot = 26 * 0.55;
    // The dot is 26 × 0.55 = 14.3 points wide, so it spans x = 14 to 28.3, and from 30.3 on
    // everything must be black.
    EXPECT_GT(brightest(image, QRectF(14, 0, dot, flankHeight)), 200);
    EXPECT_EQ(brightest(image, QRectF(14 + dot + 2, 0, flankWidth - 14 - dot - 2, flankHeight)), 0);
    // The limit applies when the size is used and is not written back to the settings.
    EXPECT_EQ(Prefs::value(SettingsKeys::fennerwhiskNewsFontSize()), 1e7) << "the stored value stays as it was";
}

TEST_F(NewsStripTest, SettingsChangesAfterTheStripIsGoneAreHarmless)
{
    auto strip = makeStrip(longNews());
    // The change is still queued when the strip is destroyed on the next line, and settle()
    // delivers it afterwards. That order is the point of the test.
    Prefs::setValue(SettingsKeys::fennerwhiskNewsFontSize(), 12.0);
    strip.reset();
    settle();
    // There is nothing to compare: the test passes if delivering the change does not crash.
    SUCCEED();
}

} // namespace

/*
 * Chooses, measures and paints the headlines of one strip, or shows a loading dot or a short
 * message instead. A change to the list goes through rebuild(), which picks the segments; a change
 * of speed, font or layout needs only rebuildRow(), which measures them. Both end in
 * updateFrames(), which decides whether the strip asks the FrameDriver for frames. A frame becomes
 * an updateRequested() unless the row would land on the same device pixels. Painting and clicks
 * use the same row and marquee clock, so a click finds the headline where it is drawn.
 */
#include "ui/strips/news_strip.h"

#include "core/models/settings_keys.h"
#include "core/prefs/key.h"
#include "core/prefs/observation.h"
#include "ui/app/expansion.h"
#include "ui/components/paint_scale.h"
#include "ui/components/ping_pong_loader.h"
#include "ui/strips/news_font_size.h"

#include <QPainter>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

constexpr double separatorOpacity = 0.35;
constexpr double messageOpacity = 0.6;
constexpr double loaderPeriod = 0.7;
// Room around a rendered text for glyphs that reach past their advance or their line.
constexpr double renderMargin = 2;
// A text wider than this many device pixels is drawn directly instead of cached.
constexpr double largestCachedWidth = 32767;

const QString &breakingMark()
{
    static const QString mark = u"\U0001F525 "_s;
    return mark;
}

double secondsSince1970(const QDateTime &time)
{
    // An invalid time becomes 0, which segments() treats as no time at all.
    return time.isValid() ? double(time.toMSecsSinceEpoch()) / 1000.0 : 0.0;
}

bool isBreaking(const NewsSnapshot &news, qsizetype i)
{
    return i < news.breakingMask.size() && news.breakingMask[i];
}

int laneBit(int lane)
{
    // Lanes outside 0 to 30 get no bit, which keeps the shift within a positive int; such a lane
    // matches no headline and its list stays empty.
    return lane >= 0 && lane < 31 ? 1 << lane : 0;
}

// What the shown list depends on besides the lane and the settings. Sources and times are
// published together with the titles, so they are read then but never start a rebuild.
bool listInputsDiffer(const NewsSnapshot &a, const NewsSnapshot &b)
{
    return a.headlines != b.headlines || a.laneMask != b.laneMask || a.breakingMask != b.breakingMask;
}

} // namespace

QList<NewsStrip::Segment> NewsStrip::segments(const NewsSnapshot &news, int lane, bool breakingOnly,
                                              const QStringList &hiddenSources, qint64 stripCount,
                                              const TimeFormatter &formatTime)
{
    if (news.headlines.isEmpty())
        return {};

    const QSet<QString> hidden(hiddenSources.cbegin(), hiddenSources.cend());
    const int bit = laneBit(lane);
    const QString defaultSource = u"News"_s;

    QList<qsizetype> kept;
    for (qsizetype i = 0; i < news.headlines.size(); ++i) {
        // Lane 2 has bit 4, so a mask of 5 puts a headline on lanes 0 and 2. A headline beyond the
        // end of the mask list belongs to lane 0 alone.
        const bool onLane = i < news.laneMask.size() ? (news.laneMask[i] & bit) != 0 : (bit & 1) != 0;
        if (!onLane)
            continue;
        // A headline without a source goes by "News", so hiding that name hides it too.
        const QString &source = i < news.sources.size() ? news.sources[i] : defaultSource;
        if (hidden.contains(source))
            continue;
        if (breakingOnly && !isBreaking(news, i))
            continue;
        kept.append(i);
    }

    const auto timeOf = [&news](qsizetype i) { return i < news.times.size() ? secondsSince1970(news.times[i]) : 0.0; };
    // Newest first. The sort is stable, so headlines with equal times, or with none, keep their
    // published order.
    std::stable_sort(kept.begin(), kept.end(), [&](qsizetype a, qsizetype b) { return timeOf(a) > timeOf(b); });
    // A stored count of 0 or less still shows one headline. The cut follows the sort, so it drops
    // the oldest.
    const qint64 limit = std::max<qint64>(stripCount, 1);
    if (kept.size() > limit)
        kept.resize(limit);

    QList<Segment> result;
    result.reserve(kept.size());
    for (const qsizetype i : std::as_const(kept)) {
        QString text;
        if (isBreaking(news, i))
            text += breakingMark();
        // Without a formatter or a usable time the headline stands alone, after the breaking mark
        // if it has one.
        if (timeOf(i) > 0 && formatTime)
            text += formatTime(news.times[i]) + u"  "_s;
        text += news.headlines[i];
        // The published index goes along because filtering and sorting change positions; click()
        // hands it to NewsFocus, which expects that index.
        result.append(Segment{int(i), std::move(text)});
    }
    return result;
}

QString NewsStrip::separator()
{
    return u"   *   "_s;
}

QString NewsStrip::emptyMessage(bool breakingOnly)
{
    return breakingOnly ? u"no breaking news right now"_s : u"news loading\u2026"_s;
}

NewsStrip::Settings NewsStrip::Settings::read()
{
    using namespace SettingsKeys;
    Settings settings;
    settings.hiddenSources = Prefs::value(fennerwhiskHiddenNewsSources());
    settings.stripCount = Prefs::value(fennerwhiskNewsStripCount());
    // The size in effect is kept, not the raw value: a stored size going from 30 to 40 reads as 26
    // both times, so the font is not made again.
    settings.fontSize = NewsFontSize::inEffect(Prefs::value(fennerwhiskNewsFontSize()));
    settings.speed = Prefs::value(fennerwhiskMarqueeSpeed());
    settings.fontFamily = Prefs::value(fennerwhiskFontFamily());
    return settings;
}

NewsStrip::NewsStrip(StripContext context, QObject *parent)
    : StripComponent(std::move(context), parent)
    , m_settings(Settings::read())
    , m_font(AppFont::font(m_settings.fontSize, QFont::DemiBold, false))
    , m_focus(&NewsFocus::shared())
    , m_marqueeFrames(this->context().frames.request(FrameDriver::Kind::Marquee))
    , m_loaderFrames(this->context().frames.request(FrameDriver::Kind::Animation))
{
    using namespace SettingsKeys;
    // Settings may be written from inside another observer's callback: act afterwards, from
    // the event loop, and not at all once this strip is gone.
    m_settingsObservation =
        Prefs::observe({&fennerwhiskHiddenNewsSources(), &fennerwhiskNewsStripCount(), &fennerwhiskNewsFontSize(),
                        &fennerwhiskMarqueeSpeed(), &fennerwhiskFontFamily()},
                       {}, [this] { QMetaObject::invokeMethod(this, &NewsStrip::readSettings, Qt::QueuedConnection); });
    // The row and scale are read at the time of the call, so a rebuilt row needs no new callback,
    // only movesChanged().
    m_marqueeFrames.setNextMove([this](double time) { return m_row.nextMove(time, m_displayScale); });
    rebuild();
}

NewsStrip::~NewsStrip() = default;

void NewsStrip::setLane(int lane, bool breakingOnly)
{
    if (lane == m_lane && breakingOnly == m_breakingOnly)
        return;
    m_lane = lane;
    m_breakingOnly = breakingOnly;
    rebuild();
    Q_EMIT updateRequested();
}

void NewsStrip::setNews(const NewsSnapshot &news)
{
    if (news == m_news)
        return;
    // Compared before m_news is replaced. Even with the list unchanged, the loading flag may have
    // switched content() between loader and marquee, so updateFrames() still has to look.
    const bool listChanged = listInputsDiffer(news, m_news);
    m_news = news;
    if (listChanged)
        rebuild();
    else
        updateFrames();
    Q_EMIT updateRequested();
}

void NewsStrip::setFocusTarget(NewsFocus &focus)
{
    m_focus = &focus;
}

NewsStrip::Content NewsStrip::content() const
{
    // Loading wins over headlines already present. The message is for headlines that exist but
    // were all filtered out.
    if (m_news.headlines.isEmpty() || m_news.loading)
        return Content::Loader;
    return m_segments.isEmpty() ? Content::Message : Content::Marquee;
}

void NewsStrip::readSettings()
{
    const Settings settings = Settings::read();
    if (settings == m_settings)
        return;
    const Settings old = std::exchange(m_settings, settings);
    if (settings.fontSize != old.fontSize || settings.fontFamily != old.fontFamily) {
        m_font = AppFont::font(settings.fontSize, QFont::DemiBold, false);
        // Pixmaps are kept by text alone, so without this the old font would go on being drawn.
        clearRenderings();
    }
    // A new speed or font leaves the choice of headlines alone, but the row carries the speed and
    // the item widths and is made anew.
    if (settings.hiddenSources != old.hiddenSources || settings.stripCount != old.stripCount)
        rebuild();
    else
        rebuildRow();
    Q_EMIT updateRequested();
}

void NewsStrip::rebuild()
{
    m_segments = segments(m_news, m_lane, m_breakingOnly, m_settings.hiddenSources, m_settings.stripCount);
    // Texts that stay keep their rendering; the others are dropped.
    QSet<QString> texts;
    for (const Segment &segment : std::as_const(m_segments))
        texts.insert(segment.text);
    m_textCache.removeIf([&texts](const auto &entry) { return !texts.contains(entry.key()); });
    rebuildRow();
}

void NewsStrip::rebuildRow()
{
    QList<double> widths;
    // Two items per headline, text then separator: three headlines give six items, and item 4 is
    // the third headline. paintMarquee() and click() halve the index on the strength of this
    // order.
    widths.reserve(m_segments.size() * 2);
    const double separatorWidth = m_font.width(separator());
    for (const Segment &segment : std::as_const(m_segments)) {
        widths.append(m_font.width(segment.text));
        widths.append(separatorWidth);
    }
    m_row = ScrollingRow(m_settings.speed, contentWidth(), 0, Qt::AlignLeading | Qt::AlignVCenter, std::move(widths));
    // A new row may stand at the old offset and still show other texts, so the remembered offset
    // proves nothing now.
    m_frameSkip.forget();
    // The driver may be waiting for the old row's next move.
    m_marqueeFrames.movesChanged();
    updateFrames();
}

void NewsStrip::layoutChanged()
{
    // The row is built for one content width; the segments and their pixmaps stay valid.
    rebuildRow();
}

void NewsStrip::shownChanged()
{
    updateFrames();
}

void NewsStrip::updateFrames()
{
    const Content shows = content();
    const bool loader = isShown() && shows == Content::Loader;
    // Only when the loader newly appears: this method also runs on each paint, and resetting the
    // start there would hold the dot at the beginning.
    if (loader && !m_loaderShowing)
        m_loaderStartedAt = context().clock.now(); // the dot starts its sweep from the leading end
    m_loaderShowing = loader;

    const bool scrolling = isShown() && shows == Content::Marquee && m_row.scrolls(context().isMotionReduced());
    // Repeating the current state is a no-op in the request, so calling this from each paint does
    // not restart the timer.
    m_marqueeFrames.setActive(scrolling);
    m_loaderFrames.setActive(loader);

    // A still strip is not repainted on the frames of others.
    const bool wantsFrames = scrolling || loader;
    // The stored connection tells whether the strip is listening, so repeated calls never connect
    // twice and one tick never runs frame() twice.
    if (wantsFrames && !m_frameConnection)
        m_frameConnection = connect(&context().frames, &FrameDriver::frame, this, &NewsStrip::frame);
    else if (!wantsFrames && m_frameConnection)
        disconnect(std::exchange(m_frameConnection, {}));
}

void NewsStrip::frame()
{
    // Only the marquee can be skipped; the loader runs on wall time, which the row's offset says
    // nothing about.
    if (content() == Content::Marquee &&
        m_frameSkip.repeats(m_row, context().clock.effectiveTime(), m_displayScale, context().isMotionReduced()))
        return;
    Q_EMIT updateRequested();
}

void NewsStrip::setDisplayScale(double scale)
{
    if (scale == m_displayScale)
        return;
    m_displayScale = scale;
    // The row moves in device pixels, so a new scale changes when its next step is due, and the
    // cached pixmaps have the wrong resolution.
    m_marqueeFrames.movesChanged();
    clearRenderings();
}

void NewsStrip::clearRenderings()
{
    m_textCache.clear();
    m_separatorPixmap = {};
    m_separatorRendered = false;
}

double NewsStrip::contentWidth() const
{
    // Without the lower bound, a layout narrower than the two pads would give a negative width.
    return std::max(layout().width - notchPad - outerPad, minimumContentWidth);
}

double NewsStrip::contentLeft(double width) const
{
    if (layout().notchEdge == NotchEdge::Leading)
        return notchPad;
    // The content ends notchPad short of the far edge: with a layout 300 wide, a pad of 10 and
    // content 120 wide, it starts at 170.
    return layout().width - notchPad - width;
}

double NewsStrip::lineTop() const
{
    // Measured from the strip's own top: painting adds the frame's top, while click() compares its
    // position directly.
    return (layout().height - m_font.metrics().height()) / 2 - contentLift;
}

void NewsStrip::paint(QPainter &painter, const QRectF &frame)
{
    // This comes before any drawing, since texts are rendered and cached at the scale set here.
    setDisplayScale(PaintScale::of(painter));
    // The desktop's reduce-motion switch has no signal: look again whenever drawing.
    updateFrames();
    // Cleared for all content, so only paintMarquee(), which records its offset at the end, leaves
    // something a later frame can match.
    m_frameSkip.forget();
    switch (content()) {
    case Content::Loader:
        paintLoader(painter, frame);
        break;
    case Content::Message:
        paintMessage(painter, frame);
        break;
    case Content::Marquee:
        paintMarquee(painter, frame);
        break;
    }
}

void NewsStrip::paintLoader(QPainter &painter, const QRectF &frame) const
{
    PingPongLoader loader;
    // Size 20 gives a dot of 11; size 8 would give 4.4 and is raised to 5.
    loader.dotSize = std::max(m_settings.fontSize * 0.55, 5.0);
    loader.color = Qt::white;
    loader.period = loaderPeriod;
    loader.reduceMotion = context().isMotionReduced();
    const double width = contentWidth();
    const QRectF track(frame.left() + contentLeft(width), frame.top() - contentLift, width, frame.height());
    // Wall time, not marquee time, so pausing the marquees does not stop the dot.
    loader.paint(painter, track, context().clock.now() - m_loaderStartedAt);
}

void NewsStrip::paintMessage(QPainter &painter, const QRectF &frame) const
{
    const QString text = emptyMessage(m_breakingOnly);
    const QPointF origin(frame.left() + contentLeft(m_font.width(text)),
                         frame.top() + lineTop() + m_font.metrics().ascent());
    painter.save();
    // Multiplied, so an opacity already set on the painter still counts.
    painter.setOpacity(painter.opacity() * messageOpacity);
    painter.setPen(Qt::white);
    m_font.draw(painter, origin, text);
    painter.restore();
}

QPixmap NewsStrip::render(const QString &text)
{
    const QFontMetricsF &metrics = m_font.metrics();
    // The margin goes on all four sides: a text of 100 by 16 becomes 104 by 20, or 208 by 40
    // pixels at scale 2.
    const QSizeF size(m_font.width(text) + 2 * renderMargin, metrics.height() + 2 * renderMargin);
    const QSizeF pixels = size * m_displayScale;
    // A null pixmap tells paintMarquee() to draw the text directly. At scale 2 the limit is about
    // 16383 points, margins included.
    if (pixels.width() > largestCachedWidth || pixels.height() > largestCachedWidth)
        return {};
    QPixmap pixmap(QSize(int(std::ceil(pixels.width())), int(std::ceil(pixels.height()))));
    if (pixmap.isNull())
        return pixmap;
    // Set before the painter opens, so the drawing below is in points and the pixmap later appears
    // at its logical size.
    pixmap.setDevicePixelRatio(m_displayScale);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(Qt::white);
    m_font.draw(painter, QPointF(renderMargin, renderMargin + metrics.ascent()), text);
    ++m_renderedTexts;
    return pixmap;
}

const QPixmap &NewsStrip::rendered(const QString &text)
{
    auto found = m_textCache.find(text);
    // A null result is stored too, so a text that is too large is not tried again on each paint.
    // Use the returned reference before the cache changes again.
    if (found == m_textCache.end())
        found = m_textCache.insert(text, render(text));
    return *found;
}

const QPixmap &NewsStrip::renderedSeparator()
{
    // A flag and not a null check, because a failed rendering is null as well and would be
    // repeated for each separator.
    if (!m_separatorRendered) {
        m_separatorPixmap = render(separator());
        m_separatorRendered = true;
    }
    return m_separatorPixmap;
}

void NewsStrip::paintMarquee(QPainter &painter, const QRectF &frame)
{
    const double width = contentWidth();
    const QRectF rowFrame(frame.left() + contentLeft(width), frame.top(), width, frame.height());
    const double top = frame.top() + lineTop();
    const double ascent = m_font.metrics().ascent();
    const double opacity = painter.opacity();
    // Read once, so the offset remembered at the end belongs to the time that was painted.
    const double time = context().clock.effectiveTime();
    const bool reduceMotion = context().isMotionReduced();
    const auto draw = [&](const QPixmap &pixmap, const QString &text, double left) {
        // The text sits renderMargin inside its pixmap, so the pixmap is placed that much up and
        // to the left; both ways put the glyphs in the same spot.
        if (!pixmap.isNull())
            painter.drawPixmap(QPointF(left - renderMargin, top - renderMargin), pixmap);
        else // too large to keep
            m_font.draw(painter, QPointF(left, top + ascent), text);
    };

    painter.save();
    painter.setPen(Qt::white);
    m_row.paint(painter, rowFrame, time, reduceMotion, [&](QPainter &, qsizetype item, const QRectF &itemRect) {
        // Items alternate: a headline, then its separator.
        if (item % 2 == 0) {
            const QString &text = m_segments[item / 2].text;
            draw(rendered(text), text, itemRect.left());
        } else {
            // Worked out from the opacity on entry, so separators do not grow fainter one by one;
            // it is put back before the next headline.
            painter.setOpacity(opacity * separatorOpacity);
            draw(renderedSeparator(), separator(), itemRect.left());
            painter.setOpacity(opacity);
        }
    });
    painter.restore();
    m_frameSkip.painted(m_row, time, m_displayScale, reduceMotion);
}

void NewsStrip::click(QPointF pos)
{
    // Only a headline hit asks for that headline. A separator, the space above or below the line,
    // the loader and the message all fall through to the toggle at the end.
    if (content() == Content::Marquee) {
        const double width = contentWidth();
        const double top = lineTop();
        const bool onLine = pos.y() >= top && pos.y() < top + m_font.metrics().height();
        const std::optional<qsizetype> item = onLine
            ? m_row.itemAt(pos.x() - contentLeft(width), context().clock.effectiveTime(), m_displayScale,
                           context().isMotionReduced())
            : std::nullopt;
        // Items alternate: a headline, then its separator.
        if (item && *item % 2 == 0) {
            (m_focus ? *m_focus : NewsFocus::shared()).focus(m_segments[*item / 2].master);
            // Set to true, not toggled, so clicking another headline while the list is open does
            // not close it.
            context().expansion.setExpanded(true);
            return;
        }
    }
    context().expansion.setExpanded(!context().expansion.expanded());
}

#pragma once

#include "core/engine/engine_format.h"
#include "core/engine/news_snapshot.h"
#include "ui/components/strip_fonts.h"
#include "ui/strips/frame_driver.h"
#include "ui/strips/marquee_frame_skip.h"
#include "ui/strips/news_focus.h"
#include "ui/strips/scrolling_row.h"
#include "ui/strips/strip_component.h"

#include <QHash>
#include <QMetaObject>
#include <QPixmap>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>

namespace Prefs {
class Observation;
} // namespace Prefs

// A flank of scrolling headlines. It keeps the headlines of its own news lane that pass the
// user's filters, newest first and at most as many as the strip-count setting, and runs them
// as a marquee on the shared clock, so both flanks and every display move together. Before
// the first headlines it shows the loading dot; when the filters leave nothing, a one-line
// message. A click on a headline asks the drop-down list to show it and opens the panel; a
// click anywhere else toggles the panel.
class NewsStrip final : public StripComponent
{
    Q_OBJECT
public:
    // One headline as the marquee shows it.
    struct Segment
    {
        int master = 0; // index in the snapshot's lists; also the segment's identity
        QString text;

        friend bool operator==(const Segment &, const Segment &) = default;
    };

    // What fills the padded area.
    enum class Content { Loader, Message, Marquee };

    using TimeFormatter = std::function<QString(const QDateTime &)>;

    // Padding on the side that meets the notch and on the outer side, and the least width
    // left for the content whatever the flank's width.
    static constexpr double notchPad = 11;
    static constexpr double outerPad = 14;
    static constexpr double minimumContentWidth = 40;
    // The content sits this far above the flank's vertical centre.
    static constexpr double contentLift = 3;

    // The headlines lane `lane` shows: those on the lane whose source is not hidden (and
    // that are breaking, with `breakingOnly`), newest first with equal times in list order,
    // at most max(`stripCount`, 1). Each reads "🔥 " when breaking, then its publication
    // time and two spaces when it has one after 1970, then the title. Every list but the
    // headlines may be shorter than the headlines: a headline without a lane bit is on lane
    // 0 only, one without a source comes from "News", one without a time sorts as 1970.
    static QList<Segment> segments(const NewsSnapshot &news, int lane, bool breakingOnly,
                                   const QStringList &hiddenSources, qint64 stripCount,
                                   const TimeFormatter &formatTime = EngineFormat::newsTime);

    // What follows every headline, the last one included, so the two copies of a scrolling
    // row stay apart too.
    static QString separator();
    // The text shown when the filters keep no headline.
    static QString emptyMessage(bool breakingOnly);

    explicit NewsStrip(StripContext context, QObject *parent = nullptr);
    ~NewsStrip() override;

    // The news lane (0 or 1) and whether only breaking headlines show.
    void setLane(int lane, bool breakingOnly);
    int lane() const { return m_lane; }
    bool breakingOnly() const { return m_breakingOnly; }

    // The engine's latest headlines. The list is rebuilt only when the titles, the lane bits
    // or the breaking marks changed; sources and times are published together with the
    // titles.
    void setNews(const NewsSnapshot &news);

    // Where a click on a headline posts its request; the shared instance unless told.
    void setFocusTarget(NewsFocus &focus);

    const QList<Segment> &currentSegments() const { return m_segments; }
    Content content() const;
    // The marquee's layout: the segments and separators in turn, framed to the content width.
    const ScrollingRow &row() const { return m_row; }
    // How many texts have been rendered into the cache so far; drawing a cached text again
    // costs no rendering.
    int renderedTextCount() const { return m_renderedTexts; }

    void paint(QPainter &painter, const QRectF &frame) override;
    void click(QPointF pos) override;

protected:
    void layoutChanged() override;
    void shownChanged() override;

private:
    struct Settings
    {
        QStringList hiddenSources;
        qint64 stripCount = 12;
        double fontSize = 16;
        double speed = 10;
        qint64 fontFamily = 4;

        static Settings read();
        friend bool operator==(const Settings &, const Settings &) = default;
    };

    void readSettings();
    void rebuild();
    void rebuildRow();
    void updateFrames();
    // A frame of the frame driver: a repaint unless the marquee would stand on the very pixels
    // it was last painted at.
    void frame();
    void setDisplayScale(double scale);

    double contentWidth() const;
    // The content's left edge for content `width` wide, relative to the flank.
    double contentLeft(double width) const;
    // The top of a line of text, relative to the flank.
    double lineTop() const;

    void clearRenderings();
    // `text` in white on a transparent pixmap at the display's scale, with a small margin
    // around its line for overhanging glyphs; null when too large to keep.
    QPixmap render(const QString &text);
    const QPixmap &rendered(const QString &text);
    const QPixmap &renderedSeparator();
    void paintLoader(QPainter &painter, const QRectF &frame) const;
    void paintMessage(QPainter &painter, const QRectF &frame) const;
    void paintMarquee(QPainter &painter, const QRectF &frame);

    NewsSnapshot m_news;
    int m_lane = 0;
    bool m_breakingOnly = false;
    Settings m_settings;
    StripFont m_font;
    QList<Segment> m_segments;
    ScrollingRow m_row;
    QPointer<NewsFocus> m_focus; // the shared one when gone

    // Each text drawn once into a pixmap at the display's scale, for the current font.
    QHash<QString, QPixmap> m_textCache;
    QPixmap m_separatorPixmap;
    bool m_separatorRendered = false;
    double m_displayScale = 1;
    int m_renderedTexts = 0;

    double m_loaderStartedAt = 0;
    bool m_loaderShowing = false;
    FrameDriver::Request m_marqueeFrames;
    FrameDriver::Request m_loaderFrames;
    QMetaObject::Connection m_frameConnection;
    MarqueeFrameSkip m_frameSkip;
    std::shared_ptr<Prefs::Observation> m_settingsObservation; // last: ends before anything it touches
};

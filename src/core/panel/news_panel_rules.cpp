/*
 * Decides what the headline list shows and how a flash fades. shownIndices picks snapshot indices,
 * row turns one such index into display values, and FocusTracker translates a snapshot index into
 * a position among those shown. Apart from the tracker's last token, results depend only on the
 * arguments.
 */
#include "core/panel/news_panel_rules.h"

#include <QEasingCurve>
#include <QPointF>
#include <QSet>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace NewsPanelRules {

QString defaultSource()
{
    return u"News"_s;
}

QList<int> shownIndices(const NewsSnapshot &news, qint64 newsCount, const QStringList &hiddenSources)
{
    const QSet<QString> hidden(hiddenSources.cbegin(), hiddenSources.cend());
    const QString fallback = defaultSource();
    // A count of zero or less still shows one headline.
    const qint64 limit = std::max<qint64>(newsCount, 1);

    QList<int> kept;
    // The limit counts kept headlines, not those examined: with a limit of 2 and the first of four
    // hidden, the result is 1, 2.
    for (qsizetype i = 0; i < news.headlines.size() && kept.size() < limit; ++i) {
        const QString &source = i < news.sources.size() ? news.sources[i] : fallback;
        if (!hidden.contains(source))
            kept.append(int(i));
    }
    return kept;
}

bool showsLoader(const NewsSnapshot &news)
{
    return news.headlines.isEmpty() || news.loading;
}

QString timeText(const QDateTime &instant, const TimeFormatter &format)
{
    if (!instant.isValid() || instant.toMSecsSinceEpoch() <= 0 || !format)
        return {};
    return format(instant);
}

Row row(const NewsSnapshot &news, int index, const TimeFormatter &format)
{
    Row row;
    if (index < 0 || index >= news.headlines.size())
        return row;
    row.title = news.headlines[index];
    if (index < news.urls.size())
        row.link = news.urls[index];
    // The length test must come first, as the mask may be shorter than the headlines.
    row.breaking = index < news.breakingMask.size() && news.breakingMask[index];
    if (index < news.times.size())
        row.time = timeText(news.times[index], format);
    return row;
}

double flashLevel(double elapsed)
{
    // The usual ease-out: fast at first, slowing to a stop.
    static const QEasingCurve easeOut = [] {
        QEasingCurve curve(QEasingCurve::BezierSpline);
        curve.addCubicBezierSegment(QPointF(0.0, 0.0), QPointF(0.58, 1.0), QPointF(1.0, 1.0));
        return curve;
    }();
    if (!(elapsed < flashSeconds)) // also when not a number: no flash is left lit
        return 0;
    if (elapsed <= 0)
        return 1;
    // Halfway, at 1 second, the curve has reached about 0.68, so the level is about 0.32.
    return std::clamp(1.0 - easeOut.valueForProgress(elapsed / flashSeconds), 0.0, 1.0);
}

std::optional<int> FocusTracker::take(int masterIndex, int token, const QList<int> &shown)
{
    // The last token starts at 0, so a new tracker ignores a request with token 0.
    if (token == m_lastToken)
        return std::nullopt;
    // Stored before the lookup, so a headline that becomes visible later does not flash for an old
    // request.
    m_lastToken = token;
    const qsizetype position = shown.indexOf(masterIndex);
    if (position < 0)
        return std::nullopt;
    return int(position);
}

} // namespace NewsPanelRules

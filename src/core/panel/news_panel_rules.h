#pragma once

#include "core/engine/engine_format.h"
#include "core/engine/news_snapshot.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// What the drop-down headline list shows, apart from how it is drawn: which headlines, the
// values of each row, when the loading dot stands in for the list, and how a click in a strip
// turns into one scroll-and-flash.
namespace NewsPanelRules {

using TimeFormatter = std::function<QString(const QDateTime &)>;

// The source of a headline that names none.
QString defaultSource();

// The indices into the snapshot's lists to show, in published order: those whose source is
// not among `hiddenSources` (compared exactly, letter case included; a headline without a
// source comes from "News"), at most max(`newsCount`, 1) of them.
QList<int> shownIndices(const NewsSnapshot &news, qint64 newsCount, const QStringList &hiddenSources);

// While nothing has arrived, or the engine is still loading, the loading dot stands in for the
// list. A list that the filters leave empty is no reason for it.
bool showsLoader(const NewsSnapshot &news);

// A publication time as the row shows it: empty for a missing or invalid time and for one at
// or before the start of 1970, otherwise `format`'s text.
QString timeText(const QDateTime &instant, const TimeFormatter &format = EngineFormat::newsTime);

// One row's values. Every list but the headlines may be shorter: a missing link or time is
// empty, a missing breaking mark false.
struct Row
{
    QString title;
    QString link;
    bool breaking = false;
    QString time;

    friend bool operator==(const Row &, const Row &) = default;
};

// The row of headline `index`, which must be below the number of headlines.
Row row(const NewsSnapshot &news, int index, const TimeFormatter &format = EngineFormat::newsTime);

// How long a flashed row stays lit, and its strength `elapsed` seconds after the flash began:
// 1 at first, easing out to 0 at `flashSeconds` and after.
inline constexpr double flashSeconds = 2.0;
double flashLevel(double elapsed);

// Turns focus requests from the strips into rows to centre and flash. Each request carries a
// fresh token; one tracker serves each token once, so a list that is redrawn does not flash
// again, while a new list (with a new tracker) honours the request that is still published.
class FocusTracker
{
public:
    // The position in `shown` to centre and flash for the request for headline `masterIndex`
    // with `token`; nothing for a token already served, or for a headline that is not shown
    // (hidden, past the row limit or gone), whose token is used up all the same.
    std::optional<int> take(int masterIndex, int token, const QList<int> &shown);

    int lastToken() const { return m_lastToken; }

private:
    int m_lastToken = 0;
};

} // namespace NewsPanelRules

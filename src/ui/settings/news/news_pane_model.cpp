/*
 * Holds the logic behind the news settings other than the channel lists: it reads stored settings,
 * works out what can be pressed or shown, and writes choices back. Reads go to the store each
 * time; the object itself keeps just the unfinished keyword and the last seen refresh interval as
 * state. Setters write to the store and leave the signalling to the observers made in the
 * constructor, so a change made elsewhere reaches the view by the same path. The typed keyword is
 * not stored, and its setter signals directly. A new interval also runs the bridge writer handed
 * to the constructor.
 */
#include "ui/settings/news/news_pane_model.h"

#include "core/data/blank_text.h"
#include "core/data/breaking_rules.h"
#include "core/models/display_options.h"
#include "core/models/settings_keys.h"
#include "core/prefs/observation.h"
#include "core/services/bridge_files.h"

#include <algorithm>

using namespace Qt::StringLiterals;
using namespace SettingsKeys;

namespace { } // namespace

NewsPaneModel::BridgeWriter NewsPaneModel::liveBridgeWriter()
{
    // A BridgeConfig is made for each write; none is kept between calls.
    return [] { BridgeConfig().write(); };
}

NewsPaneModel::NewsPaneModel(BridgeWriter writeBridge, QObject *parent)
    : QObject(parent), m_writeBridge(std::move(writeBridge)), m_shownRefresh(fennerwhiskRssRefreshSec().value())
{
    m_observations << Prefs::observe({&fennerwhiskNewsStripCount()}, {}, [this] { Q_EMIT stripCountChanged(); });
    // The bridge file carries the interval: rewrite it on every real change while the pane
    // shows, wherever the change comes from; an equal write or the first showing does not.
    m_observations << Prefs::observe({&fennerwhiskRssRefreshSec()}, {}, [this] {
        const qint64 now = refreshSeconds();
        // m_shownRefresh starts as the interval stored at construction. If 300 is written over
        // 300, this returns; if 600 follows, it is remembered, the file is written and the signal
        // goes out.
        if (now == m_shownRefresh)
            return;
        m_shownRefresh = now;
        // An empty writer is allowed: the view is still told, only no file is written.
        if (m_writeBridge)
            m_writeBridge();
        Q_EMIT refreshChanged();
    });
    m_observations << Prefs::observe({&fennerwhiskBreakingKeywords()}, {}, [this] { Q_EMIT keywordsChanged(); });
    // One observer covers the three settings because the view redraws its sides from all of them
    // together.
    m_observations << Prefs::observe(
        {&fennerwhiskSideAMode(), &fennerwhiskSideBMode(), &fennerwhiskNewsFeedsBMirrorsA()}, {},
        [this] { Q_EMIT sidesChanged(); });
}

NewsPaneModel::~NewsPaneModel()
{
    // No observer may call into a model that is going.
    m_observations.clear();
}

// ---- news strip

qint64 NewsPaneModel::stripCount() const
{
    return fennerwhiskNewsStripCount().value();
}

QString NewsPaneModel::stripCountText(qint64 count)
{
    return u"Items on the strip: %1"_s.arg(count);
}

bool NewsPaneModel::canDecreaseStripCount() const
{
    // A stored count above the maximum can still be lowered but not raised; below the minimum it
    // is the other way round.
    return stripCount() > minStripCount;
}

bool NewsPaneModel::canIncreaseStripCount() const
{
    return stripCount() < maxStripCount;
}

// Moves the stored count by delta and keeps the result within the limits. A zero step, or one that
// leads further past a limit, writes nothing.
void NewsPaneModel::stepStripCount(qint64 delta)
{
    const qint64 value = stripCount();
    if ((delta < 0 && !canDecreaseStripCount()) || (delta > 0 && !canIncreaseStripCount()) || delta == 0)
        return;
    // A stored count outside the range (written elsewhere) steps back to its nearest end; the
    // clamping first keeps the sum far from overflow.
    const qint64 from = std::clamp(value, minStripCount - 1, maxStripCount + 1);
    // With limits of 1 and 10, say, a stored 50 and a delta of -1 start from 11 and end at 10; a
    // stored -5 and a delta of 1 start from 0 and end at 1.
    const qint64 step = std::clamp(delta, -maxStripCount, maxStripCount);
    // The last clamp is for steps larger than one: with the same limits, 8 plus 5 gives 13 and is
    // stored as 10.
    fennerwhiskNewsStripCount().setValue(std::clamp(from + step, minStripCount, maxStripCount));
}

// ---- refresh rate

QList<NewsPaneModel::RefreshOption> NewsPaneModel::refreshOptions()
{
    return {{u"1 min"_s, 60}, {u"2 min"_s, 120}, {u"5 min"_s, 300}, {u"10 min"_s, 600}, {u"30 min"_s, 1800}};
}

qint64 NewsPaneModel::refreshSeconds() const
{
    return fennerwhiskRssRefreshSec().value();
}

// Only an exact match counts: 300 gives index 2, while 90 gives no index rather than the nearest
// option.
std::optional<int> NewsPaneModel::refreshIndex() const
{
    const QList<RefreshOption> options = refreshOptions();
    const qint64 stored = refreshSeconds();
    for (int i = 0; i < options.size(); ++i) {
        if (options[i].seconds == stored)
            return i;
    }
    return std::nullopt;
}

void NewsPaneModel::chooseRefreshOption(int index)
{
    const QList<RefreshOption> options = refreshOptions();
    // This also turns away -1, the index of a picker with no choice.
    if (index < 0 || index >= options.size())
        return;
    // The observer rewrites the bridge file if this is a change.
    fennerwhiskRssRefreshSec().setValue(options[index].seconds);
}

// ---- breaking keywords

QStringList NewsPaneModel::keywords() const
{
    return fennerwhiskBreakingKeywords().value();
}

void NewsPaneModel::removeKeyword(int position)
{
    QStringList list = keywords();
    // A row's position can be stale when the list changed meanwhile: nothing then.
    if (position < 0 || position >= list.size())
        return;
    list.removeAt(position);
    fennerwhiskBreakingKeywords().setValue(list);
}

// Signals keywordsChanged although the stored list is untouched, because canAddKeyword() depends
// on this text. Equal text ends here without a signal.
void NewsPaneModel::setNewKeyword(const QString &text)
{
    if (m_newKeyword == text)
        return;
    m_newKeyword = text;
    Q_EMIT keywordsChanged();
}

bool NewsPaneModel::canAddKeyword() const
{
    // The same conversion as in addKeyword(), so the button is enabled exactly when the text would
    // not be refused as empty.
    return !BlankText::storable(m_newKeyword).isEmpty();
}

// Appends the typed word unless it is listed already, and then clears the field. Text that comes
// out empty is refused and stays in the field.
void NewsPaneModel::addKeyword()
{
    const QString word = BlankText::storable(m_newKeyword);
    if (word.isEmpty())
        return;
    QStringList list = keywords();
    // Case is ignored: with "BREAKING" in the list, a typed "breaking" is not added a second time,
    // but the field is cleared all the same.
    const bool listed = std::any_of(list.cbegin(), list.cend(), [&word](const QString &keyword) {
        return keyword.compare(word, Qt::CaseInsensitive) == 0;
    });
    if (!listed) {
        list.append(word);
        fennerwhiskBreakingKeywords().setValue(list);
    }
    setNewKeyword({});
}

bool NewsPaneModel::showsKeywordReset() const
{
    // The comparison includes the order, so the default words in another order also count as
    // changed.
    return keywords() != BreakingRules::defaultKeywords();
}

void NewsPaneModel::resetKeywords()
{
    fennerwhiskBreakingKeywords().setValue(BreakingRules::defaultKeywords());
}

// ---- the two sides

bool NewsPaneModel::anyBreakingSide() const
{
    return fennerwhiskSideAMode().value() == SideMode::BreakingNews ||
        fennerwhiskSideBMode().value() == SideMode::BreakingNews;
}

bool NewsPaneModel::bothSidesShowNews() const
{
    return isNews(fennerwhiskSideAMode().value()) && isNews(fennerwhiskSideBMode().value());
}

bool NewsPaneModel::mirrorsA() const
{
    return fennerwhiskNewsFeedsBMirrorsA().value();
}

void NewsPaneModel::setMirrorsA(bool mirrors)
{
    // Only the flag: the second lane's own list is kept, hidden, for when mirroring ends.
    fennerwhiskNewsFeedsBMirrorsA().setValue(mirrors);
}

QString NewsPaneModel::firstLaneTitle() const
{
    // The title names a side only while both sides show news, when there are two to tell apart.
    return bothSidesShowNews() ? u"Channels — first news side"_s : u"News sources"_s;
}

// Follows the mirror flag, so the view has to ask again after sidesChanged.
QString NewsPaneModel::secondSideFooter() const
{
    if (mirrorsA()) {
        return u"Both sides read the channels above, so adding a feed keeps them in sync. This is what you want for "
               "“everything on one side, breaking only on the other”. Untick to give this side its own channels."_s;
    }
    return u"This side has its own channel list below — tick the box to make it follow the first side instead."_s;
}

// ---- texts

QString NewsPaneModel::stripHeader()
{
    // This text and the ones below are fixed and need no model object, unlike firstLaneTitle() and
    // secondSideFooter(), which depend on the settings.
    return u"News strip (beside the island)"_s;
}

QString NewsPaneModel::stripFooter()
{
    return u"How many headlines scroll beside the island. Which side shows news — and whether a side shows only "
           "breaking items — is set in Layout."_s;
}

QString NewsPaneModel::keywordsHeader()
{
    return u"What counts as breaking"_s;
}

QString NewsPaneModel::removeKeywordHelp()
{
    return u"Remove this keyword"_s;
}

QString NewsPaneModel::keywordPlaceholder()
{
    return u"Add a word (e.g. BREAKING)"_s;
}

QString NewsPaneModel::addText()
{
    return u"Add"_s;
}

QString NewsPaneModel::resetKeywordsText()
{
    return u"Reset to default keywords"_s;
}

QString NewsPaneModel::keywordsFooter()
{
    return u"A headline is breaking if its title contains one of these words, or if it comes from a channel you "
           "marked as a breaking source below. Matching ignores case and only counts whole words, so “alerts” "
           "won’t match “ALERT”."_s;
}

QString NewsPaneModel::breakingWarning()
{
    // Just the wording; whether it is visible is decided through showsBreakingWarning().
    return u"Nothing shows these yet — set one side to “Breaking news” in Layout."_s;
}

QString NewsPaneModel::refreshHeader()
{
    return u"Refresh rate"_s;
}

QString NewsPaneModel::refreshTitle()
{
    return u"Refresh every"_s;
}

QString NewsPaneModel::refreshFooter()
{
    return u"How often Fennerwhisk re-fetches RSS headlines."_s;
}

QString NewsPaneModel::firstLaneFooter()
{
    return u"RSS/Atom feeds fetched on your computer — no server. For publishers without RSS (Reuters, AP, "
           "Bloomberg), use a Google News feed, e.g. https://news.google.com/rss/search?q=source:Bloomberg"_s;
}

QString NewsPaneModel::secondSideHeader()
{
    return u"Second news side"_s;
}

QString NewsPaneModel::mirrorText()
{
    return u"Same channels as the first side"_s;
}

QString NewsPaneModel::laneBTitle()
{
    // Can be fixed, unlike the first lane's title, because this section exists only while lane B
    // is shown.
    return u"Channels — second news side"_s;
}

QString NewsPaneModel::laneBFooter()
{
    return u"This side’s own channels. Lane B is app-native only, so these are not written to the quorvel bridge."_s;
}

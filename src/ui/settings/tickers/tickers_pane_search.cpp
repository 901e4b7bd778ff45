/*
 * Turns the text of one field into market, symbol, city and social results, and turns a chosen
 * result into a stored slot. A new text passes from setQuery() through onQueryChanged() to
 * runSearches(), which starts the market copy and two debounced coroutines; each stores its answer
 * and emits resultsChanged. Market matches and social suggestions are computed from the text
 * whenever they are asked for. A request takes a number from its kind's counter, and raising that
 * counter is how an older request is made void. The add methods write the watchlist first and then
 * empty the field, which resets the search state.
 */
#include "ui/settings/tickers/tickers_pane_model.h"

#include "core/data/blank_text.h"
#include "core/data/symbol_aliases.h"
#include "core/settings/market_search.h"
#include "core/settings/social_slot_rules.h"
#include "ui/settings/kit/debouncer.h"

#include <QPointer>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

bool listsSlot(const QList<WatchEntry> &watchlist, const QString &id)
{
    return std::any_of(watchlist.cbegin(), watchlist.cend(),
                       [&id](const WatchEntry &entry) { return entry.id() == id; });
}

} // namespace

// The search side of the Strip pane: the field, the market lists and the symbol search, the
// city search and weather slots, and the social accounts with their preview count.

// ---- The search field -----------------------------------------------------------------------

void TickersPaneModel::setQuery(const QString &query)
{
    // Stopping here keeps a chosen account and its preview when the same text is set again.
    if (query == m_query)
        return;
    m_query = query;
    onQueryChanged();
    // Both signals come after the state is complete, because listeners read it back from the model
    // at once.
    Q_EMIT queryChanged();
    Q_EMIT resultsChanged();
}

void TickersPaneModel::onQueryChanged()
{
    // A chosen account belongs to the text it was found for; its preview, if still on the
    // way, is dropped with it.
    m_selectedSocial.reset();
    ++m_socialToken;
    m_socialPreview.reset();
    m_socialPreviewError.reset();
    m_socialPreviewing = false;
    // The typed social label is not reset with the choice; addSocial() empties it.
    runSearches();
}

void TickersPaneModel::runSearches()
{
    // Untrimmed on purpose: a text of blanks loads the lists too.
    if (!m_query.isEmpty())
        ensureFetched();
    // These run for an empty text as well: that is the path that voids their requests and clears
    // their old answers.
    searchYahooDebounced();
    searchCityDebounced();
}

void TickersPaneModel::submit()
{
    // setQuery() would return early here because the text has not changed. The searches are
    // debounced as usual, so Return starts the wait again rather than skipping it.
    runSearches();
    Q_EMIT resultsChanged();
}

void TickersPaneModel::clearQuery()
{
    // With an already empty field this does nothing, but the focus is still asked for.
    setQuery(QString());
    setSearchFocused(true);
    Q_EMIT focusRequested();
}

void TickersPaneModel::setSearchFocused(bool focused)
{
    m_searchFocused = focused;
}

bool TickersPaneModel::showsClearButton() const
{
    return !m_query.isEmpty();
}

bool TickersPaneModel::showsFooterCaption() const
{
    // Unlike the clear button, this goes by the trimmed text: with two blanks in the field, both
    // the button and the caption show.
    return BlankText::trimmed(m_query).isEmpty();
}

QString TickersPaneModel::placeholder()
{
    return u"Ticker, city, or social account — BTC · Athens · @handle · owner/repo"_s;
}

QString TickersPaneModel::footerCaption()
{
    return u"Markets (crypto, stocks, indices, ETFs, futures), weather by city, and social counters — all from this one field."_s;
}

QString TickersPaneModel::clearHelp()
{
    return u"Clear the search"_s;
}

// ---- Markets ----------------------------------------------------------------------------------

QString TickersPaneModel::Match::id() const
{
    // The prefix keeps rows apart when both lists hold the same name: "BTC" becomes "core:BTC"
    // from one and "xyz:BTC" from the other.
    return (isBuilder ? u"xyz:"_s : u"core:"_s) + name;
}

QString TickersPaneModel::Match::bareName() const
{
    return MarketSearch::bareName(name, isBuilder);
}

void TickersPaneModel::ensureFetched()
{
    // The first copy is still queued, so there is nothing to ask again yet.
    if (m_fetchState == FetchState::Fetching)
        return;
    if (m_fetchState != FetchState::Idle) {
        // After a start without network the engine has no lists; each search asks it again
        // (it loads at most once a minute), and what it loads arrives through the watch below.
        if ((m_coreMarkets.isEmpty() || m_builderMarkets.isEmpty()) && m_services.requestMarkets)
            m_services.requestMarkets();
        return;
    }
    // The state changes before the call is queued, so further keystrokes in the same turn return
    // above and neither queue a second copy nor register a second watch.
    m_fetchState = FetchState::Fetching;
    QMetaObject::invokeMethod(this, &TickersPaneModel::copyMarkets, Qt::QueuedConnection);
    // The engine may still be loading its lists when the pane first asks: follow what it
    // publishes from now on, so a failure clears once a list arrives and a later list
    // refreshes the copy. An empty publish keeps the copy there is.
    if (m_services.watchMarkets) {
        m_services.watchMarkets(this, [this] {
            QStringList core = m_services.coreMarkets();
            QStringList builder = m_services.builderMarkets();
            if (core.isEmpty() && builder.isEmpty())
                return;
            // One filled list is enough to get here, and both copies are then replaced, so the
            // other may become empty; ensureFetched() goes on asking while either is.
            m_coreMarkets = std::move(core);
            m_builderMarkets = std::move(builder);
            m_fetchState = FetchState::Ready;
            Q_EMIT resultsChanged();
        });
    }
    // The request comes after the watch is set, so a list published in direct response is not
    // missed.
    if (m_services.requestMarkets)
        m_services.requestMarkets();
}

void TickersPaneModel::copyMarkets()
{
    // Once a published list has been taken, an engine that has gone empty meanwhile does not
    // wipe it.
    if (m_fetchState != FetchState::Fetching)
        return;
    m_coreMarkets = m_services.coreMarkets();
    m_builderMarkets = m_services.builderMarkets();
    const bool any = !m_coreMarkets.isEmpty() || !m_builderMarkets.isEmpty();
    // Failed is not final: later searches ask for the lists again, and the watch moves the state
    // to Ready when one arrives.
    m_fetchState = any ? FetchState::Ready : FetchState::Failed;
    Q_EMIT resultsChanged();
}

QList<TickersPaneModel::Match> TickersPaneModel::matches(const QString &text) const
{
    QList<Match> found;
    for (const MarketSearch::Market &market : MarketSearch::matches(text, m_coreMarkets, m_builderMarkets))
        found.append(Match{market.name, market.isBuilder});
    return found;
}

void TickersPaneModel::searchYahooDebounced()
{
    const QString text = BlankText::trimmed(m_query);
    if (text.isEmpty()) {
        // Raising the counter voids both a waiting call and a request under way. Without it, a
        // late answer would refill the list cleared here. No signal is sent from this method;
        // setQuery() and submit() emit resultsChanged after it.
        ++m_yahooToken;
        m_yahooMatches.clear();
        m_yahooSearching = false;
        return;
    }
    // Typing "b" and then "bt" takes, say, tokens 1 and 2. If the answer for "b" comes last, it
    // still carries 1, finds 2 in the counter and is dropped. The previous answers stay listed
    // until new ones land.
    const qint64 token = ++m_yahooToken;
    // Set before the wait, not when the request starts, so that showsNoMatch() stays false during
    // the 0.3 s pause.
    m_yahooSearching = true;
    // The debouncer belongs to the model: its action never outlives it.
    m_yahooDebounce->call([this, token, text] { runYahooSearch(token, text); });
}

QCoro::Task<> TickersPaneModel::runYahooSearch(qint64 token, QString text)
{
    const QPointer<TickersPaneModel> self(this);
    // Emptying the field raises the counter but does not stop the debouncer, so a voided call can
    // still get here; this check spares the request.
    if (m_yahooToken != token)
        co_return;
    // The model may be destroyed during this wait. After it, members are reached through `self`,
    // and the null test has to come before the token test.
    const QList<YahooSearch::YahooMatch> answers = co_await m_services.searchYahoo(text);
    // A newer keystroke owns the answers and the progress row.
    if (!self || self->m_yahooToken != token)
        co_return;
    self->m_yahooMatches = answers;
    self->m_yahooSearching = false;
    Q_EMIT self->resultsChanged();
}

QList<YahooSearch::YahooMatch> TickersPaneModel::keptYahooMatches() const
{
    QList<MarketSearch::Market> markets;
    // Duplicates are dropped on reading, not when the answer is stored, so a market list that
    // arrives later hides them without a new search.
    for (const Match &match : matches(m_query))
        markets.append(MarketSearch::Market{match.name, match.isBuilder});
    return MarketSearch::keptAnswers(m_yahooMatches, markets);
}

void TickersPaneModel::add(const QString &name, bool isBuilder)
{
    const WatchEntry entry = MarketSearch::exchangeEntry(name, isBuilder);
    QList<WatchEntry> list = watchlist();
    // An existing symbol leaves the list and the typed text as they are.
    if (MarketSearch::hasSymbol(list, entry.sym))
        return;
    list.append(entry);
    writeWatchlist(list);
    // The callback is optional and runs once the new list is in the store.
    if (m_services.writeBridge)
        m_services.writeBridge();
    setQuery(QString());
}

void TickersPaneModel::addYahoo(const YahooSearch::YahooMatch &match)
{
    QList<WatchEntry> list = watchlist();
    if (MarketSearch::hasAnswer(list, match))
        return;
    list.append(MarketSearch::quoteEntry(match));
    writeWatchlist(list);
    if (m_services.writeBridge)
        m_services.writeBridge();
    // `match` may refer to an element of m_yahooMatches, so it must not be read from here on:
    // emptying the text clears that list.
    setQuery(QString());
    // setQuery() returns early when the text was already empty; clearing and emitting here covers
    // that case.
    m_yahooMatches.clear();
    Q_EMIT resultsChanged();
}

bool TickersPaneModel::showsMarketsHeader() const
{
    if (BlankText::trimmed(m_query).isEmpty())
        return false;
    // The header also stands over the progress row and the failure text, so it can show before
    // there is a single match.
    return !matches(m_query).isEmpty() || !m_yahooMatches.isEmpty() || m_fetchState == FetchState::Fetching ||
        m_fetchState == FetchState::Failed || m_yahooSearching;
}

bool TickersPaneModel::showsSearchingRow() const
{
    // The market copy and the symbol search share one row, which stays until both are done.
    return m_fetchState == FetchState::Fetching || m_yahooSearching;
}

bool TickersPaneModel::showsFetchFailure() const
{
    return m_fetchState == FetchState::Failed;
}

bool TickersPaneModel::showsNoMatch() const
{
    // While either market source is still working, it is too early to say that nothing matches.
    // The text counts as unmatched once the markets, the kept symbols, the cities and the social
    // suggestions have all come up empty.
    if (m_query.isEmpty() || m_fetchState == FetchState::Fetching || m_yahooSearching)
        return false;
    if (!matches(m_query).isEmpty() || !keptYahooMatches().isEmpty())
        return false;
    if (!m_cityResults.isEmpty() || m_citySearching)
        return false;
    return SocialClient::detect(m_query).isEmpty();
}

QString TickersPaneModel::noMatchText() const
{
    return u"No matches for “"_s + m_query + u"”."_s;
}

QString TickersPaneModel::fetchFailureText()
{
    return u"Couldn't load the market list — check connectivity."_s;
}

std::optional<QString> TickersPaneModel::aliasName(const QString &bareName)
{
    return HLAliases::displayName(bareName);
}

QString TickersPaneModel::yahooCaption(const YahooSearch::YahooMatch &match)
{
    return MarketSearch::typeCaption(match.type);
}

// ---- Cities and weather slots -------------------------------------------------------------

void TickersPaneModel::setWeatherMetric(WeatherMetric metric)
{
    m_weatherMetric = metric;
}

void TickersPaneModel::setWeatherLabel(const QString &label)
{
    m_weatherLabel = label;
}

void TickersPaneModel::searchCityDebounced()
{
    const QString text = BlankText::trimmed(m_query);
    if (text.isEmpty()) {
        ++m_cityToken;
        m_cityResults.clear();
        m_citySearching = false;
        // A chosen place goes when the text becomes blank. Other edits keep it, unlike a chosen
        // social account, which any change of text drops.
        m_selectedPlace.reset();
        return;
    }
    const qint64 token = ++m_cityToken;
    m_citySearching = true;
    m_cityDebounce->call([this, token, text] { runCitySearch(token, text); });
}

QCoro::Task<> TickersPaneModel::runCitySearch(qint64 token, QString text)
{
    const QPointer<TickersPaneModel> self(this);
    if (m_cityToken != token)
        co_return;
    const QList<WeatherClient::Place> places = co_await m_services.geocode(text);
    // The same test as in runYahooSearch(): first that the model still exists, then that no newer
    // text has taken the counter.
    if (!self || self->m_cityToken != token)
        co_return;
    self->m_cityResults = places;
    self->m_citySearching = false;
    Q_EMIT self->resultsChanged();
}

void TickersPaneModel::selectPlace(const WeatherClient::Place &place)
{
    m_selectedPlace = place;
    // A label typed or left from an earlier city stays.
    if (m_weatherLabel.isEmpty())
        m_weatherLabel = WeatherClient::defaultLabel(place.name);
    Q_EMIT resultsChanged();
}

void TickersPaneModel::addWeather(const WeatherClient::Place &place)
{
    QString label = BlankText::storable(m_weatherLabel);
    // A label with nothing left after storable() gives way to the one made from the city's name.
    if (label.isEmpty())
        label = WeatherClient::defaultLabel(place.name);
    const std::optional<WeatherSlot> slot = WeatherSlot::make(place.lat, place.lon, label, m_weatherMetric);
    // Without a valid slot nothing is written, and the text, label and chosen place stay for
    // another try.
    if (!slot)
        return;
    const WatchEntry entry = WatchEntry::weatherSlot(*slot);
    // One slot per place and metric, whatever its label.
    QList<WatchEntry> list = watchlist();
    if (listsSlot(list, entry.id()))
        return;
    list.append(entry);
    writeWatchlist(list);

    // `place` may refer into m_cityResults or m_selectedPlace, both reset by this call, so its
    // last use has to come before it. The chosen metric is kept for the next slot.
    setQuery(QString());
    m_weatherLabel.clear();
    m_cityResults.clear();
    m_selectedPlace.reset();
    Q_EMIT resultsChanged();
}

QString TickersPaneModel::placeDetail(const WeatherClient::Place &place)
{
    QStringList parts;
    for (const QString &part : {place.admin1, place.country}) {
        // Skipping empty parts avoids a stray comma: no region and "Greece" gives "Greece", not ",
        // Greece".
        if (!part.isEmpty())
            parts.append(part);
    }
    return parts.join(u", "_s);
}

QString TickersPaneModel::weatherHelp()
{
    return u"One metric per slot — add the same city again for another metric. Data by Open-Meteo; your location is never used."_s;
}

// ---- Social counter slots -------------------------------------------------------------------

QList<SocialClient::Suggestion> TickersPaneModel::suggestions() const
{
    return SocialClient::detect(m_query);
}

bool TickersPaneModel::socialNeedsCountServer() const
{
    // Without the callback the answer is false, and the suggestions show as usual.
    return m_services.countServerConfigured && !m_services.countServerConfigured();
}

QString TickersPaneModel::countServerNeededText()
{
    return u"Social counters need a count server — the README says how to set one up."_s;
}

void TickersPaneModel::setSocialLabel(const QString &label)
{
    m_socialLabel = label;
}

void TickersPaneModel::selectSocial(const SocialClient::Suggestion &suggestion)
{
    m_selectedSocial = suggestion;
    if (m_socialLabel.isEmpty())
        m_socialLabel = SocialSlotRules::defaultTag(suggestion.platform);
    // A new number voids the preview of an account chosen earlier, even if its count arrives after
    // this one's.
    const qint64 token = ++m_socialToken;
    m_socialPreview.reset();
    m_socialPreviewError.reset();
    m_socialPreviewing = true;
    // Emitted before the request starts, so the views can show the waiting state with the old
    // count and error gone.
    Q_EMIT resultsChanged();
    runSocialPreview(token, suggestion);
}

QCoro::Task<> TickersPaneModel::runSocialPreview(qint64 token, SocialClient::Suggestion suggestion)
{
    const QPointer<TickersPaneModel> self(this);
    const SocialClient::FetchResult result = co_await m_services.fetchSocial(suggestion.platform, suggestion.handle);
    // A later choice owns the preview.
    if (!self || self->m_socialToken != token)
        co_return;
    self->m_socialPreviewing = false;
    // selectSocial() cleared both the count and the error, so one of them at most is set when the
    // progress state ends.
    switch (result.status) {
    case SocialClient::FetchResult::Status::Ok:
        self->m_socialPreview = result.count;
        break;
    case SocialClient::FetchResult::Status::NotConfigured:
        self->m_socialPreviewError = SocialSlotRules::notConfiguredMessage(suggestion.platform);
        break;
    case SocialClient::FetchResult::Status::Failed:
        self->m_socialPreviewError = SocialSlotRules::failedMessage(suggestion.platform);
        break;
    }
    Q_EMIT self->resultsChanged();
}

void TickersPaneModel::addSocial(const SocialClient::Suggestion &suggestion)
{
    const WatchEntry entry = SocialSlotRules::entry(suggestion, m_socialLabel);
    QList<WatchEntry> list = watchlist();
    if (listsSlot(list, entry.id()))
        return;
    list.append(entry);
    writeWatchlist(list);

    // `suggestion` may refer to m_selectedSocial, which this call resets, so the entry is built
    // beforehand. The label is not part of that reset and is emptied below, which lets the next
    // chosen account start with its own platform's tag.
    setQuery(QString());
    m_selectedSocial.reset();
    m_socialLabel.clear();
    m_socialPreview.reset();
    m_socialPreviewError.reset();
    m_socialPreviewing = false;
    Q_EMIT resultsChanged();
}

QString TickersPaneModel::defaultTag(SocialPlatform platform)
{
    // The same rule that selectSocial() uses to fill an empty label.
    return SocialSlotRules::defaultTag(platform);
}

QString TickersPaneModel::noun(const SocialClient::Suggestion &suggestion)
{
    return SocialSlotRules::noun(suggestion);
}

QString TickersPaneModel::suggestionDetail(const SocialClient::Suggestion &suggestion)
{
    return SocialSlotRules::detail(suggestion);
}

QString TickersPaneModel::previewText(const SocialClient::Count &count)
{
    return SocialSlotRules::previewText(count);
}

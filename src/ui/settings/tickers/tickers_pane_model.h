#pragma once

#include "core/models/watch_entry.h"
#include "ui/settings/tickers/tickers_pane_services.h"

#include <QObject>
#include <QSet>
#include <QStringList>

#include <memory>
#include <optional>

class Debouncer;
namespace Prefs {
class Observation;
}

// What the Strip pane shows and does, without widgets: the search field and its three result
// blocks (markets, cities, social accounts), the slot list with its hide, pin, remove and
// reorder operations, the holdings and colour editors of one slot, and the units. The stored
// watchlist, hidden slots, pins and units are read from the settings store every time and
// written back whole; everything else lives for one showing of the pane.
//
// Searches wait 0.3 s after the last change on the services' clock; each kind has a request
// counter, and an answer lands only while its counter is still current. Coroutines hold the
// model through a QPointer, so an answer that arrives after the pane has closed is dropped.
class TickersPaneModel : public QObject
{
    Q_OBJECT

public:
    // The copy of the engine's market lists for this showing.
    enum class FetchState {
        Idle, // not asked for yet
        Fetching, // the copy is queued
        Ready, // at least one list holds markets
        Failed, // both lists were empty when copied (until the engine publishes a list)
    };

    // One exchange market that matches the search text.
    struct Match
    {
        QString name; // as the exchange lists it, builder prefix included
        bool isBuilder = false;

        // "xyz:" + name for a builder market, "core:" + name otherwise.
        QString id() const;
        // The name without a builder market's "xyz:" prefix.
        QString bareName() const;
        friend bool operator==(const Match &, const Match &) = default;
    };

    // The field of a lot that a holdings number field edits.
    enum class LotField { Qty, Price };

    explicit TickersPaneModel(TickersPaneServices services = TickersPaneServices::live(), QObject *parent = nullptr);
    ~TickersPaneModel() override;

    // ---- The search field -------------------------------------------------------------

    const QString &query() const { return m_query; }
    // A change drops the chosen social account and its preview, loads the market lists when
    // the text is not empty (untrimmed) and restarts both debounced searches. Setting the
    // same text again does nothing.
    void setQuery(const QString &query);
    // Return in the field: the market lists and both searches, keeping a chosen account.
    void submit();
    // The clear button: empties the field and asks for its focus.
    void clearQuery();
    bool searchFocused() const { return m_searchFocused; }
    void setSearchFocused(bool focused);

    bool showsClearButton() const; // while the text is not empty
    bool showsFooterCaption() const; // while the trimmed text is empty

    static QString placeholder();
    static QString footerCaption();
    static QString clearHelp(); // "Clear the search"

    // ---- Markets ----------------------------------------------------------------------

    FetchState fetchState() const { return m_fetchState; }
    const QStringList &coreMarkets() const { return m_coreMarkets; }
    const QStringList &builderMarkets() const { return m_builderMarkets; }
    // Copies the engine's lists once per showing, on the next turn of the event loop, and
    // follows what the engine publishes afterwards. While a list is missing, every later call
    // asks the engine to load them again.
    void ensureFetched();
    // The markets matching `text`, core ones first, at most 25.
    QList<Match> matches(const QString &text) const;

    const QList<YahooSearch::YahooMatch> &yahooMatches() const { return m_yahooMatches; }
    bool yahooSearching() const { return m_yahooSearching; }
    qint64 yahooToken() const { return m_yahooToken; }
    void searchYahooDebounced();
    // The symbol answers left once those naming a listed market are dropped.
    QList<YahooSearch::YahooMatch> keptYahooMatches() const;

    // Appends an exchange slot unless one with the same symbol (any letter case) exists.
    void add(const QString &name, bool isBuilder);
    // Appends a quote-service slot unless it duplicates one.
    void addYahoo(const YahooSearch::YahooMatch &match);

    bool showsMarketsHeader() const;
    bool showsSearchingRow() const; // the markets' "Searching…" row
    bool showsFetchFailure() const;
    bool showsNoMatch() const;
    QString noMatchText() const; // "No matches for “…”."
    static QString fetchFailureText();
    // The alias name of a market row, e.g. "Bitcoin" for BTC; nothing without one.
    static std::optional<QString> aliasName(const QString &bareName);
    // The right-hand caption of a symbol row: "Equity · Delayed", or "Delayed".
    static QString yahooCaption(const YahooSearch::YahooMatch &match);

    // ---- Cities and weather slots ------------------------------------------------------

    const QList<WeatherClient::Place> &cityResults() const { return m_cityResults; }
    bool citySearching() const { return m_citySearching; }
    qint64 cityToken() const { return m_cityToken; }
    const std::optional<WeatherClient::Place> &selectedPlace() const { return m_selectedPlace; }
    WeatherMetric weatherMetric() const { return m_weatherMetric; }
    void setWeatherMetric(WeatherMetric metric);
    const QString &weatherLabel() const { return m_weatherLabel; }
    void setWeatherLabel(const QString &label);

    void searchCityDebounced();
    void selectPlace(const WeatherClient::Place &place);
    void addWeather(const WeatherClient::Place &place);

    // "Attica, Greece": region and country, empty ones left out.
    static QString placeDetail(const WeatherClient::Place &place);
    static QString weatherHelp();

    // ---- Social counter slots -------------------------------------------------------------

    QList<SocialClient::Suggestion> suggestions() const; // for the current text
    // Without a count server no social slot would ever get a value: the suggestions give way to
    // countServerNeededText().
    bool socialNeedsCountServer() const;
    static QString countServerNeededText();
    const std::optional<SocialClient::Suggestion> &selectedSocial() const { return m_selectedSocial; }
    const QString &socialLabel() const { return m_socialLabel; }
    void setSocialLabel(const QString &label);
    const std::optional<SocialClient::Count> &socialPreview() const { return m_socialPreview; }
    const std::optional<QString> &socialPreviewError() const { return m_socialPreviewError; }
    bool socialPreviewing() const { return m_socialPreviewing; }
    qint64 socialToken() const { return m_socialToken; }

    void selectSocial(const SocialClient::Suggestion &suggestion);
    void addSocial(const SocialClient::Suggestion &suggestion);

    static QString defaultTag(SocialPlatform platform); // "GH", "BSKY" …
    static QString noun(const SocialClient::Suggestion &suggestion); // "stars", "followers" …
    static QString suggestionDetail(const SocialClient::Suggestion &suggestion); // "@name · subscribers"
    static QString previewText(const SocialClient::Count &count); // "1.5K followers", "2m"

    // ---- The slot list ----------------------------------------------------------------

    QList<WatchEntry> watchlist() const;
    QStringList hidden() const;
    QStringList pinnedSlots() const;

    // How the hidden and pinned lists name a slot: a ticker's symbol, else its id.
    static QString slotKey(const WatchEntry &entry);
    // "Live", "Delayed", the weather metric, "GitHub · owner/repo", "This computer · …".
    static QString subtitle(const WatchEntry &entry);

    bool isHidden(const QString &key) const; // ignoring letter case
    void toggleHidden(const WatchEntry &entry);
    bool isPinned(const WatchEntry &entry) const;
    void togglePin(const WatchEntry &entry);
    static QString pinHelp(bool pinned);
    // The upper-cased pins that name a slot of the watchlist.
    QSet<QString> materializedPinKeys() const;
    void removeSlot(const WatchEntry &entry);
    // Moves the rows at `fromOffsets` before the row that stood at `toOffset` (which may be
    // the row count), keeping their order.
    void moveSlots(const QList<int> &fromOffsets, int toOffset);

    bool showsPinnedNote() const;
    bool showsLiveNote() const;
    static QString emptyListText();
    static QString pinnedNote();
    static QString liveNote();

    // ---- Holdings (ticker slots) ------------------------------------------------------

    // The symbol whose holdings popover is open.
    const std::optional<QString> &holdingsOpen() const { return m_holdingsOpen; }
    // Opening one closes any other; closing another symbol's does nothing.
    void setHoldingsOpen(const QString &sym, bool open);

    // The stored slot with this id, read afresh.
    std::optional<WatchEntry> storedSlot(const QString &id) const;
    // Every write finds its slot by id in the stored list and does nothing when it is gone.
    void setShort(const QString &slotId, bool isShort);
    void setLotField(const QString &slotId, int lotIndex, LotField field, double value);
    void addLot(const QString &slotId);
    void removeLot(const QString &slotId, int lotIndex);

    // "Holdings", or "Holdings · Short · 5 @ avg 106.00".
    static QString holdingsLabel(const WatchEntry &entry);
    // "Total 5 · avg 106.00 · cost $530.00", or the hint without a valid lot.
    static QString holdingsSummary(const QList<Lot> &lots);

    // ---- Reading colours (weather and system slots) ------------------------------------

    // The id of the slot whose colour popover is open.
    const std::optional<QString> &colorEditing() const { return m_colorEditing; }
    void setColorEditing(const std::optional<QString> &slotId);

    // On and the new-slot palette when the slot is gone.
    SlotColorMode colorMode(const QString &slotId) const;
    SlotColorPalette palette(const QString &slotId) const;
    void setColorMode(const QString &slotId, SlotColorMode mode);
    void setPalette(const QString &slotId, const SlotColorPalette &palette);

    // ---- Units --------------------------------------------------------------------------

    TemperatureUnit weatherUnit() const;
    void setWeatherUnit(TemperatureUnit unit);
    WindUnit windUnit() const;
    void setWindUnit(WindUnit unit);
    PrecipUnit precipUnit() const;
    void setPrecipUnit(PrecipUnit unit);

Q_SIGNALS:
    void queryChanged();
    void focusRequested(); // after the clear button
    // Anything the result blocks show: market copy, symbol, city and social state.
    void resultsChanged();
    // The stored watchlist, hidden slots or pins changed, here or elsewhere.
    void slotsChanged();
    void holdingsOpenChanged();
    void colorEditingChanged();
    void unitsChanged();

private:
    void onQueryChanged();
    void runSearches();
    void copyMarkets();
    QCoro::Task<> runYahooSearch(qint64 token, QString text);
    QCoro::Task<> runCitySearch(qint64 token, QString text);
    QCoro::Task<> runSocialPreview(qint64 token, SocialClient::Suggestion suggestion);
    void writeWatchlist(const QList<WatchEntry> &watchlist);

    TickersPaneServices m_services;
    std::unique_ptr<Debouncer> m_yahooDebounce;
    std::unique_ptr<Debouncer> m_cityDebounce;
    QList<std::shared_ptr<Prefs::Observation>> m_observations;

    QString m_query;
    bool m_searchFocused = false;
    QStringList m_coreMarkets;
    QStringList m_builderMarkets;
    FetchState m_fetchState = FetchState::Idle;
    QList<YahooSearch::YahooMatch> m_yahooMatches;
    bool m_yahooSearching = false;
    qint64 m_yahooToken = 0;

    QList<WeatherClient::Place> m_cityResults;
    bool m_citySearching = false;
    qint64 m_cityToken = 0;
    std::optional<WeatherClient::Place> m_selectedPlace;
    WeatherMetric m_weatherMetric = WeatherMetric::TempNow;
    QString m_weatherLabel;

    std::optional<SocialClient::Suggestion> m_selectedSocial;
    QString m_socialLabel;
    std::optional<SocialClient::Count> m_socialPreview;
    std::optional<QString> m_socialPreviewError;
    bool m_socialPreviewing = false;
    qint64 m_socialToken = 0;

    std::optional<QString> m_holdingsOpen;
    std::optional<QString> m_colorEditing;
};

/*
 * Searches the exchange's market names for a typed text, filters quote-service answers against the
 * markets found, and builds watchlist entries and captions from the results. matches() comes
 * first, since its list is what keptAnswers() compares with; exchangeEntry() or quoteEntry() then
 * makes the slot, and hasSymbol() or hasAnswer() tells whether the watchlist already holds it.
 * Nothing is kept between calls.
 */
#include "core/settings/market_search.h"

#include "core/data/blank_text.h"
#include "core/data/symbol_aliases.h"
#include "core/data/unified_search.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace MarketSearch {

namespace {

const QString builderPrefix = u"xyz:"_s;
const QString builderDex = u"xyz"_s;

// The name without a leading "xyz:" in any letter case, whichever list it comes from.
QStringView withoutPrefix(const QString &name)
{
    // The result is a view into `name`, so it must not outlive that string.
    if (name.startsWith(builderPrefix, Qt::CaseInsensitive))
        return QStringView(name).mid(builderPrefix.size());
    return name;
}

void collect(QList<Market> &found, const QStringList &names, bool isBuilder, const QString &upperNeedle,
             const QString &lowerNeedle)
{
    for (const QString &name : names) {
        // The name test sees the whole listed name, so typing "xyz:" finds the prefixed markets,
        // while the alias test gets the bare name. The two helpers expect the needle in different
        // cases, hence both forms.
        if (name.toUpper().contains(upperNeedle) || HLAliases::matches(withoutPrefix(name), lowerNeedle))
            found.append(Market{name, isBuilder});
    }
}

} // namespace

// Unlike withoutPrefix(), this strips only names flagged as builder markets; a main-list name that
// starts with "xyz:" keeps it.
QString bareName(const QString &name, bool isBuilder)
{
    if (isBuilder && name.startsWith(builderPrefix, Qt::CaseInsensitive))
        return name.mid(builderPrefix.size());
    return name;
}

QList<Market> matches(const QString &text, const QStringList &coreMarkets, const QStringList &builderMarkets,
                      qsizetype cap)
{
    const QString needle = BlankText::trimmed(text);
    if (needle.isEmpty())
        return {};
    const QString upper = needle.toUpper();
    const QString lower = needle.toLower();
    QList<Market> found;
    collect(found, coreMarkets, false, upper, lower);
    collect(found, builderMarkets, true, upper, lower);
    // Main-list markets were collected first, so the cut falls on builder markets before them: 20
    // and 10 finds with a cap of 25 keep all 20 and the first 5. A negative cap gives an empty
    // list.
    if (found.size() > cap)
        found.resize(std::max<qsizetype>(cap, 0));
    return found;
}

QList<YahooSearch::YahooMatch> keptAnswers(const QList<YahooSearch::YahooMatch> &answers, const QList<Market> &markets)
{
    QStringList displayNames;
    displayNames.reserve(markets.size());
    for (const Market &market : markets)
        displayNames.append(bareName(market.name, market.isBuilder));
    QStringList symbols;
    symbols.reserve(answers.size());
    for (const YahooSearch::YahooMatch &answer : answers)
        symbols.append(answer.symbol);
    // The comparison works on plain symbols, so the loop below goes back to the full answers,
    // which keeps their order and their other fields.
    const QStringList kept = UnifiedSearch::dedupedYahooSymbols(symbols, displayNames);

    QList<YahooSearch::YahooMatch> rows;
    for (const YahooSearch::YahooMatch &answer : answers) {
        if (kept.contains(answer.symbol))
            rows.append(answer);
    }
    return rows;
}

WatchEntry exchangeEntry(const QString &name, bool isBuilder)
{
    // Only the symbol is normalised; the listed name is stored untouched. "xyz:Abc" as a builder
    // market gives the symbol "ABC" and the market "xyz:Abc".
    WatchEntry entry{.sym = bareName(name, isBuilder).toUpper(), .source = u"hl"_s, .hl = name};
    if (isBuilder)
        entry.dex = builderDex;
    return entry;
}

WatchEntry quoteEntry(const YahooSearch::YahooMatch &match)
{
    return WatchEntry{.sym = UnifiedSearch::yahooDisplaySym(match.symbol),
                      .source = u"yahoo"_s,
                      .yahoo = match.symbol,
                      .delayMin = quoteDelayMinutes};
}

bool hasSymbol(const QList<WatchEntry> &watchlist, const QString &sym)
{
    const QString upper = sym.toUpper();
    return std::any_of(watchlist.cbegin(), watchlist.cend(),
                       [&upper](const WatchEntry &entry) { return entry.sym.toUpper() == upper; });
}

bool hasAnswer(const QList<WatchEntry> &watchlist, const YahooSearch::YahooMatch &match)
{
    const QString upper = UnifiedSearch::yahooDisplaySym(match.symbol).toUpper();
    return std::any_of(watchlist.cbegin(), watchlist.cend(), [&](const WatchEntry &entry) {
        // The second test finds a slot whose symbol differs from the answer's short one but which
        // stores the same quote-service symbol; that comparison is case-sensitive.
        return entry.sym.toUpper() == upper || (entry.yahoo && *entry.yahoo == match.symbol);
    });
}

QString capitalizedWords(const QString &text)
{
    QString result;
    result.reserve(text.size());
    bool startsWord = true;
    for (const QChar character : text) {
        if (character.isSpace()) {
            result += character;
            startsWord = true;
        } else {
            // Only white space starts a word, so "ETF" becomes "Etf" and "closed-end fund" becomes
            // "Closed-end Fund".
            result += startsWord ? character.toUpper() : character.toLower();
            startsWord = false;
        }
    }
    return result;
}

QString typeCaption(const QString &type)
{
    if (type.isEmpty())
        return u"Delayed"_s;
    return capitalizedWords(type) + u" · Delayed"_s;
}

} // namespace MarketSearch

/*
 * Reduces quote-service symbols to a short display form and uses that form to leave out those an
 * exchange already lists. Both functions share yahooDisplaySym, so the text shown and the
 * duplicate test agree.
 */
#include "core/data/unified_search.h"

#include <QSet>

using namespace Qt::StringLiterals;

namespace UnifiedSearch {

QString yahooDisplaySym(QStringView symbol)
{
    QString display = symbol.toString().toUpper();
    if (display.startsWith(u'^'))
        display.remove(0, 1);
    // Runs before the "-USD" test, so "BTC-USD=X" loses both endings and becomes "BTC".
    if (display.endsWith(u"=F"_s) || display.endsWith(u"=X"_s))
        display.chop(2);
    if (display.endsWith(u"-USD"_s))
        display.chop(4);
    return display;
}

QStringList dedupedYahooSymbols(const QStringList &symbols, const QStringList &hlDisplayNames)
{
    // Holds exchange names only, so two symbols with the same short form are both kept.
    QSet<QString> listed;
    listed.reserve(hlDisplayNames.size());
    for (const QString &name : hlDisplayNames)
        listed.insert(name.toUpper());
    QStringList kept;
    for (const QString &symbol : symbols)
        if (!listed.contains(yahooDisplaySym(symbol)))
            kept.append(symbol);
    return kept;
}

} // namespace UnifiedSearch

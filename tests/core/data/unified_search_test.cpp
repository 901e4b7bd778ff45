/*
 * Checks how symbols in Yahoo's notation are shortened for display, and how a list of them is
 * thinned out against the names an exchange already lists. The second step builds on the first: a
 * symbol is dropped when its shortened form equals an exchange name, ignoring case. Both are plain
 * functions of their arguments, so tables of inputs and results cover them.
 */
#include "core/data/unified_search.h"

#include "qt_printers.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The alias tests have a struct of the same name with other fields. The unnamed namespace keeps
// the two apart if both are linked into one program.
struct DisplayCase
{
    const char16_t *symbol;
    const char16_t *display;
};

void PrintTo(const DisplayCase &c, std::ostream *os)
{
    *os << QString::fromUtf16(c.symbol).toStdString();
}

class YahooDisplaySymTable : public testing::TestWithParam<DisplayCase>
{ };

TEST_P(YahooDisplaySymTable, ShortensTheSymbol)
{
    EXPECT_EQ(UnifiedSearch::yahooDisplaySym(QString::fromUtf16(GetParam().symbol)),
              QString::fromUtf16(GetParam().display));
}

// "BTC-USD=X" loses "=X" first, which brings "-USD" to the end, where it comes off too.
// Upper-casing may lengthen the text: "ß" becomes "SS".
INSTANTIATE_TEST_SUITE_P(Table, YahooDisplaySymTable,
                         testing::Values(DisplayCase{u"^ixic", u"IXIC"}, DisplayCase{u"eurusd=x", u"EURUSD"},
                                         DisplayCase{u"eth-usd", u"ETH"}, DisplayCase{u"AAPL", u"AAPL"},
                                         DisplayCase{u"ES=F", u"ES"}, DisplayCase{u"^GSPC", u"GSPC"},
                                         // Suffixes come off in order, and each only once.
                                         DisplayCase{u"BTC-USD=X", u"BTC"}, DisplayCase{u"X=F=F", u"X=F"},
                                         DisplayCase{u"^^VIX", u"^VIX"}, DisplayCase{u"-USD", u""},
                                         DisplayCase{u"^", u""}, DisplayCase{u"", u""},
                                         // Only a leading caret goes; "-USD" only at the end.
                                         DisplayCase{u"A^B", u"A^B"}, DisplayCase{u"USD-USDT", u"USD-USDT"},
                                         DisplayCase{u"brk-b", u"BRK-B"}, DisplayCase{u"straße", u"STRASSE"}));

struct DedupCase
{
    const char *name;
    QStringList symbols;
    QStringList hlNames;
    // Holds the symbols as they were given, not their shortened forms.
    QStringList kept;
};

void PrintTo(const DedupCase &c, std::ostream *os)
{
    *os << c.name;
}

class DedupTable : public testing::TestWithParam<DedupCase>
{ };

TEST_P(DedupTable, KeepsWhatTheExchangeLacks)
{
    EXPECT_EQ(UnifiedSearch::dedupedYahooSymbols(GetParam().symbols, GetParam().hlNames), GetParam().kept);
}

// "^vix" shortens to "VIX", which the exchange has, so it goes; "gc=f" shortens to "GC" and stays
// in its original spelling. In the last row "BTC" is compared with the unshortened "BTC-USD", so
// nothing matches.
INSTANTIATE_TEST_SUITE_P(
    Table, DedupTable,
    testing::Values(
        DedupCase{
            "ExchangeNameInLowerCase", {u"BTC-USD"_s, u"AAPL"_s, u"^GSPC"_s}, {u"btc"_s}, {u"AAPL"_s, u"^GSPC"_s}},
        DedupCase{"NoExchangeNamesKeepsAll", {u"BTC-USD"_s, u"eth-usd"_s}, {}, {u"BTC-USD"_s, u"eth-usd"_s}},
        DedupCase{"SymbolsStayUnchanged", {u"gc=f"_s, u"^vix"_s, u"cl=f"_s}, {u"VIX"_s}, {u"gc=f"_s, u"cl=f"_s}},
        DedupCase{
            "DuplicatesKeptInOrder", {u"AAPL"_s, u"MSFT"_s, u"AAPL"_s}, {u"NVDA"_s}, {u"AAPL"_s, u"MSFT"_s, u"AAPL"_s}},
        DedupCase{"EveryOneListed", {u"ETH-USD"_s, u"^NDX"_s}, {u"NDX"_s, u"Eth"_s}, {}},
        DedupCase{"NoSymbols", {}, {u"BTC"_s}, {}},
        // The exchange names are compared whole, not as display forms of their own.
        DedupCase{"ExchangeNamesAreNotShortened", {u"BTC-USD"_s}, {u"BTC-USD"_s}, {u"BTC-USD"_s}}),
    [](const testing::TestParamInfo<DedupCase> &param) { return std::string(param.param.name); });

} // namespace

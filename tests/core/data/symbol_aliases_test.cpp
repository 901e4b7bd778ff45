#include "core/data/symbol_aliases.h"

#include "qt_printers.h"

#include <gtest/gtest.h>

#include <QSet>

using namespace Qt::StringLiterals;

namespace {

struct MatchCase
{
    const char16_t *ticker;
    const char16_t *needle;
    bool matches;
};

void PrintTo(const MatchCase &c, std::ostream *os)
{
    *os << QString::fromUtf16(c.ticker).toStdString() << " / \"" << QString::fromUtf16(c.needle).toStdString() << '"';
}

class AliasMatchTable : public testing::TestWithParam<MatchCase>
{ };

TEST_P(AliasMatchTable, Matches)
{
    EXPECT_EQ(HLAliases::matches(QString::fromUtf16(GetParam().ticker), QString::fromUtf16(GetParam().needle)),
              GetParam().matches);
}

INSTANTIATE_TEST_SUITE_P(
    Table, AliasMatchTable,
    testing::Values(
        // The ticker is looked up in upper case; the needle may sit anywhere inside an alias.
        MatchCase{u"nvda", u"vid", true}, MatchCase{u"NVDA", u"vid", true}, MatchCase{u"NvDa", u"nvidia corp", true},
        // Aliases are lower case and compared exactly.
        MatchCase{u"NVDA", u"NVIDIA", false}, MatchCase{u"NVDA", u"Nvidia", false},
        // Empty needles and unknown tickers match nothing; the ticker text is not searched.
        MatchCase{u"NVDA", u"", false}, MatchCase{u"ZZZZ", u"a", false}, MatchCase{u"", u"a", false},
        MatchCase{u"NVDA", u"nvda", false}, MatchCase{u"BTC", u"btc", false},
        // A later alias of the row counts as well as the first.
        MatchCase{u"XYZ100", u"nasdaq", true}, MatchCase{u"XYZ100", u"us tech", true},
        MatchCase{u"META", u"whatsapp", true}, MatchCase{u"SP500", u"s&p", true}, MatchCase{u"CL", u"wti", true},
        MatchCase{u"FET", u"fetch.ai", true}, MatchCase{u"HYPE", u"hyperliquid", true},
        MatchCase{u"PURR", u"hyperliquid", true},
        // The builder exchange prefix is not part of a ticker.
        MatchCase{u"xyz:NVDA", u"nvidia", false},
        // Needles longer than every alias, or spanning two aliases, do not match.
        MatchCase{u"AAPL", u"apple incorporated", false}, MatchCase{u"AAPL", u"appleapple", false}));

struct DisplayCase
{
    const char16_t *ticker;
    std::optional<QString> name;
};

void PrintTo(const DisplayCase &c, std::ostream *os)
{
    *os << QString::fromUtf16(c.ticker).toStdString();
}

class AliasDisplayTable : public testing::TestWithParam<DisplayCase>
{ };

TEST_P(AliasDisplayTable, CapitalisesTheFirstAlias)
{
    EXPECT_EQ(HLAliases::displayName(QString::fromUtf16(GetParam().ticker)), GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(Table, AliasDisplayTable,
                         testing::Values(DisplayCase{u"AAPL", u"Apple"_s}, DisplayCase{u"aapl", u"Apple"_s},
                                         DisplayCase{u"XYZ100", u"Nasdaq 100"_s},
                                         DisplayCase{u"USAR", u"Usa Rare Earth"_s}, DisplayCase{u"sp500", u"S&P 500"_s},
                                         DisplayCase{u"LLY", u"Eli Lilly"_s}, DisplayCase{u"H100", u"H100"_s},
                                         DisplayCase{u"SKHX", u"Sk Hynix"_s}, DisplayCase{u"DXY", u"Dollar Index"_s},
                                         DisplayCase{u"FET", u"Fetch Ai"_s}, DisplayCase{u"ZZZZ", std::nullopt},
                                         DisplayCase{u"", std::nullopt}));

TEST(HLAliases, TableIsWellFormed)
{
    const auto &table = HLAliases::map();
    EXPECT_EQ(table.size(), 117);
    for (auto row = table.cbegin(); row != table.cend(); ++row) {
        EXPECT_EQ(row.key(), row.key().toUpper());
        EXPECT_FALSE(row.key().contains(u':')) << row.key().toStdString();
        ASSERT_FALSE(row.value().isEmpty()) << row.key().toStdString();
        for (const QString &alias : row.value())
            EXPECT_EQ(alias, alias.toLower()) << row.key().toStdString();
    }
    EXPECT_EQ(table.value(u"SP500"_s),
              (QStringList{u"s&p 500"_s, u"s and p 500"_s, u"sp500"_s, u"spx"_s, u"standard and poors"_s, u"us 500"_s,
                           u"es"_s}));
}

} // namespace

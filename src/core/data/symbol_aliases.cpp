/*
 * Maps exchange tickers to everyday names through one fixed table and answers two questions from
 * it: whether a search text occurs in a ticker's aliases, and what name to show beside the ticker.
 * Both lookups upper-case the ticker before they consult the table, and neither changes it. The
 * order of aliases within a row matters only to the display name, which is made from the first
 * one; a search goes through them until one matches.
 */
#include "core/data/symbol_aliases.h"

using namespace Qt::StringLiterals;

namespace HLAliases {

namespace {

// Every letter that opens a word, or follows a character that is neither a letter nor a digit,
// goes upper case; every other letter lower case ("s&p 500" gives "S&P 500").
QString capitalized(const QString &text)
{
    QString result;
    result.reserve(text.size());
    bool startsWord = true;
    for (const QChar character : text) {
        if (character.isLetter()) {
            // Letters after the first are lowered even if they came in upper case, so
            // abbreviations look like words: "tsmc" gives "Tsmc".
            result += startsWord ? character.toUpper() : character.toLower();
            startsWord = false;
        } else {
            result += character;
            // A digit rules out a capital right after it, while a space or sign calls for one:
            // "3m" stays "3m", but "h100 group" gives "H100 Group".
            startsWord = !character.isDigit();
        }
    }
    return result;
}

} // namespace

// The table is built on the first call, and C++ lets only one thread build it if several arrive
// together. The reference stays valid until static objects are destroyed at exit.
const QHash<QString, QStringList> &map()
{
    // Rows must keep two rules, or lookups miss them: keys in upper case, as the ticker is
    // upper-cased before the search, and aliases in lower case, as the comparison is exact. An
    // alias may appear in several rows: "hyperliquid" finds HYPE, PURR and also PURRDAT, through
    // "hyperliquid data". The alias that reads best as a name goes first; with "es" ahead of "s&p
    // 500", SP500 would be shown as "Es". Repeating a key would not merge its aliases, since QHash
    // keeps one value per key.
    static const QHash<QString, QStringList> table{
        {u"AAPL"_s, {u"apple"_s, u"apple inc"_s}},
        {u"TSLA"_s, {u"tesla"_s, u"tesla inc"_s, u"tsla"_s}},
        {u"NVDA"_s, {u"nvidia"_s, u"nvidia corp"_s}},
        {u"MSFT"_s, {u"microsoft"_s, u"msft"_s}},
        {u"GOOGL"_s, {u"google"_s, u"alphabet"_s, u"googl"_s}},
        {u"AMZN"_s, {u"amazon"_s, u"amazon.com"_s}},
        {u"META"_s, {u"meta"_s, u"facebook"_s, u"instagram"_s, u"whatsapp"_s, u"meta platforms"_s}},
        {u"AMD"_s, {u"amd"_s, u"advanced micro devices"_s}},
        {u"INTC"_s, {u"intel"_s, u"intel corp"_s}},
        {u"MU"_s, {u"micron"_s, u"micron technology"_s}},
        {u"ORCL"_s, {u"oracle"_s, u"oracle corp"_s}},
        {u"PLTR"_s, {u"palantir"_s, u"palantir technologies"_s}},
        {u"COIN"_s, {u"coinbase"_s, u"coinbase global"_s}},
        {u"HOOD"_s, {u"robinhood"_s, u"robinhood markets"_s}},
        {u"MSTR"_s, {u"microstrategy"_s, u"strategy"_s, u"mstr"_s}},
        {u"CRCL"_s, {u"circle"_s, u"circle internet"_s, u"usdc issuer"_s}},
        {u"NFLX"_s, {u"netflix"_s}},
        {u"COST"_s, {u"costco"_s, u"costco wholesale"_s}},
        {u"LLY"_s, {u"eli lilly"_s, u"lilly"_s, u"eli lilly and company"_s}},
        {u"TSM"_s, {u"tsmc"_s, u"taiwan semiconductor"_s, u"taiwan semi"_s}},
        {u"BABA"_s, {u"alibaba"_s, u"alibaba group"_s}},
        {u"RIVN"_s, {u"rivian"_s, u"rivian automotive"_s}},
        {u"GME"_s, {u"gamestop"_s}},
        {u"SNDK"_s, {u"sandisk"_s}},
        {u"SKHX"_s, {u"sk hynix"_s, u"hynix"_s, u"sk hynix inc"_s}},
        {u"SMSN"_s, {u"samsung"_s, u"samsung electronics"_s}},
        {u"USAR"_s, {u"usa rare earth"_s, u"rare earth"_s, u"rare earths"_s}},
        {u"CRWV"_s, {u"coreweave"_s}},
        {u"CBRS"_s, {u"cerebras"_s, u"cerebras systems"_s}},
        {u"HIMS"_s, {u"hims"_s, u"hims & hers"_s, u"hims and hers"_s}},
        {u"DKNG"_s, {u"draftkings"_s, u"draft kings"_s}},
        {u"BX"_s, {u"blackstone"_s, u"blackstone group"_s}},
        {u"MRVL"_s, {u"marvell"_s, u"marvell technology"_s}},
        {u"RKLB"_s, {u"rocket lab"_s, u"rocketlab"_s}},
        {u"BIRD"_s, {u"allbirds"_s}},
        {u"EBAY"_s, {u"ebay"_s}},
        {u"ARM"_s, {u"arm"_s, u"arm holdings"_s}},
        {u"ASML"_s, {u"asml"_s, u"asml holding"_s}},
        {u"BB"_s, {u"blackberry"_s}},
        {u"DELL"_s, {u"dell"_s, u"dell technologies"_s}},
        {u"ZM"_s, {u"zoom"_s, u"zoom video"_s}},
        {u"LITE"_s, {u"lumentum"_s, u"lumentum holdings"_s}},
        {u"SPCX"_s, {u"spacex"_s, u"space x"_s}},
        {u"MINIMAX"_s, {u"minimax"_s, u"mini max"_s}},
        {u"QNT"_s, {u"quant"_s, u"quantum"_s}},
        {u"H100"_s, {u"h100"_s, u"h100 group"_s}},
        {u"SOFTBANK"_s, {u"softbank"_s, u"soft bank"_s}},
        {u"HYUNDAI"_s, {u"hyundai"_s}},
        {u"KIOXIA"_s, {u"kioxia"_s}},
        {u"PURRDAT"_s, {u"purr"_s, u"purrdat"_s, u"hyperliquid data"_s}},
        {u"XYZ100"_s,
         {u"nasdaq 100"_s, u"nasdaq100"_s, u"nasdaq"_s, u"ndx"_s, u"nas100"_s, u"tech 100"_s, u"us tech 100"_s}},
        {u"SP500"_s,
         {u"s&p 500"_s, u"s and p 500"_s, u"sp500"_s, u"spx"_s, u"standard and poors"_s, u"us 500"_s, u"es"_s}},
        {u"JP225"_s, {u"nikkei"_s, u"nikkei 225"_s, u"japan 225"_s, u"jp225"_s}},
        {u"KR200"_s, {u"kospi"_s, u"kospi 200"_s, u"korea 200"_s}},
        {u"NIFTY"_s, {u"nifty"_s, u"nifty 50"_s, u"india 50"_s, u"indian index"_s}},
        {u"IBOV"_s, {u"bovespa"_s, u"ibovespa"_s, u"brazil index"_s}},
        {u"DXY"_s, {u"dollar index"_s, u"us dollar index"_s, u"dxy"_s, u"usd index"_s}},
        {u"VIX"_s, {u"vix"_s, u"volatility index"_s, u"fear index"_s, u"cboe volatility"_s}},
        {u"VOL"_s, {u"volatility"_s, u"vol"_s}},
        {u"EWY"_s, {u"south korea etf"_s, u"korea etf"_s, u"msci south korea"_s}},
        {u"EWJ"_s, {u"japan etf"_s, u"msci japan"_s}},
        {u"EWZ"_s, {u"brazil etf"_s, u"msci brazil"_s}},
        {u"EWT"_s, {u"taiwan etf"_s, u"msci taiwan"_s}},
        {u"XLE"_s, {u"energy etf"_s, u"energy sector"_s, u"energy select"_s}},
        {u"URNM"_s, {u"uranium miners"_s, u"uranium etf"_s, u"uranium miners etf"_s}},
        {u"DRAM"_s, {u"memory"_s, u"dram"_s, u"memory chips"_s, u"memory etf"_s}},
        {u"GOLD"_s, {u"gold"_s, u"xau"_s, u"gold spot"_s}},
        {u"SILVER"_s, {u"silver"_s, u"xag"_s, u"silver spot"_s}},
        {u"PLATINUM"_s, {u"platinum"_s, u"xpt"_s}},
        {u"PALLADIUM"_s, {u"palladium"_s, u"xpd"_s}},
        {u"COPPER"_s, {u"copper"_s, u"hg"_s}},
        {u"ALUMINIUM"_s, {u"aluminium"_s, u"aluminum"_s}},
        {u"CL"_s, {u"crude oil"_s, u"crude"_s, u"wti"_s, u"oil"_s, u"light crude"_s, u"west texas"_s}},
        {u"BRENTOIL"_s, {u"brent"_s, u"brent oil"_s, u"brent crude"_s}},
        {u"NATGAS"_s, {u"natural gas"_s, u"nat gas"_s, u"natgas"_s, u"henry hub"_s}},
        {u"TTF"_s, {u"dutch gas"_s, u"ttf"_s, u"european gas"_s, u"eu gas"_s, u"title transfer facility"_s}},
        {u"CORN"_s, {u"corn"_s}},
        {u"WHEAT"_s, {u"wheat"_s}},
        {u"URANIUM"_s, {u"uranium"_s, u"u308"_s}},
        {u"EUR"_s, {u"euro"_s, u"eurusd"_s, u"eur usd"_s, u"euro dollar"_s}},
        {u"GBP"_s, {u"pound"_s, u"british pound"_s, u"sterling"_s, u"gbpusd"_s, u"cable"_s}},
        {u"JPY"_s, {u"yen"_s, u"japanese yen"_s, u"usdjpy"_s, u"usd jpy"_s}},
        {u"KRW"_s, {u"won"_s, u"korean won"_s, u"usdkrw"_s}},
        {u"BTC"_s, {u"bitcoin"_s}},
        {u"ETH"_s, {u"ethereum"_s, u"ether"_s}},
        {u"SOL"_s, {u"solana"_s}},
        {u"XRP"_s, {u"ripple"_s}},
        {u"DOGE"_s, {u"dogecoin"_s}},
        {u"ADA"_s, {u"cardano"_s}},
        {u"AVAX"_s, {u"avalanche"_s}},
        {u"LINK"_s, {u"chainlink"_s}},
        {u"DOT"_s, {u"polkadot"_s}},
        {u"MATIC"_s, {u"polygon"_s}},
        {u"LTC"_s, {u"litecoin"_s}},
        {u"BCH"_s, {u"bitcoin cash"_s}},
        {u"SHIB"_s, {u"shiba inu"_s, u"shiba"_s}},
        {u"TRX"_s, {u"tron"_s}},
        {u"ATOM"_s, {u"cosmos"_s}},
        {u"UNI"_s, {u"uniswap"_s}},
        {u"AAVE"_s, {u"aave"_s}},
        {u"ARB"_s, {u"arbitrum"_s}},
        {u"OP"_s, {u"optimism"_s}},
        {u"SUI"_s, {u"sui"_s}},
        {u"SEI"_s, {u"sei"_s}},
        {u"TIA"_s, {u"celestia"_s}},
        {u"INJ"_s, {u"injective"_s}},
        {u"HYPE"_s, {u"hyperliquid"_s}},
        {u"PEPE"_s, {u"pepe"_s}},
        {u"WIF"_s, {u"dogwifhat"_s}},
        {u"BONK"_s, {u"bonk"_s}},
        {u"TON"_s, {u"toncoin"_s, u"the open network"_s}},
        {u"NEAR"_s, {u"near protocol"_s}},
        {u"APT"_s, {u"aptos"_s}},
        {u"FIL"_s, {u"filecoin"_s}},
        {u"RENDER"_s, {u"render"_s}},
        {u"FET"_s, {u"fetch ai"_s, u"fetch.ai"_s, u"artificial superintelligence"_s}},
        {u"PURR"_s, {u"purr"_s, u"hyperliquid"_s}},
    };
    // The same object comes back on each call, which is what lets the functions below compare an
    // iterator from one call with cend() from another.
    return table;
}

// Substring search, so short needles reach far: "es" finds SP500 by its own alias and PLTR through
// "palantir technologies".
bool matches(QStringView bareTicker, QStringView needle)
{
    // A string contains the empty string, so without this test an empty needle would match the
    // known tickers.
    if (needle.isEmpty())
        return false;
    // The hash is keyed by QString, so the view is copied before upper-casing. "nvda" finds NVDA;
    // "xyz:nvda" becomes "XYZ:NVDA" and finds nothing, so the prefix must be removed first.
    const auto row = map().constFind(bareTicker.toString().toUpper());
    if (row == map().cend())
        return false;
    // One hit is enough; which alias matched is not reported.
    for (const QString &alias : *row)
        if (alias.contains(needle))
            return true;
    return false;
}

// Names are not unique: PURR and PURRDAT both give "Purr", so a name cannot be used to find its
// ticker again.
std::optional<QString> displayName(QStringView bareTicker)
{
    const auto row = map().constFind(bareTicker.toString().toUpper());
    // first() needs a non-empty list, so a row without aliases is treated like an unknown ticker.
    if (row == map().cend() || row->isEmpty())
        return std::nullopt;
    return capitalized(row->first());
}

} // namespace HLAliases

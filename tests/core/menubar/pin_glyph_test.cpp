// The symbol each kind of slot shows beside its reading.
#include "core/menubar/pin_glyph.h"

#include "qt_printers.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Builds one watchlist entry per case and checks which symbol name PinGlyph::name returns for it,
// or that it returns none. Most entries come from the slot factories; partless gives the others,
// with a kind but without the details that normally go with it. The table thus covers both the
// choice by metric and the fallback for each kind.
WatchEntry weatherWith(WeatherMetric metric)
{
    return WatchEntry::weatherSlot(*WeatherSlot::make(48.2, 16.4, u"Vienna"_s, metric));
}

// Sets the kind and a symbol and nothing else, so there is no metric to read. The lookup has to
// check for the part before using it.
WatchEntry partless(SlotKind kind)
{
    WatchEntry entry;
    entry.sym = u"?"_s;
    entry.kind = kind;
    return entry;
}

struct GlyphCase
{
    const char *name;
    WatchEntry entry;
    // Nothing here means that the slot has no symbol, as for a ticker, which is different from a
    // fallback symbol.
    std::optional<QString> glyph;
};

class PinGlyphTest : public testing::TestWithParam<GlyphCase>
{ };

TEST_P(PinGlyphTest, NamesTheSlotsSymbol)
{
    EXPECT_EQ(PinGlyph::name(GetParam().entry), GetParam().glyph);
}

// Related metrics share a symbol: the three temperatures show a thermometer and both kinds of
// precipitation an umbrella. A weather slot without its part gets cloud.sun, which none of the
// metrics uses.
INSTANTIATE_TEST_SUITE_P(
    PinGlyph, PinGlyphTest,
    testing::Values(GlyphCase{"Ticker", WatchEntry{.sym = u"BTC"_s, .source = u"hl"_s}, std::nullopt},
                    GlyphCase{"WeatherWithoutPart", partless(SlotKind::Weather), u"cloud.sun"_s},
                    GlyphCase{"TempNow", weatherWith(WeatherMetric::TempNow), u"thermometer.medium"_s},
                    GlyphCase{"TempMinMax", weatherWith(WeatherMetric::TempMinMax), u"thermometer.medium"_s},
                    GlyphCase{"FeelsLike", weatherWith(WeatherMetric::FeelsLike), u"thermometer.medium"_s},
                    GlyphCase{"PrecipChance", weatherWith(WeatherMetric::PrecipChance), u"umbrella"_s},
                    GlyphCase{"PrecipDepth", weatherWith(WeatherMetric::PrecipDepth), u"umbrella"_s},
                    GlyphCase{"Uv", weatherWith(WeatherMetric::Uv), u"sun.max"_s},
                    GlyphCase{"Wind", weatherWith(WeatherMetric::Wind), u"wind"_s},
                    GlyphCase{"Social", WatchEntry::socialSlot({SocialPlatform::Mastodon, u"@me"_s, u"followers"_s}),
                              u"person.2"_s},
                    GlyphCase{"SocialWithoutPart", partless(SlotKind::Social), u"person.2"_s},
                    GlyphCase{"Network", WatchEntry::systemSlot(SystemMetric::Network), u"network"_s},
                    GlyphCase{"CpuRam", WatchEntry::systemSlot(SystemMetric::CpuRam), u"cpu"_s},
                    GlyphCase{"SystemWithoutPart", partless(SlotKind::System), u"cpu"_s}),
    [](const testing::TestParamInfo<GlyphCase> &tested) { return std::string(tested.param.name); });

} // namespace

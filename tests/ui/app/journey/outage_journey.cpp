// Every service fails for a while (refused, then garbage, then a stall): the strips keep their
// last values, the program never freezes, and the served values are back within seconds of the
// services' return.
#include "journey.h"

#include "ui/strips/news_strip.h"

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

TEST_F(JourneySlow, OutageKeepsTheLastValuesNeverFreezesAndRecovers)
{
    seedReturningUser();
    launch();
    ASSERT_TRUE(waitForPrice(u"BTC"_s, 61'200, 20s));
    ASSERT_TRUE(waitForPrice(u"VIX"_s, 15.3, 20s));
    ASSERT_TRUE(waitFor([&] { return newsStrip() && !newsStrip()->currentSegments().isEmpty(); }, 20s));
    const QList<NewsStrip::Segment> headlines = newsStrip()->currentSegments();

    // Prices the services will serve once they are back.
    services.setLast(u"BTC"_s, 62'000);
    services.setLast(u"^VIX"_s, 16.1);

    std::optional<FreezeProbe> probe;
    probe.emplace();
    for (const auto fault :
         {ScriptedServices::Fault::Refused, ScriptedServices::Fault::Garbage, ScriptedServices::Fault::Stall}) {
        services.setFault(fault);
        // Three seconds are half a minute of the program's time: every fast loop runs in it.
        QTest::qWait(3000);
        EXPECT_TRUE(waitForPrice(u"BTC"_s, 61'200, 0ms)) << "fault " << int(fault);
        EXPECT_TRUE(waitForPrice(u"VIX"_s, 15.3, 0ms)) << "fault " << int(fault);
        EXPECT_EQ(newsStrip()->currentSegments(), headlines) << "fault " << int(fault);
    }

    services.setFault(ScriptedServices::Fault::None);
    EXPECT_TRUE(waitForPrice(u"BTC"_s, 62'000, 15s)) << "the stream's prices did not come back";
    EXPECT_TRUE(waitForPrice(u"VIX"_s, 16.1, 20s)) << "the quote service's prices did not come back";
    EXPECT_LT(probe->longestGap(), FreezeProbe::frozen) << "the event loop stood still: " << probe->report();
    probe.reset(); // a screenshot takes a while
    screenshot(u"recovered"_s);
}

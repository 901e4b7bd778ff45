// Whole strip rows compared with reviewed pictures: a news flank and a paged ticker flank
// around the island, and the no-data banner, at 1× and 2×, from a fixed market and a fixed
// clock; on a wide screen (1920 points) and on the narrow ones of a 1920×1080 display at 200 %
// (960 points) and a 1366×768 display at 125 % (1093 points), where the row is as wide as the
// host panel makes it. Fonts are those the install script provides; a picture may differ from its reference
// only in a few anti-aliased pixels.
//
// FENNERWHISK_UPDATE_GOLDENS=1 writes the pictures instead of comparing (review them before
// committing).
#include "ui/components/shader_driver.h"
#include "ui/strips/strip_row.h"

#include "core/models/notch_geometry.h"
#include "core/models/panel_frame.h"
#include "core/models/settings_keys.h"
#include "core/prefs/key.h"

#include "strip_test_env.h"

#include "golden_image.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QImage>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

QList<TickerLine> market()
{
    auto line = [](const QString &symbol, const QString &price, const QString &change, bool up, bool stale) {
        TickerLine::Fields fields;
        fields.symbol = symbol;
        fields.priceText = price;
        fields.pctText = change;
        fields.isUp = up;
        fields.isStale = stale;
        return TickerLine(fields);
    };
    return {line(u"BTC"_s, u"97214.50"_s, u"+2.31"_s, true, false),
            line(u"ETH"_s, u"3641.22"_s, u"-1.08"_s, false, true)};
}

NewsSnapshot headlines(const QDateTime &now)
{
    NewsSnapshot news;
    news.loading = false;
    news.headlines = {u"Central bank holds rates"_s, u"Chipmaker shares jump"_s};
    news.breakingMask = {true, false};
    news.sources = {u"Wire"_s, u"Markets"_s};
    news.times = {now.addSecs(-60), now.addSecs(-600)};
    news.laneMask = {3, 3};
    return news;
}

struct Scene
{
    const char *name;
    QSizeF screen; // points
    const char *suffix; // "" for the wide screen, whose pictures came first
};

void PrintTo(const Scene &scene, std::ostream *os)
{
    *os << scene.name << scene.suffix;
}

class StripGoldenTest : public testing::TestWithParam<std::tuple<Scene, int>>
{
protected:
    StripTestEnv env;
    ShaderDriver shader{{}, env.wall};
    NotchGeometry geometry;
};

TEST_P(StripGoldenTest, MatchesTheReviewedPicture)
{
    const auto [scene, ratio] = GetParam();
    Prefs::setValue(SettingsKeys::fennerwhiskPageInterval(), 10.0);
    Prefs::setValue(SettingsKeys::fennerwhiskCompactTickerCount(), qint64(2));
    ScreenInfo screen;
    screen.id = u"DP-1"_s;
    screen.frame = screen.availableFrame = QRectF(QPointF(0, 0), scene.screen);
    screen.devicePixelRatio = ratio;
    screen.stableKey = u"MONITOR"_s;
    geometry.update(screen);

    // As wide as the host panel on that screen, in whole points as the window gets it.
    const QSize size(int(std::lround(PanelFrame::frame(screen, false, 0).width())), 32);
    StripRow row(env.context(), shader, geometry);
    row.resize(size);
    row.show();
    row.setTickers(market());
    row.setNews(headlines(env.wall.wallNow()));
    if (scene.name == std::string_view("banner"))
        row.setDataPresent(false);
    QCoreApplication::processEvents();

    QImage image(size * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    row.render(&image);

    const QString name =
        u"%1%2-%3x.png"_s.arg(QString::fromLatin1(scene.name), QString::fromLatin1(scene.suffix)).arg(ratio);
    EXPECT_NO_FATAL_FAILURE(GoldenImage::expectMatches(image, u"strips"_s, name));
}

INSTANTIATE_TEST_SUITE_P(Scenes, StripGoldenTest,
                         testing::Combine(testing::Values(Scene{"strips", {1920, 1080}, ""},
                                                          Scene{"banner", {1920, 1080}, ""},
                                                          Scene{"strips", {960, 540}, "-960pt"},
                                                          Scene{"strips", {1092.8, 614.4}, "-1093pt"}),
                                          testing::Values(1, 2)),
                         [](const auto &scene) {
                             const Scene &s = std::get<0>(scene.param);
                             std::string name =
                                 std::string(s.name) + s.suffix + "_" + std::to_string(std::get<1>(scene.param)) + "x";
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

} // namespace

// Pinning a slot in the Strip tab gives it a pin in the tray, or in the pin bar where the
// desktop has no tray, and the pin's popover shows the slot's served values.
#include "journey.h"

#include "core/engine/engine_format.h"
#include "core/models/settings_keys.h"
#include "ui/menubar/pin_detail_view.h"
#include "ui/menubar/pin_popover_controller.h"

#include <QAbstractButton>
#include <QSystemTrayIcon>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

TEST_F(Journey, PinnedSlotGetsAPinWhosePopoverShowsTheServedValues)
{
    seedReturningUser();
    launch();
    ASSERT_TRUE(waitForPrice(u"BTC"_s, 61'200, 20s));

    QWidget *settings = openSettings(SettingsTab::Tickers);
    ASSERT_TRUE(settings);
    QAbstractButton *pin = nullptr;
    for (QAbstractButton *button : settings->findChildren<QAbstractButton *>(u"pinButton"_s)) {
        if (button->accessibleName().startsWith(u"Pin BTC"_s))
            pin = button;
    }
    ASSERT_TRUE(pin) << "the BTC row has no pin button";
    click(pin);
    EXPECT_TRUE(Prefs::value(SettingsKeys::fennerwhiskPinnedSlots()).contains(u"BTC"_s));

    // This desktop has no tray: the pin bar at the top right holds the pin.
    ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable());
    QWidget *bar = nullptr;
    ASSERT_TRUE(waitFor([&] { return (bar = window(u"Fennerwhisk pins"_s)) != nullptr; }, 5s)) << "no pin bar";
    const QList<QAbstractButton *> pins = bar->findChildren<QAbstractButton *>();
    ASSERT_EQ(pins.size(), 1);
    click(pins.first());

    QWidget *popover = nullptr;
    ASSERT_TRUE(waitFor(
        [&] {
            popover = PinPopoverController::shared().popover();
            return popover && popover->isVisible();
        },
        5s))
        << "the pin opened no popover";
    // Its header reads the served price and the day's change.
    const auto header = [&]() -> std::optional<PinDetail::TickerHeader> {
        const auto *view = popover->findChild<PinDetailView *>();
        if (!view)
            return std::nullopt;
        for (const PinDetail::Block &block : view->content().blocks) {
            if (const auto *ticker = std::get_if<PinDetail::TickerHeader>(&block))
                return *ticker;
        }
        return std::nullopt;
    };
    ASSERT_TRUE(waitFor([&] { return header() && header()->value.contains(EngineFormat::formatPrice(61'200)); }, 5s))
        << "the popover shows " << (header() ? qPrintable(header()->value) : "no ticker header");
    EXPECT_EQ(header()->symbol, u"BTC"_s);
    // The day's change moves from the exchange's previous-day price to the price at midnight as
    // that is fetched, which may come after the price on a loaded machine.
    const QString change = EngineFormat::formatPct(2) + u'%';
    EXPECT_TRUE(waitFor([&] { return header() && header()->secondary == change; }, 15s))
        << "the popover shows the change "
        << (header() ? qPrintable(header()->secondary.value_or(u"none"_s)) : "of no ticker header");
    screenshot(u"popover"_s);
}

// The pin controller against a fake desktop: which items exist, in which order they are made,
// when titles are redrawn, and how the pins' popover follows the items.
#include "ui/menubar/menu_bar_pin_controller.h"

#include "core/models/settings_keys.h"
#include "core/prefs/key.h"
#include "core/prefs/observation.h"
#include "ui/components/ticker_colors.h"
#include "ui/menubar/pin_bar_host.h"
#include "ui/menubar/switching_status_host.h"
#include "ui/menubar/tray_presence.h"

#include "qt_printers.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

using namespace Qt::StringLiterals;

namespace {

// Records every call the controller makes to the desktop.
class FakeHost final : public StatusItemHost
{
public:
    // What the desktop would show for one pin. The title stays empty until setTitle() is called,
    // which tells an item that was merely created from one that was also titled.
    struct Item
    {
        std::optional<QString> glyph;
        QString toolTip;
        std::optional<PinDecision::TitleParts> title;
    };

    FakeHost() = default;
    explicit FakeHost(int *liveCount) : live(liveCount) { ++*live; }
    ~FakeHost() override
    {
        if (live)
            --*live;
    }

    // Kept so that a test can play a click by calling activated with an item key.
    void setActivationHandler(Activated handler) override { activated = std::move(handler); }
    void createItem(const QString &itemKey, const std::optional<QString> &glyph, const QString &toolTip) override
    {
        // Creating, titling and removing all count, while setting the activation handler does not.
        // A count of zero therefore means that no item was touched.
        ++calls;
        created.append(itemKey);
        // Creating a key again replaces the item and drops its title, so the controller has to
        // title it anew.
        items.insert_or_assign(itemKey, Item{glyph, toolTip, std::nullopt});
    }
    void setTitle(const QString &itemKey, const PinDecision::TitleParts &parts) override
    {
        ++calls;
        titled.append(itemKey);
        // at() throws for a key without an item, so a title sent before its createItem() or after
        // its removeItem() fails the test.
        items.at(itemKey).title = parts;
    }
    void removeItem(const QString &itemKey) override
    {
        ++calls;
        removed.append(itemKey);
        items.erase(itemKey);
    }

    QStringList keys() const
    {
        // The map yields its keys sorted, whatever order the items were made in. Tests about order
        // compare created instead.
        QStringList result;
        for (const auto &[key, item] : items)
            result.append(key);
        return result;
    }

    Activated activated;
    std::map<QString, Item> items;
    QStringList created, titled, removed;
    int calls = 0;
    int *live = nullptr;
};

// A tray that comes and goes when the test says.
class FakeTrayPresence final : public TrayPresence
{
public:
    explicit FakeTrayPresence(bool available) : m_available(available) { }
    bool isAvailable() const override { return m_available; }
    void set(bool available)
    {
        m_available = available;
        // Emitted even when the value is the same as before, which lets a test announce one state
        // twice.
        Q_EMIT availabilityChanged(available);
    }

private:
    bool m_available;
};

// The engine's published lines; publish() tells every watcher, as the engine's tick does.
class FakeEngine
{
public:
    QList<TickerLine> lines;
    int watchers() const { return int(m_watchers.size()); }

    void publish(QList<TickerLine> newLines)
    {
        // Replaced before the watchers are told, because the controller fetches the lines through
        // its own service when it is called back.
        lines = std::move(newLines);
        for (const auto &[context, onPublish] : m_watchers)
            if (context)
                onPublish();
    }

    MenuBarPinController::WatchTickers watch()
    {
        // The returned function holds a pointer to this engine and stays with the controller, so
        // the engine has to outlive it.
        return [this](QObject *context, std::function<void()> onPublish) {
            m_watchers.emplace_back(QPointer(context), std::move(onPublish));
        };
    }

private:
    std::vector<std::pair<QPointer<QObject>, std::function<void()>>> m_watchers;
};

// The one popover, reduced to the key it is open for.
struct FakePopover
{
    std::optional<QString> openKey;
    QStringList toggled;
    std::vector<PopoverAnchor> anchors;
    int closes = 0;

    MenuBarPinController::Popover services()
    {
        // The three services in order: toggle, the key now open, close. Toggling here opens the
        // key even if it is open already; tests read toggled to see what was asked for.
        return {[this](const QString &key, const PopoverAnchor &anchor) {
                    toggled.append(key);
                    anchors.push_back(anchor);
                    openKey = key;
                },
                [this] { return openKey; },
                [this] {
                    ++closes;
                    openKey.reset();
                }};
    }
};

WatchEntry ticker(const QString &sym)
{
    return WatchEntry{.sym = sym, .source = u"hl"_s, .hl = sym};
}

// The coordinates must be valid ones, since the result of make() is dereferenced unchecked. Tests
// pin this slot by its id(), not by the name London.
const WatchEntry weather = WatchEntry::weatherSlot(*WeatherSlot::make(51.5, -0.12, u"London"_s, WeatherMetric::Uv));

TickerLine tickerLine(const QString &sym, const QString &price, bool up = true)
{
    return TickerLine({.symbol = sym, .priceText = price, .pctText = up ? u"+1.00"_s : u"-1.00"_s, .isUp = up});
}

class MenuBarPinControllerTest : public testing::Test
{
protected:
    // Settings outlive a single test, so they are cleared at both ends. Otherwise one test's pins
    // or watchlist would show up in the next.
    MenuBarPinControllerTest() { Prefs::removeAll(UserDefaults::standard()); }
    ~MenuBarPinControllerTest() override
    {
        // The controller goes first, so that clearing the settings does not set it to work on
        // items and pins.
        m_controller.reset();
        Prefs::removeAll(UserDefaults::standard());
    }

    static void setPins(const QStringList &pins) { Prefs::setValue(SettingsKeys::fennerwhiskPinnedSlots(), pins); }
    static QStringList pins() { return Prefs::value(SettingsKeys::fennerwhiskPinnedSlots()); }
    static void setWatchlist(const QList<WatchEntry> &list)
    {
        Prefs::setValue(SettingsKeys::fennerwhiskWatchlist(), list);
    }

    // Built on the first call, so a test can fill the settings, the engine's lines and customHost
    // beforehand. Later calls return the same controller. With a customHost, host stays null and
    // must not be used.
    MenuBarPinController &controller()
    {
        if (!m_controller) {
            std::unique_ptr<StatusItemHost> chosen = std::move(customHost);
            if (!chosen) {
                auto fake = std::make_unique<FakeHost>();
                // The controller takes ownership of the fake; this plain pointer lets the test
                // look at it for as long as the controller lives.
                host = fake.get();
                chosen = std::move(fake);
            }
            m_controller = std::make_unique<MenuBarPinController>(MenuBarPinController::Services{
                std::move(chosen), [this] { return engine.lines; }, engine.watch(), popover.services()});
        }
        return *m_controller;
    }

    // Lets settings changes reach the controller.
    static void settle()
    {
        // More than one round, because handling one event may post another that belongs to the
        // same change.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    // Counts the writes of the pins from here on.
    int pinWrites = 0;
    // Holding the returned observation keeps the counting alive for the whole test. The test's own
    // setPins() calls count too, so tests set pinWrites back to 0 before the step they measure.
    std::shared_ptr<Prefs::SingleObservation> pinObservation = Prefs::observe(
        SettingsKeys::fennerwhiskPinnedSlots(), {}, [this](const Prefs::KeyChange<QStringList> &) { ++pinWrites; });

    // Declared before m_controller, so they are destroyed after it: the controller's services
    // point to both.
    FakeEngine engine;
    FakePopover popover;
    FakeHost *host = nullptr;
    // Taken by controller() in place of a FakeHost when set.
    std::unique_ptr<StatusItemHost> customHost;

private:
    std::unique_ptr<MenuBarPinController> m_controller;
};

TEST_F(MenuBarPinControllerTest, PrunesTheStoredPinsAtStart)
{
    setWatchlist({ticker(u"BTC"_s), ticker(u"ETH"_s)});
    // "BTC" repeats "btc" in another case and DOGE is not on the watchlist, so both go. The first
    // spelling of each remaining pin stays as the user stored it, while the item keys are upper
    // case.
    setPins({u"btc"_s, u"BTC"_s, u"DOGE"_s, u"eth"_s});
    pinWrites = 0;
    controller().start();
    EXPECT_EQ(pins(), (QStringList{u"btc"_s, u"eth"_s}));
    // One write for the whole cleanup, not one for each dropped pin. There is no settle() before
    // this, so it has to happen within start().
    EXPECT_EQ(pinWrites, 1);
    EXPECT_EQ(host->keys(), (QStringList{u"BTC"_s, u"ETH"_s}));
}

TEST_F(MenuBarPinControllerTest, CleanPinsAreNotWrittenAtStart)
{
    setWatchlist({ticker(u"BTC"_s)});
    // The spelling differs from the watchlist's "BTC", which alone is no reason to rewrite the
    // pin.
    setPins({u"btc"_s});
    pinWrites = 0;
    controller().start();
    settle();
    EXPECT_EQ(pinWrites, 0);
    EXPECT_EQ(pins(), QStringList{u"btc"_s});
}

TEST_F(MenuBarPinControllerTest, EmptyWatchlistKeepsThePinsAndMakesNoItem)
{
    setWatchlist({});
    // Measured against an empty watchlist each of these would be unknown, and pruning would wipe
    // the user's pins. Even the duplicate spelling has to stay.
    setPins({u"BTC"_s, u"btc"_s, u"DOGE"_s});
    pinWrites = 0;
    controller().start();
    settle();
    EXPECT_EQ(pinWrites, 0);
    EXPECT_EQ(pins(), (QStringList{u"BTC"_s, u"btc"_s, u"DOGE"_s}));
    EXPECT_EQ(host->calls, 0);
}

TEST_F(MenuBarPinControllerTest, SecondStartDoesNothing)
{
    setWatchlist({ticker(u"BTC"_s)});
    setPins({u"BTC"_s});
    controller().start();
    const int calls = host->calls;
    controller().start();
    EXPECT_TRUE(controller().isStarted());
    EXPECT_EQ(host->calls, calls);
    EXPECT_EQ(engine.watchers(), 1);

    // One observation of the settings: a change makes one round of work, not two.
    setWatchlist({ticker(u"BTC"_s), ticker(u"ETH"_s)});
    // Two settings change before the events run. BTC has its item already, so just ETH may be
    // added, and once.
    setPins({u"BTC"_s, u"ETH"_s});
    settle();
    EXPECT_EQ(host->created, (QStringList{u"BTC"_s, u"ETH"_s}));
}

TEST_F(MenuBarPinControllerTest, MakesTheItemsLastPinFirst)
{
    setWatchlist({ticker(u"A"_s), weather, ticker(u"C"_s)});
    // The first pin is stored as "a" while the slot is called "A": item key and tooltip below show
    // the upper-case form.
    setPins({u"a"_s, weather.id(), u"C"_s});
    controller().start();
    const QString weatherKey = weather.id().toUpper();
    // The pins a, weather, C give items in the order C, weather, A. The weather item's key is its
    // id in upper case, like a ticker's.
    EXPECT_EQ(host->created, (QStringList{u"C"_s, weatherKey, u"A"_s}));
    EXPECT_EQ(host->items.at(u"A"_s).toolTip, u"Fennerwhisk — A"_s);
    EXPECT_EQ(host->items.at(u"A"_s).glyph, std::nullopt);
    EXPECT_EQ(host->items.at(weatherKey).toolTip, u"Fennerwhisk — London"_s);
    // The glyph comes from the slot's UV metric. A ticker has none, hence the nullopt above.
    EXPECT_EQ(host->items.at(weatherKey).glyph, u"sun.max"_s);
}

TEST_F(MenuBarPinControllerTest, CaseVariantsShareOneItemKeyedByTheFirst)
{
    setWatchlist({ticker(u"BTC"_s)});
    controller().start();
    // Written after start, so nothing prunes the second spelling.
    setPins({u"btc"_s, u"BTC"_s});
    settle();
    EXPECT_EQ(host->keys(), QStringList{u"BTC"_s});
    EXPECT_EQ(host->created, QStringList{u"BTC"_s});

    host->activated(u"BTC"_s, PopoverAnchor{});
    // The desktop knows the item as "BTC", but the popover gets the spelling of the first matching
    // pin, "btc".
    EXPECT_EQ(popover.toggled, QStringList{u"btc"_s});
}

TEST_F(MenuBarPinControllerTest, GivesEveryNewItemItsTitleAtOnce)
{
    setWatchlist({ticker(u"BTC"_s), ticker(u"ETH"_s)});
    setPins({u"BTC"_s, u"ETH"_s});
    // ETH is left without a line, so one start shows both a live title and a waiting one.
    engine.lines = {tickerLine(u"BTC"_s, u"97,000"_s)};
    controller().start();

    // The line carries "97,000" and "+1.00"; the dollar and percent signs are added when the title
    // is made.
    const PinDecision::TitleParts live{u"BTC"_s, u"$97,000"_s, u"+1.00%"_s, true, true, false};
    EXPECT_EQ(host->items.at(u"BTC"_s).title, live);
    // No line yet: the slot's symbol and a dash, dimmed.
    const PinDecision::TitleParts waiting{u"ETH"_s, u"—"_s, std::nullopt, false, true, true};
    EXPECT_EQ(host->items.at(u"ETH"_s).title, waiting);
}

TEST_F(MenuBarPinControllerTest, AColouredSlotsTitleCarriesItsValueColour)
{
    setWatchlist({weather});
    setPins({weather.id()});
    controller().start();
    // The line is tied to the slot by its id, since its symbol is just the display name.
    // Everything but the colour mode stays the same between the two calls, so the mode alone
    // accounts for the difference.
    const auto line = [](SlotColorMode mode) {
        return TickerLine({.symbol = u"London"_s,
                           .priceText = u"UV 3"_s,
                           .kind = SlotKind::Weather,
                           .id = weather.id(),
                           .colorMode = mode,
                           .palette = {.label = StripColor::Cyan}});
    };
    const QString key = weather.id().toUpper();

    engine.publish({line(SlotColorMode::On)});
    EXPECT_EQ(host->items.at(key).title->valueArgb, TickerColors::color(StripColor::Cyan).rgba());

    // Colouring off: the plain label colour, so nothing to carry.
    engine.publish({line(SlotColorMode::Off)});
    EXPECT_EQ(host->items.at(key).title->valueArgb, std::nullopt);
}

TEST_F(MenuBarPinControllerTest, FallbackSymbolOfANonTickerIsItsSym)
{
    setWatchlist({weather});
    // Stored in lower case, so the slot has to be found without regard to case. No line is
    // published, which makes the title fall back on the slot itself.
    setPins({weather.id().toLower()});
    controller().start();
    EXPECT_EQ(host->items.at(weather.id().toUpper()).title->symbol, u"London"_s);
}

TEST_F(MenuBarPinControllerTest, RedrawsOnlyTitlesThatChanged)
{
    QList<WatchEntry> watchlist;
    QStringList pinned;
    QList<TickerLine> lines;
    for (int i = 0; i < 10; ++i) {
        const QString sym = u"T%1"_s.arg(i);
        watchlist.append(ticker(sym));
        pinned.append(sym);
        lines.append(tickerLine(sym, QString::number(100 + i)));
    }
    setWatchlist(watchlist);
    setPins(pinned);
    controller().start();
    engine.publish(lines);
    // Ten titles at start plus ten when the prices arrive, each of which differs from its dash.
    EXPECT_EQ(host->titled.size(), 20); // the dashes at start, then the live titles

    // A tick where nothing changed reaches the desktop not at all.
    const int calls = host->calls;
    // Equal lines are published twice, so the comparison has to be with the last title sent, not
    // just with whether something was published.
    engine.publish(lines);
    engine.publish(lines);
    EXPECT_EQ(host->calls, calls);

    // T3 goes from 103 and up to 104 and down. The other nine lines stay equal and must cause no
    // call.
    lines[3] = tickerLine(u"T3"_s, u"104"_s, false);
    host->titled.clear();
    engine.publish(lines);
    EXPECT_EQ(host->titled, QStringList{u"T3"_s});
    EXPECT_FALSE(host->items.at(u"T3"_s).title->up);

    // Losing its line brings the dash back.
    lines.removeAt(3);
    // The recorded titles are cleared, so what follows shows this one publish alone.
    host->titled.clear();
    engine.publish(lines);
    EXPECT_EQ(host->titled, QStringList{u"T3"_s});
    EXPECT_EQ(host->items.at(u"T3"_s).title->value, u"—"_s);
}

TEST_F(MenuBarPinControllerTest, RemovingASlotRemovesItsItemAndClosesOnlyItsPopover)
{
    setWatchlist({ticker(u"BTC"_s), ticker(u"ETH"_s), ticker(u"SOL"_s)});
    setPins({u"BTC"_s, u"ETH"_s, u"SOL"_s});
    controller().start();

    // Open under a lower-case key while the pin is "BTC", so matching the popover to a removed
    // item has to ignore case.
    popover.openKey = u"btc"_s;
    setWatchlist({ticker(u"BTC"_s), ticker(u"SOL"_s)});
    settle();
    EXPECT_EQ(host->removed, QStringList{u"ETH"_s});
    // ETH's item went while the popover belongs to BTC, so it has to stay open.
    EXPECT_EQ(popover.closes, 0);
    EXPECT_EQ(popover.openKey, u"btc"_s);

    setWatchlist({ticker(u"SOL"_s)});
    settle();
    // The list grows over the whole test: ETH from the first change, BTC from this one.
    EXPECT_EQ(host->removed, (QStringList{u"ETH"_s, u"BTC"_s}));
    EXPECT_EQ(popover.closes, 1);
    EXPECT_EQ(popover.openKey, std::nullopt);
    // The pins stay stored; only the items went.
    EXPECT_EQ(pins(), (QStringList{u"BTC"_s, u"ETH"_s, u"SOL"_s}));

    // The slot comes back, and so does its item with a fresh title.
    engine.lines = {tickerLine(u"ETH"_s, u"3,600"_s)};
    host->titled.clear();
    setWatchlist({ticker(u"SOL"_s), ticker(u"ETH"_s)});
    settle();
    EXPECT_EQ(host->keys(), (QStringList{u"ETH"_s, u"SOL"_s}));
    EXPECT_EQ(host->items.at(u"ETH"_s).title->value, u"$3,600"_s);
    // SOL kept its item throughout, so it is not titled again.
    EXPECT_EQ(host->titled, QStringList{u"ETH"_s});
}

TEST_F(MenuBarPinControllerTest, UnpinRemovesEveryCaseVariant)
{
    setWatchlist({ticker(u"BTC"_s), ticker(u"ETH"_s)});
    setPins({u"BTC"_s, u"ETH"_s});
    controller().start();
    // A third spelling, neither the stored one nor its lower case, still removes the pin.
    controller().unpin(u"bTc"_s);
    settle();
    EXPECT_EQ(pins(), QStringList{u"ETH"_s});
    EXPECT_EQ(host->keys(), QStringList{u"ETH"_s});
}

TEST_F(MenuBarPinControllerTest, UnpinOfAnUnknownKeyStillWrites)
{
    setWatchlist({ticker(u"BTC"_s)});
    setPins({u"BTC"_s});
    controller().start();
    pinWrites = 0;
    controller().unpin(u"DOGE"_s);
    settle();
    // The list written equals the one stored, yet it counts as a write. Code that observes the
    // pins must cope with a notification that changes nothing.
    EXPECT_EQ(pinWrites, 1);
    EXPECT_EQ(pins(), QStringList{u"BTC"_s});
    EXPECT_EQ(host->keys(), QStringList{u"BTC"_s});
}

TEST_F(MenuBarPinControllerTest, HiddenSlotKeepsItsItemAndLiveTitle)
{
    setWatchlist({ticker(u"BTC"_s)});
    setPins({u"BTC"_s});
    Prefs::setValue(SettingsKeys::fennerwhiskHiddenTickers(), QStringList{u"BTC"_s});
    controller().start();
    engine.publish({tickerLine(u"BTC"_s, u"97,000"_s)});
    // Hiding is changed again after start, in another spelling, so the item has to survive both
    // the first look at the settings and a later change.
    Prefs::setValue(SettingsKeys::fennerwhiskHiddenTickers(), QStringList{u"btc"_s});
    settle();
    EXPECT_EQ(host->keys(), QStringList{u"BTC"_s});
    EXPECT_EQ(host->items.at(u"BTC"_s).title->value, u"$97,000"_s);
    EXPECT_TRUE(host->removed.isEmpty());
}

TEST_F(MenuBarPinControllerTest, ClickTogglesThePopoverOfTheStoredKey)
{
    setWatchlist({ticker(u"BTC"_s)});
    setPins({u"btc"_s});
    controller().start();
    PopoverAnchor anchor;
    anchor.itemGeometry = QRect(1800, 0, 80, 24);
    // The host reports its own item key. The controller turns it back into the pin as stored and
    // hands the anchor on, so the popover can be placed at the item.
    host->activated(u"BTC"_s, anchor);
    EXPECT_EQ(popover.toggled, QStringList{u"btc"_s});
    ASSERT_EQ(popover.anchors.size(), 1u);
    EXPECT_EQ(popover.anchors[0].itemGeometry, anchor.itemGeometry);

    // An item the controller no longer knows does nothing.
    host->activated(u"ETH"_s, anchor);
    // Still 1 from the click on BTC: a late click on an item without a pin is dropped.
    EXPECT_EQ(popover.toggled.size(), 1);
}

TEST_F(MenuBarPinControllerTest, NothingIsObservedBeforeStart)
{
    setWatchlist({ticker(u"BTC"_s)});
    // Creates the controller without starting it. The pin and the line that follow would both lead
    // to host calls if it were listening already.
    controller();
    setPins({u"BTC"_s});
    engine.publish({tickerLine(u"BTC"_s, u"1"_s)});
    settle();
    EXPECT_EQ(host->calls, 0);
}

// The tray goes while pins exist: they move to the bar, titles, order and clicks included, and
// back to the tray when one returns, as the pins are then.
TEST_F(MenuBarPinControllerTest, PinsMoveToTheBarWhileTheTrayIsGone)
{
    int live = 0;
    std::vector<FakeHost *> trays, bars;
    auto presence = std::make_unique<FakeTrayPresence>(true);
    // Ownership moves into the host below, so this pointer is how the test makes the tray come and
    // go.
    FakeTrayPresence *tray = presence.get();
    // Has to be set before the first controller() call, which takes it in place of the plain fake.
    customHost = std::make_unique<SwitchingStatusHost>(
        std::move(presence),
        [&] {
            auto made = std::make_unique<FakeHost>(&live);
            trays.push_back(made.get());
            return made;
        },
        [&] {
            auto made = std::make_unique<FakeHost>(&live);
            bars.push_back(made.get());
            return made;
        });
    setWatchlist({ticker(u"BTC"_s), ticker(u"ETH"_s), weather});
    setPins({u"BTC"_s, u"eth"_s, weather.id()});
    engine.lines = {tickerLine(u"BTC"_s, u"97,000"_s), tickerLine(u"ETH"_s, u"3,600"_s, false)};
    controller().start();
    ASSERT_EQ(trays.size(), 1u);
    EXPECT_TRUE(bars.empty());
    // A copy, because the tray's host does not survive the switch and the bar's order is compared
    // with this one.
    const QStringList order = trays.back()->created;
    EXPECT_EQ(trays.back()->keys().size(), 3);

    tray->set(false);
    EXPECT_EQ(live, 1); // the tray's icons are gone
    ASSERT_EQ(bars.size(), 1u);
    FakeHost *bar = bars.back();
    // The new host starts empty and gets the items in the same order of creation, so the pins do
    // not swap places when they move.
    EXPECT_EQ(bar->created, order);
    EXPECT_EQ(bar->items.at(u"BTC"_s).title->value, u"$97,000"_s);
    EXPECT_EQ(bar->items.at(u"ETH"_s).title->value, u"$3,600"_s);
    EXPECT_EQ(bar->items.at(u"ETH"_s).toolTip, u"Fennerwhisk — ETH"_s);
    EXPECT_EQ(bar->items.at(weather.id().toUpper()).glyph, u"sun.max"_s);
    // No line was ever published for the weather slot, so its waiting title moves along as well.
    EXPECT_EQ(bar->items.at(weather.id().toUpper()).title->value, u"—"_s);

    // The bar is live: new readings reach it, a click opens the pin as stored.
    engine.publish({tickerLine(u"BTC"_s, u"97,500"_s), tickerLine(u"ETH"_s, u"3,600"_s, false)});
    EXPECT_EQ(bar->items.at(u"BTC"_s).title->value, u"$97,500"_s);
    // The item key is upper case and the pin was stored as "eth": the click handler has to reach
    // the new host too, and still lead to the stored spelling.
    bar->activated(u"ETH"_s, {});
    EXPECT_EQ(popover.toggled, QStringList{u"eth"_s});
    controller().unpin(u"BTC"_s);
    settle();
    EXPECT_EQ(bar->keys(), (QStringList{u"ETH"_s, weather.id().toUpper()}));

    tray->set(true);
    EXPECT_EQ(live, 1);
    ASSERT_EQ(trays.size(), 2u);
    // A fresh tray host gets the items as they are now. BTC was unpinned while the bar was
    // showing, so it must not come back with the tray.
    EXPECT_EQ(trays.back()->keys(), (QStringList{u"ETH"_s, weather.id().toUpper()}));
    EXPECT_FALSE(trays.back()->items.contains(u"BTC"_s));
    EXPECT_EQ(trays.back()->items.at(u"ETH"_s).title->value, u"$3,600"_s);

    // Told twice, nothing moves again.
    tray->set(true);
    // The signal was sent a second time with the same value. Rebuilding on it would have made a
    // third tray host.
    EXPECT_EQ(trays.size(), 2u);
}

TEST(MenuBarPinHost, WithoutATrayThePinsGoToTheBar)
{
    // The offscreen platform has no tray.
    const std::unique_ptr<StatusItemHost> host = MenuBarPinController::platformHost();
    // The factory returns the plain interface, so the casts check which host was really built and
    // which one it passes its calls to.
    const auto *switching = dynamic_cast<SwitchingStatusHost *>(host.get());
    ASSERT_NE(switching, nullptr);
    EXPECT_FALSE(switching->inTray());
    EXPECT_NE(dynamic_cast<PinBarHost *>(switching->current()), nullptr);
}

} // namespace

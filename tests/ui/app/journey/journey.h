#pragma once

#include "journey_desktop.h"
#include "scripted_services.h"

#include "core/platform/user_defaults.h"
#include "core/prefs/key.h"
#include "fake_notification_server.h"
#include "freeze_probe.h"
#include "private_session_bus.h"
#include "ui/settings/settings_navigator.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPixmap>
#include <QTest>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class AppDelegate;
class NewsStrip;
class SingleInstance;
class StripRow;
class TickerStrip;
struct TickerLine;

// The base of every journey: the whole program (application delegate, engine, strips, panel,
// settings window, pins, notifier) on the journey desktop, against the scripted services and a
// notification server on the desktop's bus. A journey seeds settings, launches, and then acts
// as a user would. A journey that fails leaves a screenshot in the test log's folder.
class Journey : public testing::Test
{
protected:
    Journey();
    ~Journey() override;
    void SetUp() override;
    void TearDown() override;

    // Writes a setting into the settings file before launch().
    template<class Value>
    void seed(const Prefs::Key<Value> &key, const Value &value)
    {
        UserDefaults suite = UserDefaults::atPath(JourneyDesktop::settingsFile());
        Prefs::setValue(suite, key, value);
        ASSERT_TRUE(suite.synchronize());
    }
    // Both news lanes read the scripted feeds, so no default address is ever asked.
    void seedScriptedFeeds();
    // Everything a returning user has: the feeds, and the welcome already seen.
    void seedReturningUser();

    // Runs the launch sequence as the program's main does.
    void launch();

    // The strip row of the one screen, and the strips of its flanks.
    StripRow *stripRow() const;
    TickerStrip *tickerStrip() const;
    NewsStrip *newsStrip() const;
    // The line of `symbol` the ticker strip was given, if any.
    std::optional<TickerLine> stripLine(const QString &symbol) const;

    // Opens the settings window from the strip's menu, as a right-click would, on `tab`.
    QWidget *openSettings(SettingsTab tab);
    // Waits until the strip shows `symbol` at the served price.
    bool waitForPrice(const QString &symbol, double price, std::chrono::milliseconds timeout);

    // A visible top-level window whose title starts with `title`.
    static QWidget *window(const QString &title);
    // A visible widget named `objectName` of type W in any top-level window.
    template<class W = QWidget>
    static W *visible(const QString &objectName)
    {
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (!top->isVisible())
                continue;
            for (W *widget : top->findChildren<W *>(objectName)) {
                if (widget->isVisible())
                    return widget;
            }
        }
        return nullptr;
    }

    // Runs the event loop until `done` holds; false after `timeout` (real time).
    static bool waitFor(const std::function<bool()> &done, std::chrono::milliseconds timeout);
    // Clicks a widget's centre (or `at`) with the left button, as the pointer would.
    static void click(QWidget *widget, std::optional<QPoint> at = std::nullopt,
                      Qt::MouseButton button = Qt::LeftButton);

    // The whole screen as the X server shows it now, kept to be saved in the log folder as
    // "<journey>-<name>.png" if the journey fails; returns that path. A journey that passes
    // leaves no file.
    QString screenshot(const QString &name);

    ScriptedServices services;
    std::unique_ptr<FakeNotificationServer> notifications;
    std::unique_ptr<SingleInstance> instance;
    std::unique_ptr<AppDelegate> delegate;

private:
    struct Screenshot
    {
        QString file;
        QPixmap picture;
    };
    // Writes the screenshots taken so far, in the order they were taken.
    void saveScreenshots();

    QList<Screenshot> m_screenshots;
};

// Journeys that judge time, such as how long the program stood still, run alone: ctest gives
// suites whose names end in "Slow" the whole machine.
class JourneySlow : public Journey
{ };

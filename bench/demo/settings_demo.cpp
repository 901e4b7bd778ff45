// The settings window on one tab, for screenshots of the panes. Never touches the user's
// settings: it keeps its own in a temporary folder.
//
//   fennerwhisk-settings-demo --tab <raw value> [--screenshot FILE [--after MS]] [--dark]
//   fennerwhisk-settings-demo --tab tickers --scene results|holdings|social [--screenshot FILE …]
//   fennerwhisk-settings-demo --tab news --scene channels [--screenshot FILE …]
//   fennerwhisk-settings-demo --welcome [--screenshot FILE [--after MS]] [--dark]
#include "pane_scenes.h"
#include "ui/app/window_controllers.h"
#include "ui/settings/settings_navigator.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QPalette>
#include <QScreen>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

QPalette darkPalette()
{
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(0x2b, 0x2b, 0x2e));
    palette.setColor(QPalette::WindowText, QColor(0xe8, 0xe8, 0xea));
    palette.setColor(QPalette::Base, QColor(0x1f, 0x1f, 0x22));
    palette.setColor(QPalette::AlternateBase, QColor(0x33, 0x33, 0x37));
    palette.setColor(QPalette::Text, QColor(0xe8, 0xe8, 0xea));
    palette.setColor(QPalette::Button, QColor(0x3a, 0x3a, 0x3e));
    palette.setColor(QPalette::ButtonText, QColor(0xe8, 0xe8, 0xea));
    palette.setColor(QPalette::Highlight, QColor(0x2f, 0x7c, 0xf6));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::ToolTipBase, QColor(0x3a, 0x3a, 0x3e));
    palette.setColor(QPalette::ToolTipText, QColor(0xe8, 0xe8, 0xea));
    palette.setColor(QPalette::PlaceholderText, QColor(0x8e, 0x8e, 0x93));
    // These have to follow the calls above: setColor without a group sets the role for all groups,
    // and would overwrite the disabled colours if it came later.
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor(0x7a, 0x7a, 0x80));
    palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x7a, 0x7a, 0x80));
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x7a, 0x7a, 0x80));
    return palette;
}

// The window with any popover open over it, as the screen shows them.
QPixmap grabWithPopups(QWidget &window)
{
    // A union of frames in global coordinates, title bar included. A window at (100, 100) of 800 ×
    // 600 with a popup at (850, 300) of 200 × 250 gives 950 × 600 from the window's corner.
    QRect area = window.frameGeometry();
    // Popups are top-level windows of their own, so grabbing the settings window alone would leave
    // them out.
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (top->isVisible() && top->windowType() == Qt::Popup)
            area |= top->frameGeometry();
    }
    // Window 0 stands for the whole screen, so the picture holds whatever is visible in that area,
    // other windows included.
    return window.screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height());
}

} // namespace

int main(int argc, char **argv)
{
    // Settings of its own, before anything reads them.
    QTemporaryDir home;
    // Each variable gets a path of its own inside the temporary folder, set before the application
    // object exists.
    for (const char *variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
        qputenv(variable, home.filePath(QString::fromLatin1(variable)).toLocal8Bit());

    QApplication app(argc, argv);
    // Fusion paints from the palette, so --dark takes effect whatever style the desktop prefers.
    QApplication::setStyle(QStyleFactory::create(u"Fusion"_s));

    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({u"tab"_s, u"The tab to show (its raw value, e.g. text)."_s, u"raw"_s, u"tickers"_s});
    parser.addOption({u"screenshot"_s, u"Save the window to FILE and quit."_s, u"file"_s});
    parser.addOption({u"after"_s, u"Wait MS before the screenshot."_s, u"ms"_s, u"600"_s});
    parser.addOption({u"dark"_s, u"Use a dark palette."_s});
    parser.addOption({u"welcome"_s, u"Show the first-run welcome window instead."_s});
    parser.addOption({u"whole-screen"_s, u"Save the whole screen rather than the window."_s});
    parser.addOption({u"scene"_s, u"Stage a pane: results, holdings or social (Strip), channels (News)."_s, u"name"_s});
    parser.process(app);

    // The tab is checked even with --welcome; its default, tickers, lets that through when no tab
    // is given.
    const auto tab = Prefs::fromRawValue<SettingsTab>(parser.value(u"tab"_s));
    if (!tab) {
        std::fprintf(stderr,
                     "--tab takes one of tickers, news, text, motion, notch, alerts, controls, "
                     "experimental, about\n");
        return 2;
    }
    if (parser.isSet(u"dark"_s))
        QApplication::setPalette(darkPalette());

    const QString scene = parser.value(u"scene"_s);
    if (!scene.isEmpty() && !PaneScenes::isKnown(scene)) {
        std::fprintf(stderr, "--scene takes results, holdings, social or channels\n");
        return 2;
    }
    // Has to come before present(): the holdings scene writes the watchlist here, and the pane's
    // factory must be in place when the window builds its pane. The result is held until main
    // returns. It is null without a scene, and for channels too.
    const auto staged = scene.isEmpty() ? nullptr : PaneScenes::stage(scene);

    const bool welcome = parser.isSet(u"welcome"_s);
    if (welcome)
        WelcomeWindowController::shared().present();
    else
        SettingsWindowController::shared().present(*tab);
    if (!scene.isEmpty()) {
        // A short wait lets the event loop show the window first. The default screenshot at 600 ms
        // comes well after it; an --after below 100 would picture the pane before its scene is
        // set.
        QTimer::singleShot(100, &app, [scene] {
            if (QWidget *window = SettingsWindowController::shared().window())
                PaneScenes::act(scene, *window);
        });
    }
    const QString file = parser.value(u"screenshot"_s);
    if (!file.isEmpty()) {
        const bool wholeScreen = parser.isSet(u"whole-screen"_s);
        QTimer::singleShot(parser.value(u"after"_s).toInt(), &app, [file, welcome, scene, wholeScreen] {
            QWidget *window =
                welcome ? WelcomeWindowController::shared().window() : SettingsWindowController::shared().window();
            QPixmap picture;
            // The whole screen takes precedence. Otherwise a plain grab() renders the widget
            // itself, which is enough without a scene, while a scene may have a popover open and
            // needs the screen's pixels.
            if (window && wholeScreen && window->screen())
                picture = window->screen()->grabWindow(0);
            else if (window)
                picture = scene.isEmpty() ? window->grab() : grabWithPopups(*window);
            // No window leaves the pixmap null, which counts as a failure. The exit code tells a
            // calling script whether the file was written.
            const bool saved = !picture.isNull() && picture.save(file);
            if (!saved)
                std::fprintf(stderr, "could not save %s\n", qPrintable(file));
            QCoreApplication::exit(saved ? 0 : 1);
        });
    }
    return app.exec();
}

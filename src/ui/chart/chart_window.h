#pragma once

#include "core/models/screen_info.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QScreen;
class QStyle;

// One chart window per symbol: an ordinary, titled, resizable window of 1000 × 640 (at least
// 520 × 360 where the screen has the room), always dark, that Escape closes. Windows cascade
// 28 points at a time, six steps before starting over; the cascade restarts once every chart
// window is closed.
class FullscreenChartWindowController : public QObject
{
    Q_OBJECT
public:
    static constexpr QSize windowSize{1000, 640};
    static constexpr QSize minimumSize{520, 360};
    static constexpr int cascadeStep = 28;
    static constexpr int cascadePositions = 6;
    static constexpr int bottomMargin = 8;

    // What a window shows: built for `symbol`; `close` closes the window.
    using ContentFactory = std::function<QWidget *(const QString &symbol, std::function<void()> close)>;

    FullscreenChartWindowController(QString symbol, ContentFactory content, QObject *parent = nullptr);
    ~FullscreenChartWindowController() override;

    const QString &symbol() const { return m_symbol; }
    QWidget *window() const { return m_window; }

    // Shows the window, building it on the first call, on `screen` (when null, the screen
    // defaultScreen() picks among the desktop's), and brings it to the front.
    void present(QScreen *screen);

    // The geometry of a new window (its content, without the window manager's frame) in a
    // visible frame (y down) at cascade position `openIndex`: centred, its bottom edge 8 points
    // above the frame's, moved 28 points right and up per position. A frame too small for the
    // framed window shrinks it, below the minimum size too, so that the whole window, title bar
    // first, stays inside.
    static QRect placement(const QRect &visibleFrame, int openIndex);
    // The geometry of a new window on `screen`: placed in its visible frame below the strip.
    static QRect placement(const ScreenInfo &screen, int openIndex);
    // The least size of a window placed at `geometry`: the minimum size, where that fits.
    static QSize minimumSizeAt(const QRect &geometry);
    // The screen a new window opens on when none is named: the first screen with a camera
    // housing, else the main one; none without either.
    static std::optional<ScreenInfo> defaultScreen(const QList<ScreenInfo> &screens,
                                                   const std::optional<ScreenInfo> &main);
    // The cascade position of the next new window.
    static int openIndex();
    static void resetOpenIndex();

Q_SIGNALS:
    // The window has closed; the controller is done.
    void closed();

private:
    void windowClosed();

    QString m_symbol;
    ContentFactory m_content;
    QPointer<QWidget> m_window;
    std::unique_ptr<QStyle> m_style; // outlives the window it styles
};

// The one way to open a chart: the drop-down panel, the pin popover and a click on an alert
// notification all come here.
class ChartWindowRegistry : public QObject
{
    Q_OBJECT
public:
    static ChartWindowRegistry &shared();

    explicit ChartWindowRegistry(QObject *parent = nullptr);
    ~ChartWindowRegistry() override;

    // Brings the symbol's chart window to the front, creating it when there is none; `screen`
    // only matters for a new window.
    void present(const QString &symbol, QScreen *screen = nullptr);

    // How windows are filled; until a factory is set, a plain dark page with the symbol.
    void setContentFactory(FullscreenChartWindowController::ContentFactory factory);

    FullscreenChartWindowController *controller(const QString &symbol) const;
    // Closes every chart window at once; the program is quitting.
    void closeAll();
    qsizetype count() const { return m_controllers.size(); }

private:
    QHash<QString, FullscreenChartWindowController *> m_controllers; // children
    FullscreenChartWindowController::ContentFactory m_content;
};

#pragma once

#include "core/models/layout_operations.h"
#include "core/models/screen_info.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

// What the Layout pane shows and does, without widgets: the screen it measures and calibrates,
// its texts, the operations behind its controls and the nudge pad's focus, which switches the
// strips' calibration guide. Settings are read afresh on every call; the only state of its own
// is whether the nudge pad has focus. The guide is switched off when the model goes (the pane
// disappears), so it never stays on after the pane.
class NotchPaneModel
{
public:
    // The system's screens as the pane sees them: all of them in the system's order, the main
    // one, and a readable name for each by its id.
    struct Screens
    {
        QList<ScreenInfo> all;
        std::optional<ScreenInfo> main;
        std::function<QString(const ScreenInfo &)> name;
    };
    using ScreenSource = std::function<Screens()>;

    // The screens of this desktop, read from Qt on every call.
    static ScreenSource systemScreens();

    explicit NotchPaneModel(ScreenSource screens = systemScreens());
    ~NotchPaneModel();
    NotchPaneModel(const NotchPaneModel &) = delete;
    NotchPaneModel &operator=(const NotchPaneModel &) = delete;

    // ---- screens, measured afresh on every call so a display plugged in meanwhile counts
    std::optional<ScreenInfo> screen() const;
    ScreenInfo notchedScreen() const;
    // The calibrated screen's name, or "Display" without one.
    QString screenName() const;
    double panelHeightSliderMax() const;
    // The island width the slider and its caption show: the user's choice, else the default as
    // screen() gets it (wider than the stored default on a narrow screen); the key's default
    // without a screen.
    double islandFactor() const;

    // ---- operations behind the controls
    void setSideMode(bool left, SideMode mode) const;
    void setWidthAsymmetric(bool asymmetric) const;
    // Stores the strip's candle timeframe; a real change rewrites the companion's config file.
    void setCandleTimeframe(const QString &timeframe) const;
    // Runs after the candle timeframe changed; rewrites the companion file unless replaced.
    std::function<void()> writeBridge;

    // ---- calibration of screen()
    CalibData calibration() const;
    bool isCalibrated() const;
    void bump(LayoutOperations::CalibAxis axis, qint64 delta) const;
    void resetToAuto() const;

    // The nudge pad's focus: the guide is shown exactly while the pad has it, and the arrow
    // keys nudge only then.
    bool padFocused() const { return m_padFocused; }
    void setPadFocused(bool focused);
    // The pane is going: the pad's keys stop and the guide goes off.
    void leave();

    // ---- texts
    static QString widthHeader();
    static QString widthLayoutTitle();
    static QString symmetricText();
    static QString asymmetricText();
    static QString islandWidthTitle();
    static QString leftSideTitle();
    static QString rightSideTitle();
    static QString leftWidthLabel();
    static QString rightWidthLabel();
    static QString islandCaption(double factor);
    static QString leftCaption(double factor);
    static QString rightCaption(double factor);
    static QString widthFooter(bool asymmetric);

    static QString sidesHeader();
    struct SideChoice
    {
        QString text;
        SideMode mode;
    };
    static QList<SideChoice> sideChoices();
    static QString sidesFooter();

    static QString fullscreenHeader();
    static QString fullscreenTitle();
    struct FullscreenChoice
    {
        QString text;
        FullscreenBehavior behavior;
    };
    static QList<FullscreenChoice> fullscreenChoices();
    static QString fullscreenFooter();

    static QString panelHeader();
    static QString chartsVisibleText(qint64 charts);
    static QString candleTimeframeTitle();
    static QStringList candleTimeframes();
    static QString newsRowsText(qint64 rows);
    static QString chartsOpenAtTitle();
    static QStringList chartTimeframes();
    static QString panelHeightText(qint64 points);
    static QString panelFooter();

    static QString tickerHeader();
    static QString pagedText();
    static QString marqueeText();
    static QString slotsPerPageText(qint64 count);
    static QString pageRotationText(double seconds);
    static QString tickerFooter();

    static QString calibrationHeader();
    static QString calibrationFooter();
    QString scaleText() const; // "1 px = 0.50 pt"
    // "+12 px", "+0 px", "-3 px"
    static QString pxText(qint64 px);
    // "(1.50 pt)" at the screen's scale
    QString ptText(qint64 px) const;
    static QString heightTitle();
    static QString horizontalTitle();
    static QString verticalTitle();
    static QString resetText();
    static QString padStatus(bool focused);

private:
    ScreenSource m_screens;
    bool m_padFocused = false;
};

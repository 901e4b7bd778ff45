#pragma once

#include "core/platform/clock.h"

#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <optional>

class QObject;

// What the first-run welcome window says and does, without widgets: its fixed texts, the
// "seen" flag that "Get started" sets, and the launch rule that opens the window a moment
// after start-up until the flag is set. The flag is the only setting it touches.
class WelcomeModel
{
public:
    // How long after launch the window opens.
    static constexpr std::chrono::milliseconds launchDelay{400};

    static QString title(); // also the window's title
    static QString tagline();
    static QString dataTitle();
    static QString dataText();
    static QString tip();
    // The agreement sentence as rich text, linking both documents; empty unless both have an
    // address, as the sheet then says nothing about them.
    static QString legalText(const std::optional<QUrl> &terms, const std::optional<QUrl> &privacy);
    static QString usageNotice();
    static QString getStartedTitle();

    // Whether "Get started" has been pressed at some launch.
    bool hasBeenSeen() const;
    // "Get started": marks the welcome as seen, then calls `onDismiss` (which may be empty,
    // e.g. when whoever showed the window has gone).
    void getStarted(const std::function<void()> &onDismiss) const;

    // At launch: after `launchDelay` on `clock`, calls `present` unless the welcome has been
    // seen by then. Nothing runs once `context` is gone.
    static Clock::Timer presentAfterLaunch(Clock &clock, QObject *context, std::function<void()> present);
};

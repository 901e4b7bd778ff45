#pragma once

#include <QString>

class PrivateSessionBus;

// The desktop a journey runs on, made by the journey main before the application object: a
// virtual X server, a session bus of its own, a private home with empty XDG folders, and the
// faster clock that every shared service runs on.
namespace JourneyDesktop {

// How much faster than the wall the program's clock runs: a 30-second loop passes in 3 s.
inline constexpr double clockFactor = 10;

PrivateSessionBus &bus();
// The settings file in the private home.
QString settingsFile();
// The folder that holds the screenshot of a journey that failed: the test log's folder.
QString screenshotFolder();

} // namespace JourneyDesktop

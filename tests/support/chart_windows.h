#pragma once

#include "ui/chart/chart_window.h"

#include <QApplication>
#include <QWidget>

// Closes and deletes every window a test opened, so that the next test's first chart window
// opens where a first one does.
inline void closeEveryWindow()
{
    for (QWidget *window : QApplication::topLevelWidgets())
        window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    FullscreenChartWindowController::resetOpenIndex();
}

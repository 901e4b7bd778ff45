#pragma once

#include <QPoint>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

#include <gtest/gtest.h>

// Input as a user gives it, through the X server's XTEST extension: xdotool presses keys, moves
// the pointer and clicks on the server of $DISPLAY.
namespace Xdotool {

inline bool installed()
{
    return !QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty();
}

// Runs xdotool with `arguments`; the test fails unless it succeeds.
inline void run(const QStringList &arguments)
{
    ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"), arguments), 0) << arguments.join(u' ').toStdString();
}

// A mouse's motion to `point`: "mousemove" only warps the pointer, which no device reports, so
// the pointer is warped beside the point and the mouse moves it the last step.
inline void moveTo(QPoint point)
{
    run({QStringLiteral("mousemove"), QString::number(point.x() - 1), QString::number(point.y()),
         QStringLiteral("mousemove_relative"), QStringLiteral("1"), QStringLiteral("0")});
}

inline void clickAt(QPoint point, int button = 1)
{
    run({QStringLiteral("mousemove"), QString::number(point.x()), QString::number(point.y()), QStringLiteral("click"),
         QString::number(button)});
}

} // namespace Xdotool

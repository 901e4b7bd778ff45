#pragma once

#include <QIcon>

// The application's icon, drawn from ":/icons/fennerwhisk.svg", the same SVG that is installed
// for the desktop launcher. Scalable, so it is sharp at every size: the About pane shows it
// and QGuiApplication::setWindowIcon takes it.
QIcon appIcon();

#pragma once

#include "core/models/screen_info.h"

#include <QList>

class QScreen;

// The screens as the notch layer sees them, read from Qt.
namespace Screens {

ScreenInfo infoOf(const QScreen &screen);

// Every screen, in Qt's order (the primary screen is not moved to the front).
QList<ScreenInfo> current();

} // namespace Screens

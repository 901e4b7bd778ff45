#pragma once

#include <QRegion>

class QWidget;

// Where a window takes pointer input. On X11 transparent pixels still catch clicks, so a panel
// that spans the notch gap would swallow clicks meant for the windows below it. With a
// compositor only the input shape is set (what is drawn stays translucent); without one the
// window is masked to the region, since nothing could show through anyway.
namespace InputShape {

void apply(QWidget &window, const QRegion &region);

// Whether a compositing manager runs on the window's screen.
bool compositorRunning();

} // namespace InputShape

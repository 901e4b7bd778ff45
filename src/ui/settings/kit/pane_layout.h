#pragma once

#include <QList>

class QLayout;
class QWidget;

namespace PaneLayout {

// Empties `layout` for a rebuild. The widgets in `keep` are hidden and stay where they
// belong; every other widget is hidden, leaves its parent at once and is deleted once the
// event loop is back, so a button may remove its own row from inside its click.
void discardItems(QLayout *layout, const QList<QWidget *> &keep = {});

} // namespace PaneLayout

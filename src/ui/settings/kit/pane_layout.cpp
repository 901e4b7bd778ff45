/*
 * Drains a layout from the front until takeAt(0) returns null, sparing the listed widgets.
 */
#include "ui/settings/kit/pane_layout.h"

#include <QLayout>
#include <QWidget>

void PaneLayout::discardItems(QLayout *layout, const QList<QWidget *> &keep)
{
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            widget->hide();
            if (!keep.contains(widget)) {
                widget->setParent(nullptr);
                widget->deleteLater();
            }
        }
        // Deleting the item leaves its widget alive.
        delete item;
    }
}

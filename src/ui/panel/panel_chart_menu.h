#pragma once

#include "core/models/ticker_line.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QMenu;
class QWidget;

// The drop-down panel's right-click menu: a full-screen chart for any market ticker of the
// strip. Weather, social and system slots have no chart and are left out.
namespace PanelChartMenu {

// The symbols the menu offers, one per market ticker among `lines`, in their order; a symbol
// that two lines share is offered twice.
QStringList symbols(const QList<TickerLine> &lines);

// A menu of one section, "Open full-screen chart", with an action per symbol that calls
// `open` with it; none when `lines` hold no market ticker, so no empty menu ever shows.
std::unique_ptr<QMenu> create(const QList<TickerLine> &lines, const std::function<void(const QString &)> &open,
                              QWidget *parent = nullptr);

} // namespace PanelChartMenu

#include "ui/panel/ticker_panel.h"

TickerPanel::TickerPanel(const StripContext &, std::optional<QString> *, QWidget *parent)
    : QWidget(parent)
{
}

TickerPanel::~TickerPanel() = default;

void TickerPanel::setTickers(const QList<TickerLine> &) {}

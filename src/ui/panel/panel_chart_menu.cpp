/*
 * Builds a menu with one entry for each ticker line, in the order of the lines; choosing one
 * passes its symbol to the caller's function.
 */
#include "ui/panel/panel_chart_menu.h"

#include <QCoreApplication>
#include <QMenu>

namespace PanelChartMenu {

QStringList symbols(const QList<TickerLine> &lines)
{
    QStringList symbols;
    for (const TickerLine &line : lines) {
        if (line.kind() == SlotKind::Ticker)
            symbols.append(line.symbol());
    }
    return symbols;
}

std::unique_ptr<QMenu> create(const QList<TickerLine> &lines, const std::function<void(const QString &)> &open,
                              QWidget *parent)
{
    const QStringList offered = symbols(lines);
    // With no ticker lines there is no menu, so callers must expect null.
    if (offered.isEmpty())
        return nullptr;
    auto menu = std::make_unique<QMenu>(parent);
    menu->addSection(QCoreApplication::translate("PanelChartMenu", "Open full-screen chart"));
    for (const QString &symbol : offered) {
        // Text with an ampersand must not turn into a mnemonic.
        QString title = symbol;
        title.replace(u'&', QStringLiteral("&&"));
        // Captures copies, as the menu outlives this call, and passes on the plain symbol without
        // the doubled ampersands.
        QObject::connect(menu->addAction(title), &QAction::triggered, menu.get(), [open, symbol] { open(symbol); });
    }
    return menu;
}

} // namespace PanelChartMenu

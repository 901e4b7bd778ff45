#pragma once

#include "ui/menubar/status_item_host.h"

#include <QColor>
#include <QObject>
#include <QPointer>

#include <map>
#include <memory>

class QAbstractButton;
class QHBoxLayout;
class QWidget;

// Pins where the desktop has no tray: a small frameless bar that stays on top at the top
// right of the primary screen's usable area, one flat button per pin showing the slot's
// symbol and its coloured title. A new pin's button goes to the left of the others, as items
// join a menu bar; since the controller creates the items last pin first, the bar reads in pin
// order. The bar hides while it holds no pin.
class PinBarHost final : public QObject, public StatusItemHost
{
    Q_OBJECT

public:
    // Between the bar and the screen's edges, in pixels.
    static constexpr int screenMargin = 4;

    explicit PinBarHost(QObject *parent = nullptr);
    ~PinBarHost() override;

    void setActivationHandler(Activated handler) override;
    void createItem(const QString &itemKey, const std::optional<QString> &glyph, const QString &toolTip) override;
    void setTitle(const QString &itemKey, const PinDecision::TitleParts &parts) override;
    void removeItem(const QString &itemKey) override;

    // For tests and screenshots: the bar window (null once the program quits) and one pin's
    // button (null when there is none).
    QWidget *bar() const { return m_bar.get(); }
    QAbstractButton *button(const QString &itemKey) const;

private:
    void place();

    std::unique_ptr<QWidget> m_bar;
    QHBoxLayout *m_layout = nullptr; // owned by the bar
    Activated m_activated;
    std::map<QString, QPointer<QAbstractButton>> m_buttons;
};

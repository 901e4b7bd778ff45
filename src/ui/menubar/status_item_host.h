#pragma once

#include "core/menubar/pin_decision.h"
#include "ui/menubar/pin_popover_controller.h"

#include <QString>

#include <functional>
#include <optional>

// Where the pins live on the desktop: one item per pinned slot, each showing its title and
// telling when it is clicked. The pin controller drives an item only through this, so the
// tray, the fallback pin bar and the tests' fake are interchangeable.
//
// Items are named by the controller's item key (the folded pin key); a host keeps no pin
// state of its own beyond what it shows.
class StatusItemHost
{
public:
    // A click on the item `itemKey`, with where its popover should hang.
    using Activated = std::function<void(const QString &itemKey, const PopoverAnchor &anchor)>;

    virtual ~StatusItemHost() = default;

    // Set once by the controller, before any item exists.
    virtual void setActivationHandler(Activated handler) = 0;

    // Shows a new item, without a title yet. `glyph` is a SymbolIcon name or none.
    virtual void createItem(const QString &itemKey, const std::optional<QString> &glyph, const QString &toolTip) = 0;
    // Replaces the item's title. Called only when the parts changed.
    virtual void setTitle(const QString &itemKey, const PinDecision::TitleParts &parts) = 0;
    virtual void removeItem(const QString &itemKey) = 0;
};

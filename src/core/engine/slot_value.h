#pragma once

#include "core/models/strip_style.h"

#include <QDateTime>
#include <QString>

#include <optional>

// The displayed value of one weather, social or system slot, as the engine last stored it.
struct SlotValue
{
    QString text{}; // the main text; becomes the line's price text
    QString suffix{}; // drawn after the main text
    QDateTime updatedAt{};
    std::optional<QString> secondary{};
    SlotTintLevel valueLevel = SlotTintLevel::Normal;
    SlotTintLevel secondaryLevel = SlotTintLevel::Normal;

    friend bool operator==(const SlotValue &, const SlotValue &) = default;
};

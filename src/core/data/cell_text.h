#pragma once

#include <QString>

// The two texts of one strip cell: a short tag or main value, and the reading beside it.
struct CellText
{
    QString value{};
    QString secondary{};

    friend bool operator==(const CellText &, const CellText &) = default;
};

/*
 * Gives each side mode its display text; a value outside the enumerators yields an empty string.
 */
#include "core/models/display_options.h"

using namespace Qt::StringLiterals;

QString label(SideMode mode)
{
    switch (mode) {
    case SideMode::News:
        return u"News"_s;
    case SideMode::BreakingNews:
        return u"Breaking news"_s;
    case SideMode::Strip:
        return u"Strip"_s;
    }
    return {};
}

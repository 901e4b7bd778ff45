/*
 * Scans the list in order and stops at the first screen whose safeAreaTop is above 0; an empty
 * list therefore yields `main`, present or not.
 */
#include "core/models/screen_choice.h"

#include <algorithm>

namespace ScreenChoice {

std::optional<ScreenInfo> housedElseMain(const QList<ScreenInfo> &screens, const std::optional<ScreenInfo> &main)
{
    const auto housed =
        std::find_if(screens.cbegin(), screens.cend(), [](const ScreenInfo &screen) { return screen.safeAreaTop > 0; });
    if (housed != screens.cend())
        return *housed;
    return main;
}

} // namespace ScreenChoice

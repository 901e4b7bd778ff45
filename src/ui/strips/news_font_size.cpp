/*
 * Clamps a stored size, handling NaN first because its comparisons are all false and neither bound
 * would apply.
 */
#include "ui/strips/news_font_size.h"

#include "core/models/settings_keys.h"

#include <algorithm>
#include <cmath>

namespace NewsFontSize {

double inEffect(double stored)
{
    if (std::isnan(stored))
        return SettingsKeys::fennerwhiskNewsFontSize().defaultValue();
    return std::clamp(stored, minimum, maximum);
}

} // namespace NewsFontSize

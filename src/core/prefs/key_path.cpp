#include "core/prefs/key_path.h"

#include <algorithm>

namespace Prefs {

bool isValidKeyPath(const QString &name)
{
    if (name.startsWith(u'@'))
        return false;
    // Surrogate halves are above 0x7F too, so any character outside the BMP is rejected as well.
    return std::none_of(name.cbegin(), name.cend(), [](QChar c) { return c == u'.' || c.unicode() > 0x7F; });
}

} // namespace Prefs

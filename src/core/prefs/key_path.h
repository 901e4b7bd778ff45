#pragma once

#include <QString>

namespace Prefs {

// Whether a settings key name can be observed by name: it must not start with "@" (that prefix
// names collection operators) and may hold only ASCII characters other than "." (which separates
// the components of a path). The empty name is allowed.
bool isValidKeyPath(const QString &name);

} // namespace Prefs

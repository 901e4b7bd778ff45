#pragma once

#include <QString>

// Typed text as the search fields and name fields read it.
namespace BlankText {

// The text without blanks at either end: tabs and spaces of every kind (the no-break space
// included). Line breaks are not blanks and stay.
QString trimmed(const QString &text);

} // namespace BlankText

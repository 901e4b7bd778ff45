#pragma once

#include <QString>

// Typed text as the search fields and name fields read it.
namespace BlankText {

// The text without blanks at either end: tabs and spaces of every kind (the no-break space
// included). Line breaks are not blanks and stay.
QString trimmed(const QString &text);

// Typed text as a record keeps it: trimmed, and without the characters that a settings file
// cannot hold (controls other than tab and line breaks, U+FFFE, U+FFFF, unpaired surrogates),
// which a paste can bring along.
QString storable(const QString &text);

} // namespace BlankText

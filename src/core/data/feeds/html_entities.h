#pragma once

#include <QStringView>

#include <optional>

// The named character references of HTML 4 (the set feeds and pages actually use: "nbsp",
// "eacute", "hellip", "rsquo" …), plus "apos" and the upper-case spellings HTML 5 accepts for
// the commonest few. Names are case-sensitive, as in HTML.
namespace HtmlEntities {

// The code point a name (without "&" and ";") stands for, or nothing for an unknown name.
std::optional<char32_t> codePoint(QStringView name);

// A character reference in a text: the character it stands for and how many code units it takes.
struct Reference
{
    char32_t codePoint;
    qsizetype length;
};

// The reference starting at text[at] (an "&"): "&name;" with a name above, "&#digits;" or
// "&#xhex;"; nothing when it is incomplete, names no known entity, or stands for U+0000, a
// surrogate or no code point at all.
std::optional<Reference> referenceAt(QStringView text, qsizetype at);

} // namespace HtmlEntities

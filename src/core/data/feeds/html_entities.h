#pragma once

#include <QStringView>

#include <optional>

// The named character references of HTML 4 (the set feeds and pages actually use: "nbsp",
// "eacute", "hellip", "rsquo" …), plus "apos" and the upper-case spellings HTML 5 accepts for
// the commonest few. Names are case-sensitive, as in HTML.
namespace HtmlEntities {

// The code point a name (without "&" and ";") stands for, or nothing for an unknown name.
std::optional<char32_t> codePoint(QStringView name);

} // namespace HtmlEntities

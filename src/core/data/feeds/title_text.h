#pragma once

#include <QString>
#include <QStringView>

// Reduces the text of a feed item's title element to the one-line headline a reader shows.
namespace TitleText {

enum class Markup : quint8 {
    // Plain text, shown as written.
    Text,
    // HTML source (an Atom title typed "html"): every tag and comment is dropped and the
    // character references are decoded.
    Html,
    // Text that may carry escaped HTML, as RSS titles often do: only the tags of HTML's own
    // elements ("<b>", "</em>", "<br/>" …) and comments are dropped, so text in angle brackets
    // that is no markup ("rates <unchanged>") stays; character references are decoded.
    LooseHtml,
};

// The title as one line: markup reduced as above, every run of white space (line breaks and
// non-breaking spaces included) made one space, and the ends trimmed. An "&" that starts no
// known reference, and a "<" that starts no tag, are kept as written. Block elements ("<p>",
// "<br>", "<li>" …) part the words on either side. What printable() drops is dropped too,
// whether written as such or as a reference.
QString reduce(QStringView text, Markup markup);

// The text without the characters no line of text shows: C0 and C1 controls (those that are
// white space, such as a tab or line break, become one space each), the noncharacters U+FFFE and
// U+FFFF, and halves of surrogate pairs standing alone. Terminal escapes and bells in a feed
// would otherwise reach the screen, and XML could not hold the text again.
QString printable(QStringView text);

} // namespace TitleText

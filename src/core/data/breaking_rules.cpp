#include "core/data/breaking_rules.h"

namespace {

bool isMark(char32_t c)
{
    switch (QChar::category(c)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
        return true;
    default:
        return false;
    }
}

// Nothing that belongs to a word ends just before `index`. Combining marks belong to the
// character before them, so "é" written as "e" and an accent still counts as a letter.
bool boundedBefore(QStringView text, qsizetype index)
{
    qsizetype i = index;
    while (i > 0) {
        char32_t c = text[i - 1].unicode();
        qsizetype width = 1;
        if (text[i - 1].isLowSurrogate() && i >= 2 && text[i - 2].isHighSurrogate()) {
            c = QChar::surrogateToUcs4(text[i - 2], text[i - 1]);
            width = 2;
        }
        i -= width;
        if (!isMark(c))
            return !QChar::isLetterOrNumber(c);
    }
    return true;
}

// Nothing that belongs to a word starts at `index`; a combining mark there would extend the
// word's last character.
bool boundedAfter(QStringView text, qsizetype index)
{
    if (index >= text.size())
        return true;
    char32_t c = text[index].unicode();
    if (text[index].isHighSurrogate() && index + 1 < text.size() && text[index + 1].isLowSurrogate())
        c = QChar::surrogateToUcs4(text[index], text[index + 1]);
    return !isMark(c) && !QChar::isLetterOrNumber(c);
}

} // namespace

bool BreakingRules::containsWholeWord(QStringView word, QStringView text)
{
    // An empty keyword would otherwise be "found" at every position.
    if (word.isEmpty())
        return false;
    qsizetype from = 0;
    while (from <= text.size() - word.size()) {
        const qsizetype at = text.indexOf(word, from);
        if (at < 0)
            return false;
        const qsizetype end = at + word.size();
        if (boundedBefore(text, at) && boundedAfter(text, end))
            return true;
        if (end >= text.size())
            return false;
        from = at + 1;
    }
    return false;
}

bool BreakingRules::isBreaking(const QString &title, bool feedIsBreakingSource, const QStringList &keywords)
{
    if (feedIsBreakingSource)
        return true;
    const QString lowered = title.toLower();
    if (lowered.isEmpty() || keywords.isEmpty())
        return false;
    for (const QString &keyword : keywords) {
        const QString wanted = keyword.trimmed().toLower();
        if (!wanted.isEmpty() && containsWholeWord(wanted, lowered))
            return true;
    }
    return false;
}

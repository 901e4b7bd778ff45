#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

// Which headlines count as breaking news: every headline of a channel marked as a breaking
// source, and any headline that holds one of the user's keywords as a whole word or phrase,
// ignoring case.
namespace BreakingRules {

// The keywords of a new installation, matched as whole words without regard to case.
inline const QStringList &defaultKeywords()
{
    using namespace Qt::StringLiterals;
    static const QStringList keywords{u"BREAKING"_s, u"ALERT"_s, u"JUST IN"_s, u"URGENT"_s, u"DEVELOPING"_s};
    return keywords;
}

// True for a breaking source whatever the rest; otherwise true when a keyword, trimmed and
// lower-cased, is found as a whole word in the lower-cased title. Keywords that are empty or
// only white space match nothing.
bool isBreaking(const QString &title, bool feedIsBreakingSource, const QStringList &keywords);

// Whether word occurs in text with no letter or number directly before or after it (Unicode
// letters and numbers; punctuation, symbols, underscores and white space are boundaries).
// Every occurrence is tried, overlapping ones included. Both texts are compared exactly, so
// callers lower-case and trim them first. An empty word is found nowhere.
bool containsWholeWord(QStringView word, QStringView text);

} // namespace BreakingRules

#pragma once

#include <QStringList>

// Which headlines count as breaking news.
namespace BreakingRules {

// The keywords of a new installation, matched as whole words without regard to case.
inline const QStringList &defaultKeywords()
{
    using namespace Qt::StringLiterals;
    static const QStringList keywords{u"BREAKING"_s, u"ALERT"_s, u"JUST IN"_s, u"URGENT"_s, u"DEVELOPING"_s};
    return keywords;
}

} // namespace BreakingRules

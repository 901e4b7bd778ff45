#include "core/data/blank_text.h"

#include "core/platform/property_list.h"

namespace BlankText {

namespace {

bool isBlank(QChar c)
{
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

} // namespace

QString trimmed(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin);
}

QString storable(const QString &text)
{
    // Dropped characters may have stood between blanks: trim what is left.
    return trimmed(PropertyList::representable(text));
}

} // namespace BlankText

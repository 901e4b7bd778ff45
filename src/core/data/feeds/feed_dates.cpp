#include "core/data/feeds/feed_dates.h"

#include <algorithm>
#include <array>
#include <optional>

namespace {

// A forward-only reader over the date text.
struct Scanner
{
    QStringView text;
    qsizetype pos = 0;

    bool atEnd() const { return pos >= text.size(); }
    char16_t peek() const { return atEnd() ? u'\0' : text[pos].unicode(); }

    bool take(char16_t c)
    {
        if (peek() != c)
            return false;
        ++pos;
        return true;
    }

    // At least one space or tab.
    bool spaces()
    {
        const qsizetype start = pos;
        while (peek() == u' ' || peek() == u'\t')
            ++pos;
        return pos > start;
    }

    // Between minDigits and maxDigits ASCII digits.
    std::optional<int> number(int minDigits, int maxDigits)
    {
        int value = 0;
        int count = 0;
        while (count < maxDigits && peek() >= u'0' && peek() <= u'9') {
            value = value * 10 + (peek() - u'0');
            ++pos;
            ++count;
        }
        if (count < minDigits)
            return std::nullopt;
        return value;
    }

    // Letters only (ASCII), for month, weekday and zone names.
    QStringView word()
    {
        const qsizetype start = pos;
        while ((peek() >= u'a' && peek() <= u'z') || (peek() >= u'A' && peek() <= u'Z'))
            ++pos;
        return text.sliced(start, pos - start);
    }
};

// Whether two ASCII words are equal, ignoring case; cheap enough to try every name.
bool sameWord(QStringView a, QStringView b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if ((a[i].unicode() | 0x20) != (b[i].unicode() | 0x20))
            return false;
    return true;
}

// Index (0-based) of name in names, ignoring ASCII case, or -1. A name matches by its first
// three letters or written out whole ("Jul", "July", "Tuesday"); "Sept" is the one
// four-letter abbreviation feeds use.
template<std::size_t N>
int indexIn(QStringView name, const QStringView (&names)[N])
{
    for (std::size_t i = 0; i < N; ++i) {
        const QStringView full = names[i];
        if (sameWord(name, full.first(3)) || sameWord(name, full))
            return int(i);
    }
    return -1;
}

constexpr QStringView months[] = {u"January", u"February", u"March",     u"April",   u"May",      u"June",
                                  u"July",    u"August",   u"September", u"October", u"November", u"December"};
constexpr QStringView weekdays[] = {u"Monday", u"Tuesday",  u"Wednesday", u"Thursday",
                                    u"Friday", u"Saturday", u"Sunday"};

int monthIndex(QStringView name)
{
    if (sameWord(name, u"Sept"))
        return 8;
    return indexIn(name, months);
}

struct NamedZone
{
    QStringView name;
    int minutes;
};
constexpr std::array<NamedZone, 12> namedZones{{{u"GMT", 0},
                                                {u"UT", 0},
                                                {u"UTC", 0},
                                                {u"Z", 0},
                                                {u"EST", -5 * 60},
                                                {u"EDT", -4 * 60},
                                                {u"CST", -6 * 60},
                                                {u"CDT", -5 * 60},
                                                {u"MST", -7 * 60},
                                                {u"MDT", -6 * 60},
                                                {u"PST", -8 * 60},
                                                {u"PDT", -7 * 60}}};

bool isLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int daysInMonth(int year, int month)
{
    static constexpr std::array<int, 12> days{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeapYear(year) ? 29 : days[std::size_t(month - 1)];
}

// Days from 1970-01-01 to the given civil date (proleptic Gregorian).
qint64 daysFromCivil(int year, int month, int day)
{
    const int y = year - (month <= 2 ? 1 : 0);
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yearOfEra = y - era * 400;
    const int dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return qint64(era) * 146097 + dayOfEra - 719468;
}

struct Fields
{
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, millisecond = 0;
    int offsetMinutes = 0; // local time minus UTC
};

std::optional<qint64> toMsecs(const Fields &f)
{
    if (f.year < 1 || f.month < 1 || f.month > 12 || f.day < 1 || f.day > daysInMonth(f.year, f.month))
        return std::nullopt;
    if (f.hour > 23 || f.minute > 59 || f.second > 59)
        return std::nullopt;
    const qint64 seconds = daysFromCivil(f.year, f.month, f.day) * 86400 + f.hour * 3600 + f.minute * 60 + f.second -
        qint64(f.offsetMinutes) * 60;
    return seconds * 1000 + f.millisecond;
}

// "+hhmm", "+hh:mm" or "+hh" (the last in ISO 8601 only), or the same with "-".
std::optional<int> numericOffset(Scanner &s, bool hoursAlone)
{
    const char16_t sign = s.peek();
    if (sign != u'+' && sign != u'-')
        return std::nullopt;
    ++s.pos;
    const auto hours = s.number(2, 2);
    if (!hours)
        return std::nullopt;
    std::optional<int> minutes = 0;
    if (s.take(u':') || (s.peek() >= u'0' && s.peek() <= u'9'))
        minutes = s.number(2, 2);
    else if (!hoursAlone)
        return std::nullopt;
    if (!minutes || *hours > 23 || *minutes > 59)
        return std::nullopt;
    const int total = *hours * 60 + *minutes;
    return sign == u'-' ? -total : total;
}

// "H:mm" with optional ":ss", each part of one or two digits (two each when strict).
bool timeOfDay(Scanner &s, Fields &f, bool strict)
{
    const int least = strict ? 2 : 1;
    const auto hour = s.number(least, 2);
    if (!hour || !s.take(u':'))
        return false;
    const auto minute = s.number(least, 2);
    if (!minute)
        return false;
    f.hour = *hour;
    f.minute = *minute;
    if (s.take(u':')) {
        const auto second = s.number(least, 2);
        if (!second)
            return false;
        f.second = *second;
    }
    return true;
}

// RFC 822 and its successors, as feeds write them:
// "[Weekday[,]] d Month yy[yy] H:mm[:ss] [zone] [(comment)]". Without a zone the time is UTC.
std::optional<qint64> readRfc822(QStringView text)
{
    Scanner s{text};
    Fields f;
    if (s.peek() < u'0' || s.peek() > u'9') {
        if (indexIn(s.word(), weekdays) < 0)
            return std::nullopt;
        s.take(u',');
        if (!s.spaces())
            return std::nullopt;
    }
    const auto day = s.number(1, 2);
    if (!day || !s.spaces())
        return std::nullopt;
    const int month = monthIndex(s.word());
    if (month < 0 || !s.spaces())
        return std::nullopt;
    const qsizetype yearStart = s.pos;
    const auto year = s.number(2, 4);
    const qsizetype yearDigits = s.pos - yearStart;
    if (!year || yearDigits == 3 || !s.spaces() || !timeOfDay(s, f, false))
        return std::nullopt;
    // Two-digit years as RFC 2822 reads them: 00–49 this century, 50–99 the last.
    f.year = yearDigits == 2 ? *year + (*year < 50 ? 2000 : 1900) : *year;
    f.month = month + 1;
    f.day = *day;

    const bool spaced = s.spaces();
    if (spaced && (s.peek() == u'+' || s.peek() == u'-')) {
        const auto offset = numericOffset(s, false);
        if (!offset)
            return std::nullopt;
        f.offsetMinutes = *offset;
    } else if (spaced && s.peek() != u'(' && !s.atEnd()) {
        const QStringView name = s.word();
        const auto zone = std::find_if(namedZones.begin(), namedZones.end(),
                                       [name](const NamedZone &z) { return sameWord(name, z.name); });
        if (name.isEmpty() || zone == namedZones.end())
            return std::nullopt;
        f.offsetMinutes = zone->minutes;
    }
    // A trailing comment, such as "(UTC)", says nothing the zone did not.
    s.spaces();
    if (s.take(u'(')) {
        const qsizetype close = text.indexOf(u')', s.pos);
        if (close < 0)
            return std::nullopt;
        s.pos = close + 1;
        s.spaces();
    }
    if (!s.atEnd())
        return std::nullopt;
    return toMsecs(f);
}

// ISO 8601 as feeds write it: "yyyy-MM-dd", alone (midnight) or followed by "T", "t" or a
// space and "HH:mm[:ss[.fff…]]", then optionally a space and "Z", "z", "±hh:mm", "±hhmm" or
// "±hh". Without a zone the time is UTC.
std::optional<qint64> readIso8601(QStringView text)
{
    Scanner s{text};
    Fields f;
    const auto year = s.number(4, 4);
    if (!year || !s.take(u'-'))
        return std::nullopt;
    const auto month = s.number(2, 2);
    if (!month || !s.take(u'-'))
        return std::nullopt;
    const auto day = s.number(2, 2);
    if (!day)
        return std::nullopt;
    f.year = *year;
    f.month = *month;
    f.day = *day;
    if (s.atEnd())
        return toMsecs(f);
    if (!s.take(u'T') && !s.take(u't') && !s.take(u' '))
        return std::nullopt;
    if (!timeOfDay(s, f, true))
        return std::nullopt;

    if (s.take(u'.')) {
        // Milliseconds from the first three digits; further digits are read and dropped.
        int digits = 0;
        int scale = 100;
        while (s.peek() >= u'0' && s.peek() <= u'9') {
            f.millisecond += (s.peek() - u'0') * scale;
            scale /= 10;
            ++digits;
            ++s.pos;
        }
        if (digits == 0)
            return std::nullopt;
    }

    s.take(u' ');
    if (s.take(u'Z') || s.take(u'z')) {
        // UTC
    } else if (!s.atEnd()) {
        const auto offset = numericOffset(s, true);
        if (!offset)
            return std::nullopt;
        f.offsetMinutes = *offset;
    }
    if (!s.atEnd())
        return std::nullopt;
    return toMsecs(f);
}

} // namespace

qint64 FeedDates::parseMsecs(QStringView text)
{
    const QStringView trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return 0;
    if (const auto msecs = readRfc822(trimmed))
        return *msecs;
    return readIso8601(trimmed).value_or(0);
}

QDateTime FeedDates::parse(QStringView text)
{
    return QDateTime::fromMSecsSinceEpoch(parseMsecs(text), Qt::UTC);
}

QDateTime FeedDates::epoch()
{
    return QDateTime::fromMSecsSinceEpoch(0, Qt::UTC);
}

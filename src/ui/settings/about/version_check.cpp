/*
 * Fetches a small JSON file over HTTP and decides whether the version it names is later than the
 * running one. A check enters Checking, fetches in a coroutine and hands the body to finish, which
 * parses it, compares and sets the final state. State changes go through setState, which keeps the
 * stored version, the state and the signal in step. Versions are compared as lists of whole
 * numbers cut from the dotted text.
 */
#include "ui/settings/about/version_check.h"

#include "core/data/http.h"
#include "ui/app/support_links.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>

#include <limits>

using namespace Qt::StringLiterals;

namespace {

// A piece as a whole decimal number: an optional sign and at least one ASCII digit, nothing
// else, within 64 bits; anything else counts as 0 ("0-beta", "2b", "rc1", " 5").
qint64 pieceNumber(QStringView piece)
{
    bool negative = false;
    if (!piece.isEmpty() && (piece.front() == u'+' || piece.front() == u'-')) {
        negative = piece.front() == u'-';
        piece = piece.mid(1);
    }
    if (piece.isEmpty())
        return 0;
    // Accumulated as a negative number so that the lowest 64-bit value fits too.
    qint64 value = 0;
    for (const QChar c : piece) {
        if (c < u'0' || c > u'9')
            return 0;
        const int digit = c.unicode() - u'0';
        // Tested before multiplying, since signed overflow is undefined. With -922337203685477580
        // so far, a digit 8 passes and gives exactly the lowest value, while a 9 moves the limit
        // to -922337203685477579 and the piece counts as 0.
        if (value < (std::numeric_limits<qint64>::min() + digit) / 10)
            return 0;
        value = value * 10 - digit;
    }
    if (negative)
        return value;
    // 9223372036854775808 without a minus has no positive 64-bit form, and negating the lowest
    // value would overflow.
    return value == std::numeric_limits<qint64>::min() ? 0 : -value;
}

QList<qint64> pieces(const QString &version)
{
    QList<qint64> numbers;
    for (const QStringView piece : QStringView(version).split(u'.', Qt::SkipEmptyParts))
        numbers << pieceNumber(piece);
    return numbers;
}

} // namespace

VersionCheck::VersionCheck(QUrl siteBase, QString runningVersion, QObject *parent)
    : QObject(parent), m_siteBase(std::move(siteBase)), m_running(std::move(runningVersion))
{ }

VersionCheck::~VersionCheck() = default;

QUrl VersionCheck::defaultSiteBase()
{
    return QUrl(QString::fromLatin1(SupportLinks::siteBase));
}

QString VersionCheck::defaultRunningVersion()
{
    return QStringLiteral(FENNERWHISK_VERSION);
}

std::optional<QUrl> VersionCheck::versionFileUrl() const
{
    if (!m_siteBase.isValid() || m_siteBase.host().isEmpty())
        return std::nullopt;
    QUrl url = m_siteBase;
    // Replaces the whole path of the base instead of appending to it, so a path in the base is
    // lost.
    url.setPath(u"/fennerwhisk/version.json"_s);
    return url;
}

std::optional<QUrl> VersionCheck::productPageUrl() const
{
    if (!m_siteBase.isValid() || m_siteBase.host().isEmpty())
        return std::nullopt;
    QUrl url = m_siteBase;
    url.setPath(u"/fennerwhisk"_s);
    return url;
}

void VersionCheck::checkIfIdle()
{
    if (m_state == State::Idle)
        check();
}

void VersionCheck::check()
{
    if (m_state == State::Checking)
        return;
    // Also clears the published version, as setState's second argument defaults to empty.
    // Listeners hear Checking even when Failed follows at once.
    setState(State::Checking);
    const std::optional<QUrl> url = versionFileUrl();
    if (!url) {
        setState(State::Failed);
        return;
    }
    // A plain GET: no User-Agent of our own, no cache, the usual 10 s.
    Http::Request request;
    request.url = *url;
    request.maxBodyBytes = maxBodyBytes;
    // The lambda captures nothing: its parameters live in the coroutine's frame, while captures
    // would die with the temporary lambda before the reply arrives.
    [](QPointer<VersionCheck> self, Http::Request get) -> QCoro::Task<void> {
        const std::optional<Http::Response> response = co_await Http::fetch(std::move(get));
        if (self)
            self->finish(Http::bodyOf(response));
    }(QPointer(this), std::move(request));
}

void VersionCheck::finish(const std::optional<QByteArray> &body)
{
    // The status code is not judged: an error page simply fails to parse.
    const std::optional<QString> published = body ? parseVersionFile(*body) : std::nullopt;
    if (!published)
        setState(State::Failed);
    else
        setState(isNewer(*published, m_running) ? State::Available : State::UpToDate, *published);
}

void VersionCheck::setState(State state, const QString &published)
{
    // Both fields are written before the signal, so a slot that reads the object sees the new
    // version and state together.
    m_published = published;
    m_state = state;
    Q_EMIT stateChanged(state);
}

bool VersionCheck::isNewer(const QString &a, const QString &b)
{
    const QList<qint64> left = pieces(a);
    const QList<qint64> right = pieces(b);
    // "1.10" against "1.9.3" is decided at the second piece, 10 over 9; "1.5" against "1.5.0" runs
    // to the end as equal.
    for (qsizetype i = 0; i < std::max(left.size(), right.size()); ++i) {
        const qint64 x = i < left.size() ? left[i] : 0;
        const qint64 y = i < right.size() ? right[i] : 0;
        if (x != y)
            return x > y;
    }
    return false;
}

std::optional<QString> VersionCheck::parseVersionFile(const QByteArray &body)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonValue version = document.object().value(u"version"_s);
    if (!version.isString())
        return std::nullopt;
    return version.toString();
}

#include "ui/settings/news/news_lane_model.h"

#include "core/data/blank_text.h"
#include "core/data/feeds/feed_discovery.h"
#include "core/data/feeds/feed_page_fetch.h"
#include "core/models/settings_keys.h"
#include "core/prefs/observation.h"
#include "core/services/bridge_files.h"

#include <QPointer>

#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

QString notAnAddressText()
{
    return u"That doesn't look like a website or feed address."_s;
}

QString alreadyAddedText()
{
    return u"That source is already added."_s;
}

QString unreachableText()
{
    return u"Couldn't reach that address; added it anyway."_s;
}

QString noFeedText()
{
    return u"No feed found on that page. Try the direct feed address."_s;
}

// Addresses are compared as stored: whole texts, letter case and trailing "/" included.
QString addressText(const QUrl &url)
{
    return url.toString(QUrl::FullyEncoded);
}

bool containsAddress(const QList<NewsFeed> &feeds, const QString &address)
{
    return std::any_of(feeds.cbegin(), feeds.cend(), [&](const NewsFeed &feed) { return feed.url == address; });
}

// Where a fetched address leads: the channel's address and the name its page suggests, or the
// message that ends the add.
struct Resolution
{
    std::optional<QString> error;
    QUrl feedUrl;
    std::optional<QString> discoveredName;
    bool unreachable = false;
};

// `typedText` is the address as the user wrote it, for the letters' case of a name taken from it.
Resolution resolve(const FeedPage &page, const QUrl &typed, QStringView typedText)
{
    if (!page.reached)
        return {std::nullopt, typed, std::nullopt, true};
    if (page.status < 200 || page.status > 399)
        return {u"That address returned an error (%1)."_s.arg(page.status), {}, std::nullopt, false};

    const QString text = FeedDiscovery::pageText(page.body.left(NewsLaneModel::pageBytes));
    if (FeedDiscovery::looksLikeFeed(text))
        return {std::nullopt, typed, std::nullopt, false};

    const QUrl base = page.finalUrl.isValid() && !page.finalUrl.isEmpty() ? page.finalUrl : typed;
    const QList<QUrl> announced = FeedDiscovery::feedURLs(text, base);
    if (announced.isEmpty())
        return {noFeedText(), {}, std::nullopt, false};
    const QUrl &feed = announced.first();
    return {std::nullopt, feed, FeedDiscovery::siteName(FeedDiscovery::pageTitle(text), feed, typedText), false};
}

QCoro::Task<FeedPage> fetchLive(QUrl url)
{
    const std::optional<Http::Response> response = co_await FeedPageFetch::fetch(std::move(url));
    if (!response)
        co_return FeedPage{};
    co_return FeedPage{true, response->status, response->url, response->body};
}

} // namespace

NewsLaneServices NewsLaneServices::live()
{
    return {&fetchLive, [] { (void)BridgeConfig().write(); }};
}

// Everything an add needs once its fetch returns. The running add holds it, so the channel is
// still appended when the section has closed meanwhile; the section's own state is only
// touched while `model` lives.
struct NewsLaneModel::Pending
{
    Prefs::Key<QList<NewsFeed>> feedsKey;
    bool writesBridge = false;
    NewsLaneServices services;
    QPointer<NewsLaneModel> model;
    QString name; // the name field as last typed
    QString typedAddress; // the address field when the add began

    void finish(const FeedPage &page, const QUrl &typed);
    void end(std::optional<QString> message);
};

void NewsLaneModel::Pending::end(std::optional<QString> message)
{
    NewsLaneModel *const section = model;
    if (!section)
        return;
    section->m_addError = std::move(message);
    section->m_resolving = false;
    if (section->m_pending.get() == this)
        section->m_pending.reset();
    Q_EMIT section->addStateChanged();
}

void NewsLaneModel::Pending::finish(const FeedPage &page, const QUrl &typed)
{
    const Resolution resolution = resolve(page, typed, typedAddress);
    if (resolution.error) {
        end(resolution.error);
        return;
    }
    std::optional<QString> message;
    if (resolution.unreachable) {
        message = unreachableText();
        if (model) {
            model->m_addError = message;
            Q_EMIT model->addStateChanged();
        }
    }

    // The list may have changed while the fetch ran: read it afresh.
    QList<NewsFeed> feeds = feedsKey.value();
    const QString address = addressText(resolution.feedUrl);
    if (containsAddress(feeds, address)) {
        end(alreadyAddedText());
        return;
    }
    // A typed name, else the page's own: either may hold what a settings file cannot.
    QString channelName = BlankText::storable(name);
    if (channelName.isEmpty())
        channelName = BlankText::storable(
            resolution.discoveredName.value_or(FeedDiscovery::nameFromHost(resolution.feedUrl, typedAddress)));
    feeds.append(NewsFeed{channelName, address, false});
    feedsKey.setValue(feeds);

    if (model) {
        model->m_newName.clear();
        model->m_newUrl.clear();
    }
    if (writesBridge && services.writeBridge)
        services.writeBridge();
    end(std::move(message));
}

NewsLaneModel::NewsLaneModel(Prefs::Key<QList<NewsFeed>> feedsKey, bool writesBridge, NewsLaneServices services,
                             QObject *parent)
    : QObject(parent), m_feedsKey(std::move(feedsKey)), m_writesBridge(writesBridge), m_services(std::move(services))
{
    // The hidden names live beside the lane's list, in the same settings suite. This handle
    // only observes: it registers no default there.
    const Prefs::Key<QStringList> hidden(SettingsKeys::fennerwhiskHiddenNewsSources().name(), m_feedsKey.suite(), false,
                                         [] { return QStringList(); });
    m_observations.append(Prefs::observe({&m_feedsKey, &hidden}, {}, [this] { Q_EMIT feedsChanged(); }));
}

NewsLaneModel::~NewsLaneModel() = default;

QList<NewsFeed> NewsLaneModel::feeds() const
{
    return m_feedsKey.value();
}

QStringList NewsLaneModel::hiddenSources() const
{
    return Prefs::value(m_feedsKey.suite(), SettingsKeys::fennerwhiskHiddenNewsSources());
}

QString NewsLaneModel::countText() const
{
    return u"%1/%2"_s.arg(feeds().size()).arg(NEWS_FEEDS_HARD_CAP);
}

bool NewsLaneModel::showsAddArea() const
{
    return feeds().size() < NEWS_FEEDS_HARD_CAP;
}

QString NewsLaneModel::limitText()
{
    return u"Maximum of %1 sources reached — remove one to add another."_s.arg(NEWS_FEEDS_HARD_CAP);
}

bool NewsLaneModel::isHidden(const NewsFeed &feed) const
{
    return hiddenSources().contains(feed.name);
}

void NewsLaneModel::toggleHidden(const NewsFeed &feed)
{
    QStringList hidden = hiddenSources();
    const qsizetype at = hidden.indexOf(feed.name);
    if (at >= 0)
        hidden.removeAt(at);
    else
        hidden.append(feed.name);
    Prefs::setValue(m_feedsKey.suite(), SettingsKeys::fennerwhiskHiddenNewsSources(), hidden);
}

void NewsLaneModel::remove(const NewsFeed &feed)
{
    QList<NewsFeed> list = feeds();
    list.removeIf([&](const NewsFeed &each) { return each.url == feed.url; });
    m_feedsKey.setValue(list);

    // Hidden marks go by name, so a channel of that name in the other lane shows again too.
    // Stored even when no mark was removed.
    QStringList hidden = hiddenSources();
    hidden.removeAll(feed.name);
    Prefs::setValue(m_feedsKey.suite(), SettingsKeys::fennerwhiskHiddenNewsSources(), hidden);

    if (m_writesBridge && m_services.writeBridge)
        m_services.writeBridge();
}

bool NewsLaneModel::isBreaking(int index) const
{
    const QList<NewsFeed> list = feeds();
    return index >= 0 && index < list.size() && list[index].isBreakingSource;
}

void NewsLaneModel::setBreaking(int index, bool breaking)
{
    QList<NewsFeed> list = feeds();
    if (index < 0 || index >= list.size())
        return;
    list[index].isBreakingSource = breaking;
    // A flag alone never rewrites the companion's file.
    m_feedsKey.setValue(list);
}

void NewsLaneModel::resetToDefaults()
{
    m_feedsKey.setValue(DEFAULT_NEWS_FEEDS());
    if (m_writesBridge && m_services.writeBridge)
        m_services.writeBridge();
}

void NewsLaneModel::setNewName(const QString &name)
{
    if (name == m_newName)
        return;
    m_newName = name;
    if (m_pending)
        m_pending->name = name;
    Q_EMIT addStateChanged();
}

void NewsLaneModel::setNewUrl(const QString &url)
{
    if (url == m_newUrl)
        return;
    m_newUrl = url;
    Q_EMIT addStateChanged();
}

bool NewsLaneModel::canPressAdd() const
{
    return !BlankText::trimmed(m_newUrl).isEmpty();
}

void NewsLaneModel::add()
{
    // The address field is locked while an add runs: one fetch at a time.
    if (m_resolving)
        return;
    const std::optional<QUrl> url = FeedDiscovery::normalise(m_newUrl);
    if (!url) {
        m_addError = notAnAddressText();
        Q_EMIT addStateChanged();
        return;
    }
    const QList<NewsFeed> list = feeds();
    if (containsAddress(list, addressText(*url))) {
        m_addError = alreadyAddedText();
        Q_EMIT addStateChanged();
        return;
    }
    if (list.size() >= NEWS_FEEDS_HARD_CAP)
        return;

    m_addError.reset();
    m_resolving = true;
    m_pending = std::make_shared<Pending>(Pending{m_feedsKey, m_writesBridge, m_services, this, m_newName, m_newUrl});
    Q_EMIT addStateChanged();
    resolveAndAdd(m_pending, *url);
}

QCoro::Task<> NewsLaneModel::resolveAndAdd(std::shared_ptr<Pending> pending, QUrl url)
{
    // From the first suspension on this model may be gone; only `pending` is used after it.
    const FeedPage page = co_await pending->services.fetchPage(url);
    pending->finish(page, url);
}

QString NewsLaneModel::namePlaceholder()
{
    return u"Name (e.g. Bloomberg)"_s;
}

QString NewsLaneModel::urlPlaceholder()
{
    return u"example.com or a feed URL"_s;
}

QString NewsLaneModel::showHelp(bool hidden)
{
    return hidden ? u"Hidden — click to show this channel again"_s : u"Showing — click to hide this channel for now"_s;
}

QString NewsLaneModel::hideAccessibleName(const NewsFeed &feed, bool hidden)
{
    return (hidden ? u"Show "_s : u"Hide "_s) + feed.name;
}

QString NewsLaneModel::breakingText()
{
    return u"Treat everything from this channel as breaking"_s;
}

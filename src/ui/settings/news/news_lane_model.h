#pragma once

#include "core/models/news_feed.h"
#include "core/prefs/key.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace Prefs {
class Observation;
}

// The first bytes of a page fetched to add a channel, or why there are none.
struct FeedPage
{
    bool reached = false; // false: no reply at all (no connection, timeout, refused certificate …)
    int status = 0; // the HTTP status
    QUrl finalUrl; // the address after redirects
    QByteArray body; // at most the first 262,144 bytes

    friend bool operator==(const FeedPage &, const FeedPage &) = default;
};

// What a news lane's channel editor reaches outside the settings store.
struct NewsLaneServices
{
    // GET of a typed address for discovery: 12 s timeout, our User-Agent, reading stops after
    // 262,144 bytes, redirects followed but never from https to http.
    std::function<QCoro::Task<FeedPage>(QUrl url)> fetchPage;
    // Rewrites the companion's "notch-config.json" from the stored settings.
    std::function<void()> writeBridge;

    static NewsLaneServices live();
};

// The channel list of one news lane, without widgets: its rows, hiding (shared by both lanes,
// by channel name), the breaking flag, removal, the reset to the default channels and the add
// area, which checks a typed address, fetches it once, finds the feed of an ordinary page and
// names the channel. The list is read from and written to `feedsKey` whole, every time.
//
// An add whose fetch is still running when the section closes still appends its channel (with
// the name typed by then); only its view state goes with the section.
class NewsLaneModel : public QObject
{
    Q_OBJECT

public:
    static constexpr qsizetype pageBytes = 262'144;

    NewsLaneModel(Prefs::Key<QList<NewsFeed>> feedsKey, bool writesBridge,
                  NewsLaneServices services = NewsLaneServices::live(), QObject *parent = nullptr);
    ~NewsLaneModel() override;

    QList<NewsFeed> feeds() const;
    QStringList hiddenSources() const;

    QString countText() const; // "9/20"
    bool showsAddArea() const; // below the cap
    static QString limitText(); // "Maximum of 20 sources reached — remove one to add another."

    bool isHidden(const NewsFeed &feed) const; // its name is in the hidden list
    void toggleHidden(const NewsFeed &feed);
    void remove(const NewsFeed &feed);
    bool isBreaking(int index) const;
    void setBreaking(int index, bool breaking);
    void resetToDefaults();

    const QString &newName() const { return m_newName; }
    void setNewName(const QString &name);
    const QString &newUrl() const { return m_newUrl; }
    void setNewUrl(const QString &url);
    bool canPressAdd() const; // the trimmed address is not empty
    bool resolving() const { return m_resolving; }
    const std::optional<QString> &addError() const { return m_addError; }
    // The "Add" button and Return in the address field.
    void add();

    static QString namePlaceholder(); // "Name (e.g. Bloomberg)"
    static QString urlPlaceholder(); // "<example domain> or a feed URL"
    static QString showHelp(bool hidden);
    static QString hideAccessibleName(const NewsFeed &feed, bool hidden); // "Hide …", "Show …"
    static QString breakingText(); // "Treat everything from this channel as breaking"

Q_SIGNALS:
    void feedsChanged(); // the lane's list or the hidden names, here or elsewhere
    void addStateChanged(); // the fields, resolving or the message

private:
    struct Pending; // what an add needs once its fetch returns
    QCoro::Task<> resolveAndAdd(std::shared_ptr<Pending> pending, QUrl url);

    Prefs::Key<QList<NewsFeed>> m_feedsKey;
    bool m_writesBridge;
    NewsLaneServices m_services;
    QList<std::shared_ptr<Prefs::Observation>> m_observations;
    std::shared_ptr<Pending> m_pending; // shared with a running add
    QString m_newName;
    QString m_newUrl;
    bool m_resolving = false;
    std::optional<QString> m_addError;
};

/*
 * Shows the headlines in a NewsList, or a loading dot in its place, and links the list with
 * settings, focus requests and the browser. News and settings both end in rebuild(), which chooses
 * the rows and records in m_shown which headline each one stands for. updateMode() picks dot or
 * list from the news and the panel's visibility, and acts on the moment either one appears. When
 * the list appears, the remembered position is restored before a waiting focus request is applied,
 * so the request has the last word.
 */
#include "ui/panel/news_panel.h"

#include "core/data/link_policy.h"
#include "core/models/settings_keys.h"
#include "core/platform/clock.h"
#include "core/prefs/key.h"
#include "core/prefs/observation.h"
#include "ui/components/ping_pong_loader.h"
#include "ui/panel/news_list.h"

#include <QDesktopServices>
#include <QPainter>

#include <algorithm>

namespace {

constexpr double loaderWidthShare = 0.6;
constexpr double loaderMaxWidth = 180;
constexpr double loaderDot = 8;
constexpr double loaderPeriod = 0.7;

void openInBrowser(const QUrl &url)
{
    QDesktopServices::openUrl(url);
}

} // namespace

NewsPanel::Settings NewsPanel::Settings::read()
{
    using namespace SettingsKeys;
    Settings settings;
    settings.newsCount = Prefs::value(fennerwhiskNewsListCount());
    settings.hiddenSources = Prefs::value(fennerwhiskHiddenNewsSources());
    settings.fontFamily = Prefs::value(fennerwhiskFontFamily());
    return settings;
}

NewsPanel::NewsPanel(const StripContext &context, NewsFocus &focus, std::optional<int> *scrollMemory, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_focus(&focus)
    , m_scrollMemory(scrollMemory)
    , m_openLink(openInBrowser)
    , m_settings(Settings::read())
    , m_list(new NewsList(context, this))
    , m_loaderFrames(context.frames.request(FrameDriver::Kind::Animation))
{
    m_list->setObjectName(QStringLiteral("newsList"));
    m_list->hide();
    connect(m_list, &NewsList::scrolledTo, this, &NewsPanel::setLive);
    connect(m_list, &NewsList::rowClicked, this, &NewsPanel::openRow);
    connect(&focus, &NewsFocus::requestChanged, this, [this] {
        // A request made while the loading dot shows waits for the list to appear.
        if (m_listShown && m_focus)
            applyFocus(m_focus->request());
    });

    using namespace SettingsKeys;
    // Settings may be written from inside another observer's callback: act afterwards, from
    // the event loop, and not at all once this panel is gone.
    m_settingsObservation =
        Prefs::observe({&fennerwhiskNewsListCount(), &fennerwhiskHiddenNewsSources(), &fennerwhiskFontFamily()}, {},
                       [this] { QMetaObject::invokeMethod(this, &NewsPanel::readSettings, Qt::QueuedConnection); });
    rebuild();
    // The panel isn't visible during construction, so this settles only the list's own visibility;
    // showEvent() calls it again to start the dot or restore the position.
    updateMode();
}

NewsPanel::~NewsPanel() = default;

void NewsPanel::setNews(const NewsSnapshot &news)
{
    // Most engine ticks bring the same headlines: nothing to do then.
    if (news == m_news)
        return;
    m_news = news;
    // The rows must be in place before updateMode(), which may centre and flash one of them
    // straight away.
    rebuild();
    updateMode();
}

void NewsPanel::setLinkOpener(std::function<void(const QUrl &)> opener)
{
    m_openLink = std::move(opener);
}

void NewsPanel::readSettings()
{
    // Several queued calls may follow one another; the first takes in all current values and the
    // later ones find nothing changed.
    const Settings settings = Settings::read();
    if (settings == m_settings)
        return;
    const Settings old = std::exchange(m_settings, settings);
    if (settings.fontFamily != old.fontFamily)
        m_list->reloadFonts();
    // No updateMode() is needed here, since the choice between dot and list depends on the news
    // and not on these settings.
    if (settings.newsCount != old.newsCount || settings.hiddenSources != old.hiddenSources)
        rebuild();
}

void NewsPanel::rebuild()
{
    // Maps row positions to headline indices: if it holds 0, 2, 3, then row 1 shows headline 2.
    m_shown = NewsPanelRules::shownIndices(m_news, m_settings.newsCount, m_settings.hiddenSources);
    QList<NewsList::Item> items;
    items.reserve(m_shown.size());
    for (const int index : std::as_const(m_shown)) {
        NewsList::Item item{NewsPanelRules::row(m_news, index), false};
        // Only web links are offered: a feed may carry any address, and one for a local file
        // or program must never reach the desktop's opener.
        item.arrow = LinkPolicy::openable(item.values.link).has_value();
        items.append(std::move(item));
    }
    m_list->setItems(items);
}

void NewsPanel::updateMode()
{
    const bool loader = NewsPanelRules::showsLoader(m_news);
    m_list->setVisible(!loader);

    const bool loaderShown = isVisible() && loader;
    // Only the change from hidden to shown sets the start time; further calls while the dot is up
    // leave its sweep running.
    if (loaderShown && !m_loaderShown)
        m_loaderStart = m_context.wall.monotonicNow(); // the dot starts its sweep at the leading end
    m_loaderShown = loaderShown;
    m_loaderFrames.setActive(loaderShown);
    // Connected just while the dot shows, and only once, so a hidden panel or one with a list
    // isn't repainted on each frame.
    if (loaderShown && !m_loaderFrameConnection)
        m_loaderFrameConnection = connect(&m_context.frames, &FrameDriver::frame, this, qOverload<>(&QWidget::update));
    else if (!loaderShown && m_loaderFrameConnection)
        disconnect(std::exchange(m_loaderFrameConnection, {}));

    const bool listShown = isVisible() && !loader;
    const bool appeared = listShown && !m_listShown;
    // Stored before listAppeared() runs, so later calls in the same state don't scroll the list
    // back again.
    m_listShown = listShown;
    if (appeared)
        listAppeared();
    update();
}

void NewsPanel::listAppeared()
{
    // Back to where the list stood when the panel last closed; then a click in a strip that
    // opened the panel is honoured at once.
    if (m_scrollMemory && *m_scrollMemory)
        m_list->centreOn(**m_scrollMemory);
    if (m_focus)
        applyFocus(m_focus->request());
}

void NewsPanel::applyFocus(const std::optional<NewsFocus::Request> &request)
{
    if (!request)
        return;
    // The request names a headline by index; m_shown lets the tracker answer with a row position.
    // Without one, neither the list nor the memory changes.
    const std::optional<int> position = m_focusTracker.take(request->masterIndex, request->token, m_shown);
    if (!position)
        return;
    // Recorded by hand because centreOn() counts as the list's own scrolling and emits no
    // scrolledTo().
    setLive(*position);
    m_list->centreOn(*position);
    m_list->flash(*position);
}

void NewsPanel::setLive(int position)
{
    if (m_scrollMemory)
        *m_scrollMemory = position;
}

void NewsPanel::openRow(int position)
{
    if (position < 0 || position >= m_list->items().size())
        return;
    // The same check that decides the arrow, so clicking a row without an arrow opens nothing.
    const std::optional<QUrl> url = LinkPolicy::openable(m_list->items()[position].values.link);
    if (url && m_openLink)
        m_openLink(*url);
}

void NewsPanel::paintEvent(QPaintEvent *)
{
    if (!NewsPanelRules::showsLoader(m_news))
        return;
    PingPongLoader loader;
    loader.dotSize = loaderDot;
    loader.color = Qt::white;
    loader.period = loaderPeriod;
    loader.reduceMotion = m_context.isMotionReduced();
    // A panel 200 wide gets a track of 120 starting at 40; one 400 wide would get 240, is held to
    // 180 and starts at 110.
    const double trackWidth = std::min(width() * loaderWidthShare, loaderMaxWidth);
    const QRectF track((width() - trackWidth) / 2.0, 0, trackWidth, height());
    const double elapsed = double((m_context.wall.monotonicNow() - m_loaderStart).count()) / 1000.0;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    loader.paint(painter, track, elapsed);
}

void NewsPanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // No layout manages the list, so it's fitted by hand; a new width makes it wrap its titles
    // again.
    m_list->setGeometry(rect());
}

void NewsPanel::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    updateMode();
}

void NewsPanel::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Once isVisible() is false this stops the loader's frames and clears m_listShown, so the next
    // opening counts as a new appearance.
    updateMode();
}

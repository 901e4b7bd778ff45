#pragma once

#include "core/engine/news_snapshot.h"
#include "core/panel/news_panel_rules.h"
#include "ui/strips/frame_driver.h"
#include "ui/strips/news_focus.h"
#include "ui/strips/strip_component.h"

#include <QMetaObject>
#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class NewsList;
namespace Prefs {
class Observation;
} // namespace Prefs

// The news half of the drop-down panel: the engine's merged headlines minus hidden sources, up
// to the chosen number of rows, or a loading animation while there are none. A click opens the
// headline's link in the browser (web links only); a click on a headline in a strip scrolls the
// list to it and flashes it.
class NewsPanel : public QWidget
{
    Q_OBJECT
public:
    // `scrollMemory` (owned by the host, outliving the panel) holds the row position the list
    // last showed; `focus` outlives the panel.
    NewsPanel(const StripContext &context, NewsFocus &focus, std::optional<int> *scrollMemory,
              QWidget *parent = nullptr);
    ~NewsPanel() override;

    void setNews(const NewsSnapshot &news);

    // How links are opened; the desktop's browser by default. Tests put a recorder here.
    void setLinkOpener(std::function<void(const QUrl &)> opener);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    struct Settings
    {
        qint64 newsCount = 8;
        QStringList hiddenSources;
        qint64 fontFamily = 4;

        static Settings read();
        friend bool operator==(const Settings &, const Settings &) = default;
    };

    void readSettings();
    void rebuild();
    // Switches between the loading dot and the list, and notices the list coming into view.
    void updateMode();
    void listAppeared();
    void applyFocus(const std::optional<NewsFocus::Request> &request);
    // The list now stands at row `position`: remembered for the next opening.
    void setLive(int position);
    void openRow(int position);

    StripContext m_context;
    QPointer<NewsFocus> m_focus;
    std::optional<int> *m_scrollMemory = nullptr;
    std::function<void(const QUrl &)> m_openLink;
    NewsSnapshot m_news;
    Settings m_settings;
    QList<int> m_shown; // the headline index of each row
    NewsList *m_list = nullptr; // a child
    NewsPanelRules::FocusTracker m_focusTracker;
    bool m_listShown = false;

    bool m_loaderShown = false;
    std::chrono::milliseconds m_loaderStart{0};
    FrameDriver::Request m_loaderFrames;
    QMetaObject::Connection m_loaderFrameConnection;
    std::shared_ptr<Prefs::Observation> m_settingsObservation; // last: ends before anything it touches
};

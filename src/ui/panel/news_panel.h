#pragma once

#include "core/engine/news_snapshot.h"
#include "ui/strips/strip_component.h"

#include <QUrl>
#include <QWidget>

#include <functional>
#include <optional>

class NewsFocus;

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
};

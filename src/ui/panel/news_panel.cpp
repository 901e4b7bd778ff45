#include "ui/panel/news_panel.h"

NewsPanel::NewsPanel(const StripContext &, NewsFocus &, std::optional<int> *, QWidget *parent)
    : QWidget(parent)
{
}

NewsPanel::~NewsPanel() = default;

void NewsPanel::setNews(const NewsSnapshot &) {}

void NewsPanel::setLinkOpener(std::function<void(const QUrl &)>) {}

/*
 * Numbers and stores each request before announcing it, so a requestChanged handler reads the new
 * one; the first token is 1.
 */
#include "ui/strips/news_focus.h"

NewsFocus::NewsFocus(QObject *parent) : QObject(parent)
{ }

NewsFocus::~NewsFocus() = default;

NewsFocus &NewsFocus::shared()
{
    // Lives as long as the process.
    static NewsFocus *const focus = new NewsFocus;
    return *focus;
}

void NewsFocus::focus(int masterIndex)
{
    ++m_counter;
    m_request = Request{masterIndex, m_counter};
    Q_EMIT requestChanged();
}

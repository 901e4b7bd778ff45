// The one-shot request by which a clicked headline asks the news list to show it.
#include "ui/strips/news_focus.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

TEST(NewsFocus, StartsWithoutARequest)
{
    const NewsFocus focus;
    EXPECT_FALSE(focus.request().has_value());
    EXPECT_EQ(focus.counter(), 0);
}

TEST(NewsFocus, EachFocusTakesTheNextToken)
{
    NewsFocus focus;
    QSignalSpy changed(&focus, &NewsFocus::requestChanged);

    focus.focus(7);
    EXPECT_EQ(focus.request(), (NewsFocus::Request{7, 1}));
    EXPECT_EQ(focus.counter(), 1);

    // The same headline again is a new request, so the list acts on it again.
    focus.focus(7);
    EXPECT_EQ(focus.request(), (NewsFocus::Request{7, 2}));

    focus.focus(0);
    EXPECT_EQ(focus.request(), (NewsFocus::Request{0, 3}));
    EXPECT_EQ(changed.count(), 3);
}

TEST(NewsFocus, RequestsCompareBothFields)
{
    EXPECT_EQ((NewsFocus::Request{3, 4}), (NewsFocus::Request{3, 4}));
    EXPECT_NE((NewsFocus::Request{3, 4}), (NewsFocus::Request{3, 5}));
    EXPECT_NE((NewsFocus::Request{3, 4}), (NewsFocus::Request{2, 4}));
}

TEST(NewsFocus, SharedIsOneInstance)
{
    EXPECT_EQ(&NewsFocus::shared(), &NewsFocus::shared());
}

} // namespace

#include "core/data/link_policy.h"

#include "qt_printers.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

struct LinkCase
{
    const char16_t *link;
    const char16_t *opened; // the URL that would be opened; null when refused
};

void PrintTo(const LinkCase &c, std::ostream *os)
{
    *os << '"' << QString::fromUtf16(c.link).toStdString() << '"';
}

class LinkPolicyTest : public testing::TestWithParam<LinkCase>
{ };

TEST_P(LinkPolicyTest, OpensOnlyWebAddresses)
{
    const auto url = LinkPolicy::openable(QString::fromUtf16(GetParam().link));
    if (!GetParam().opened) {
        EXPECT_FALSE(url) << url->toString().toStdString();
        return;
    }
    ASSERT_TRUE(url);
    EXPECT_EQ(url->toString(QUrl::FullyEncoded), QString::fromUtf16(GetParam().opened));
    EXPECT_TRUE(LinkPolicy::mayOpen(*url));
}

INSTANTIATE_TEST_SUITE_P(
    Table, LinkPolicyTest,
    testing::Values(LinkCase{u"https://example.com/a?b=1#c", u"https://example.com/a?b=1#c"},
                    LinkCase{u"http://example.com", u"http://example.com"},
                    LinkCase{u"HTTPS://Example.COM/Path", u"https://example.com/Path"},
                    LinkCase{u"https://example.com/a b", u"https://example.com/a%20b"},
                    LinkCase{u"http://127.0.0.1:8080/x", u"http://127.0.0.1:8080/x"},
                    LinkCase{u"javascript:alert(1)", nullptr}, LinkCase{u"JavaScript:alert(1)", nullptr},
                    LinkCase{u"file:///etc/passwd", nullptr}, LinkCase{u"data:text/html,<b>x</b>", nullptr},
                    LinkCase{u"mailto:desk@example.com", nullptr}, LinkCase{u"ftp://example.com/f", nullptr},
                    LinkCase{u"vbscript:msgbox", nullptr}, LinkCase{u"/news/story", nullptr},
                    LinkCase{u"../story.html", nullptr}, LinkCase{u"//cdn.example.com/story", nullptr},
                    LinkCase{u"https:story", nullptr}, LinkCase{u"http://", nullptr},
                    LinkCase{u"http:///path", nullptr}, LinkCase{u" https://example.com", nullptr},
                    LinkCase{u"https://exa mple.com", nullptr}, LinkCase{u"", nullptr}),
    [](const testing::TestParamInfo<LinkCase> &param) { return "case" + std::to_string(param.index); });

TEST(LinkPolicy, ChecksParsedUrls)
{
    EXPECT_TRUE(LinkPolicy::mayOpen(QUrl(u"https://example.com"_s)));
    EXPECT_FALSE(LinkPolicy::mayOpen(QUrl()));
    EXPECT_FALSE(LinkPolicy::mayOpen(QUrl(u"file:///tmp/x"_s)));
}

} // namespace

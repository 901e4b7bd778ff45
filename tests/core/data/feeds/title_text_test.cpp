#include "core/data/feeds/title_text.h"

#include "qt_printers.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using TitleText::Markup;

namespace {

struct TitleCase
{
    Markup markup;
    const char16_t *text;
    const char16_t *shown;
};

void PrintTo(const TitleCase &c, std::ostream *os)
{
    *os << int(c.markup) << " \"" << QString::fromUtf16(c.text).toStdString() << '"';
}

class TitleTextTest : public testing::TestWithParam<TitleCase>
{ };

TEST_P(TitleTextTest, GivesTheHeadline)
{
    EXPECT_EQ(TitleText::reduce(QString::fromUtf16(GetParam().text), GetParam().markup),
              QString::fromUtf16(GetParam().shown));
}

INSTANTIATE_TEST_SUITE_P(
    Table, TitleTextTest,
    testing::Values(
        // White space: runs made one space, ends trimmed, in every mode.
        TitleCase{Markup::Text, u"  One\n\t two\u00A0\u00A0three \r\n", u"One two three"},
        TitleCase{Markup::Text, u" \n\t ", u""}, TitleCase{Markup::Html, u"<b> </b>&nbsp;", u""},
        // Text stays as written.
        TitleCase{Markup::Text, u"<b>AT&amp;T</b>", u"<b>AT&amp;T</b>"},
        // HTML: every tag, comment and declaration goes; references are decoded.
        TitleCase{Markup::Html, u"AT&amp;T <b>beats</b> estimates", u"AT&T beats estimates"},
        TitleCase{Markup::Html, u"<a href=\"x?a>b\" title='>'>Link</a> text", u"Link text"},
        TitleCase{Markup::Html, u"A<!-- note -->B<?pi?><!x>C", u"ABC"},
        TitleCase{Markup::Html, u"<custom-tag>Kept</custom-tag> text", u"Kept text"},
        TitleCase{Markup::Html, u"Line<br>break<p>para</p><li>item", u"Line break para item"},
        TitleCase{Markup::Html, u"a < b, c <3, d<", u"a < b, c <3, d<"},
        TitleCase{Markup::Html, u"Open <b never closed", u"Open <b never closed"},
        TitleCase{Markup::Html, u"&lt;b&gt; stays text", u"<b> stays text"},
        // Loose: only HTML's own elements go.
        TitleCase{Markup::LooseHtml, u"<B>Bold</B> <em class=\"x\">em</em> <br/>", u"Bold em"},
        TitleCase{Markup::LooseHtml, u"Rates <unchanged> <bold> <b", u"Rates <unchanged> <bold> <b"},
        TitleCase{Markup::LooseHtml, u"x<!-- gone -->y", u"xy"},
        // References: named (case matters), decimal and hex; unknown, unterminated or invalid
        // ones stay as written; a bare "&" stays.
        TitleCase{Markup::LooseHtml, u"Caf&eacute; &Eacute; &hellip;&rsquo;&nbsp;x",
                  u"Caf\u00E9 \u00C9 \u2026\u2019 x"},
        TitleCase{Markup::LooseHtml, u"&#233; &#xE9; &#X1F600; &amp;amp;", u"\u00E9 \u00E9 \U0001F600 &amp;"},
        TitleCase{Markup::LooseHtml, u"&EACUTE; &bogus; &nbsp &#0; &#xD800; &#x110000; &#12a; AT&T & co",
                  u"&EACUTE; &bogus; &nbsp &#0; &#xD800; &#x110000; &#12a; AT&T & co"},
        TitleCase{Markup::Html, u"&AMP; &LT; &QUOT; &COPY; &apos;", u"& < \" \u00A9 '"}));

} // namespace
